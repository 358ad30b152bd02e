/*
 * Turns the text of an update feed into the release for one platform, and decides which addresses
 * may be fetched. read_feed works from the outer record inwards and returns at the first fault, so
 * a release comes back only when its version, package address and signature text are all present.
 * The address then has to pass check_address, the same rule that the settings and the download
 * apply to theirs.
 */
#include "framework/plugins/updater_feed.hpp"

#include "framework/json.hpp"

namespace lumor::fw {
namespace {

bool is_loopback_http(std::string_view url) {
  constexpr std::string_view scheme = "http://";
  if (!url.starts_with(scheme)) return false;
  url.remove_prefix(scheme.size());
  const auto authority = url.substr(0, url.find_first_of("/?#"));
  // A user part would make the host whatever follows it.
  if (authority.find('@') != std::string_view::npos) return false;
  // The last colon starts the port, so "[::1]:8080" becomes "[::1]". An authority that ends in "]"
  // has no port, and its last colon belongs to the address.
  const auto port = authority.rfind(':');
  const auto host = port == std::string_view::npos || authority.ends_with(']') ? authority : authority.substr(0, port);
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

// A text member, or nothing when it is missing; anything else is an error.
Result<std::string> optional_text(const Json& record, const char* key) {
  auto it = record.find(key);
  if (it == record.end() || it->is_null()) return std::string();
  if (!it->is_string()) return Error{std::string("updater: the update feed's `") + key + "` is not a text"};
  return it->get<std::string>();
}

}  // namespace

Status check_address(std::string_view url, Transport transport) {
  if (url.starts_with("https://") && url.size() > 8) return {};
  if (transport == Transport::loopback_http_too && is_loopback_http(url)) return {};
  return Error{"updater: " + std::string(url) + " is not an https address"};
}

Result<FeedRelease> read_feed(std::string_view text, std::string_view platform, Transport transport) {
  // With exceptions turned off, a syntax error comes back as a discarded value.
  Json feed = Json::parse(text, nullptr, false);
  if (feed.is_discarded()) return Error{"updater: the update feed is not valid JSON"};
  if (!feed.is_object()) return Error{"updater: the update feed is not a JSON object"};
  FeedRelease release;
  auto version = feed.find("version");
  if (version == feed.end() || !version->is_string())
    return Error{"updater: the update feed names no `version`"};
  release.version = version->get<std::string>();
  auto number = parse_version(release.version);
  if (!number) return Error{"updater: the update feed's version " + release.version + " is not of the form x.y.z"};
  release.number = *number;
  auto notes = optional_text(feed, "notes");
  if (!notes) return Error{notes.error()};
  release.notes = std::move(notes).value();
  auto date = optional_text(feed, "pub_date");
  if (!date) return Error{date.error()};
  release.date = std::move(date).value();

  auto platforms = feed.find("platforms");
  if (platforms == feed.end() || !platforms->is_object())
    return Error{"updater: the update feed lists no `platforms`"};
  auto entry = platforms->find(std::string(platform));
  if (entry == platforms->end() || !entry->is_object())
    return Error{"updater: the update feed offers no package for " + std::string(platform)};
  // Both members are required, and an empty text counts as missing. The pointers let one loop fill
  // both fields.
  for (auto [key, target] : {std::pair{"url", &release.url}, std::pair{"signature", &release.signature}}) {
    auto member = entry->find(key);
    if (member == entry->end() || !member->is_string() || member->get_ref<const std::string&>().empty())
      return Error{"updater: the update feed gives no `" + std::string(key) + "` for " + std::string(platform)};
    *target = member->get<std::string>();
  }
  if (auto allowed = check_address(release.url, transport); !allowed) return Error{allowed.error()};
  return release;
}

}  // namespace lumor::fw
