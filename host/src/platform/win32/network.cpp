/*
 * Reads the machine's IPv4 routes and its network adapters from the IP Helper API and turns them
 * into the platform layer's own records. Both adapter queries share one buffer reader and then
 * walk the linked list inside that buffer, so the buffer has to outlive the walk. Addresses and
 * masks are passed on as the system stores them, in network byte order. A system with nothing to
 * list gives an empty result, not an error.
 */
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <memory>
#include <vector>

#include "platform/network.hpp"
#include "platform/win32/wide_text.hpp"

namespace lumor::platform {
namespace {

std::string system_message(const char* call, ULONG code) {
  return std::string(call) + " failed with error " + std::to_string(code);
}

// The adapter list as one buffer; its size is asked for until it stops growing.
fw::Result<std::vector<unsigned char>> adapter_buffer(ULONG family) {
  // A first guess of 15 KB usually saves a second call. When it is too small, the call writes the
  // size it needs into size: for a list of 20000 bytes the first round overflows and the second
  // allocates 20000. The list can grow between two calls, hence more than two rounds.
  ULONG size = 15 * 1024;
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::vector<unsigned char> buffer(size);
    const ULONG status = GetAdaptersAddresses(
        family, 0, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    if (status == ERROR_SUCCESS) return buffer;
    // No adapters is a success with an empty buffer, which first_adapter turns into a null
    // pointer, so the callers' loops run zero times.
    if (status == ERROR_NO_DATA) return std::vector<unsigned char>{};
    if (status != ERROR_BUFFER_OVERFLOW) {
      return fw::Error{system_message("GetAdaptersAddresses", status)};
    }
  }
  return fw::Error{"GetAdaptersAddresses: the adapter list kept growing"};
}

const IP_ADAPTER_ADDRESSES* first_adapter(const std::vector<unsigned char>& buffer) {
  return buffer.empty() ? nullptr : reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data());
}

// Valid only for an address whose family is AF_INET; callers check that first, since the cast
// reads the bytes as a sockaddr_in whatever they are.
std::uint32_t ipv4_of(const SOCKET_ADDRESS& address) {
  return reinterpret_cast<const sockaddr_in*>(address.lpSockaddr)->sin_addr.s_addr;
}

}  // namespace

fw::Result<std::vector<Route>> ipv4_routes() {
  ULONG size = 0;
  std::vector<unsigned char> buffer;
  DWORD status = ERROR_INSUFFICIENT_BUFFER;
  for (int attempt = 0; attempt < 4 && status == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
    // The first round offers room for a single row; later rounds use the size the previous call
    // reported.
    buffer.resize(size == 0 ? sizeof(MIB_IPFORWARDTABLE) : size);
    size = static_cast<ULONG>(buffer.size());
    status = GetIpForwardTable(reinterpret_cast<MIB_IPFORWARDTABLE*>(buffer.data()), &size, FALSE);
  }
  if (status == ERROR_NO_DATA) return std::vector<Route>{};
  // Also reached when the table still did not fit after four rounds.
  if (status != NO_ERROR) return fw::Error{system_message("GetIpForwardTable", status)};
  const auto* table = reinterpret_cast<const MIB_IPFORWARDTABLE*>(buffer.data());
  std::vector<Route> routes;
  routes.reserve(table->dwNumEntries);
  for (DWORD i = 0; i < table->dwNumEntries; ++i) {
    const MIB_IPFORWARDROW& row = table->table[i];
    routes.push_back(Route{.destination = row.dwForwardDest,
                           .mask = row.dwForwardMask,
                           .interface_index = row.dwForwardIfIndex});
  }
  return routes;
}

fw::Result<std::vector<Adapter>> ipv4_adapters() {
  auto buffer = adapter_buffer(AF_INET);
  if (!buffer) return fw::Error{buffer.error()};
  std::vector<Adapter> adapters;
  for (auto* adapter = first_adapter(buffer.value()); adapter; adapter = adapter->Next) {
    // The fallback to AdapterName applies only when the friendly name is not valid UTF-16. A null
    // friendly name converts to an empty string and stays empty.
    Adapter entry{.interface_index = adapter->IfIndex,
                  .name = utf8_from_wide(adapter->FriendlyName ? adapter->FriendlyName : L"")
                              .value_or(adapter->AdapterName ? adapter->AdapterName : ""),
                  .ipv4_unicast = {}};
    for (auto* unicast = adapter->FirstUnicastAddress; unicast; unicast = unicast->Next) {
      if (unicast->Address.lpSockaddr && unicast->Address.lpSockaddr->sa_family == AF_INET) {
        entry.ipv4_unicast.push_back(ipv4_of(unicast->Address));
      }
    }
    // An adapter without an IPv4 address is still listed, with no addresses.
    adapters.push_back(std::move(entry));
  }
  return adapters;
}

fw::Result<std::vector<AdapterAddress>> all_adapter_addresses() {
  auto buffer = adapter_buffer(AF_UNSPEC);
  if (!buffer) return fw::Error{buffer.error()};
  std::vector<AdapterAddress> addresses;
  for (auto* adapter = first_adapter(buffer.value()); adapter; adapter = adapter->Next) {
    for (auto* unicast = adapter->FirstUnicastAddress; unicast; unicast = unicast->Next) {
      const auto* address = unicast->Address.lpSockaddr;
      if (!address) continue;
      if (address->sa_family == AF_INET) {
        addresses.push_back({.ipv4 = true, .ipv4_address = ipv4_of(unicast->Address)});
      } else if (address->sa_family == AF_INET6) {
        // For IPv6 only the presence of an address is reported, not its value.
        addresses.push_back({.ipv4 = false});
      }
    }
  }
  return addresses;
}

}  // namespace lumor::platform
