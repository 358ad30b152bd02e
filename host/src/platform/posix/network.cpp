/*
 * Reads IPv4 routes from the kernel's text table and interface addresses from getifaddrs. Routes
 * and adapters both get their index from interface_index, so a caller can match one to the other
 * by it. A read that fails is passed up as an error, not as an empty list.
 */
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/network.hpp"

namespace lumor::platform {
namespace {

using InterfaceList = std::unique_ptr<ifaddrs, decltype(&freeifaddrs)>;

// The returned pointer owns the whole list and frees it through its head, so entries and their
// names may be used only while it lives.
fw::Result<InterfaceList> read_interfaces() {
  ifaddrs* first = nullptr;
  if (getifaddrs(&first) != 0) {
    return fw::Error{std::string("getifaddrs: ") + std::strerror(errno)};
  }
  return InterfaceList(first, &freeifaddrs);
}

// getifaddrs names an IPv4 address by its label, which may be an alias such as "eth0:1".
std::uint32_t interface_index(const char* name) {
  // The full name is tried first; "eth0:1" then falls back to "eth0". The result 0 means that no
  // interface was found.
  if (auto index = if_nametoindex(name); index != 0) return index;
  std::string base(name);
  if (auto colon = base.find(':'); colon != std::string::npos) {
    base.resize(colon);
    return if_nametoindex(base.c_str());
  }
  return 0;
}

// Succeeds only if the whole text is hexadecimal and fits 32 bits; empty text or a trailing
// character fails.
bool parse_hex_word(const std::string& text, std::uint32_t& word) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), word, 16);
  return error == std::errc{} && end == text.data() + text.size();
}

// The caller must have checked that the family is AF_INET, as the cast does not.
std::uint32_t ipv4_of(const sockaddr* address) {
  return reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr;
}

}  // namespace

// /proc/net/route prints each address as the raw 32-bit word, so parsing the hex text yields
// the value in network byte order again.
fw::Result<std::vector<Route>> ipv4_routes() {
  std::ifstream table("/proc/net/route");
  if (!table) return fw::Error{"/proc/net/route cannot be read"};
  std::string line;
  std::getline(table, line);  // column titles
  std::vector<Route> routes;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string name, destination, gateway, flags, refcnt, use, metric, mask;
    Route route;
    // Columns after the mask are ignored, but one short or unreadable row fails the whole call. On
    // a little-endian machine "0100007F" parses to a word whose bytes in memory are 7F 00 00 01,
    // that is 127.0.0.1.
    if (!(fields >> name >> destination >> gateway >> flags >> refcnt >> use >> metric >> mask) ||
        !parse_hex_word(destination, route.destination) || !parse_hex_word(mask, route.mask)) {
      return fw::Error{"/proc/net/route has an unreadable row: " + line};
    }
    route.interface_index = interface_index(name.c_str());
    routes.push_back(route);
  }
  return routes;
}

fw::Result<std::vector<Adapter>> ipv4_adapters() {
  auto interfaces = read_interfaces();
  if (!interfaces) return fw::Error{interfaces.error()};
  std::vector<Adapter> adapters;
  for (const ifaddrs* entry = interfaces.value().get(); entry; entry = entry->ifa_next) {
    const auto index = interface_index(entry->ifa_name);
    // getifaddrs lists an interface once per address, so entries with the same index are gathered
    // into one adapter, which keeps the name of the first.
    auto adapter = std::find_if(adapters.begin(), adapters.end(),
                                [&](const Adapter& a) { return a.interface_index == index; });
    if (adapter == adapters.end()) {
      adapters.push_back(
          Adapter{.interface_index = index, .name = entry->ifa_name, .ipv4_unicast = {}});
      // push_back may move the elements and invalidate the iterator, so it is taken anew.
      adapter = std::prev(adapters.end());
    }
    // An entry may have no address at all; its adapter is listed all the same.
    if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET) {
      adapter->ipv4_unicast.push_back(ipv4_of(entry->ifa_addr));
    }
  }
  return adapters;
}

fw::Result<std::vector<AdapterAddress>> all_adapter_addresses() {
  auto interfaces = read_interfaces();
  if (!interfaces) return fw::Error{interfaces.error()};
  std::vector<AdapterAddress> addresses;
  for (const ifaddrs* entry = interfaces.value().get(); entry; entry = entry->ifa_next) {
    if (!entry->ifa_addr) continue;
    if (entry->ifa_addr->sa_family == AF_INET) {
      addresses.push_back({.ipv4 = true, .ipv4_address = ipv4_of(entry->ifa_addr)});
    } else if (entry->ifa_addr->sa_family == AF_INET6) {
      addresses.push_back({.ipv4 = false});
    }
  }
  return addresses;
}

}  // namespace lumor::platform
