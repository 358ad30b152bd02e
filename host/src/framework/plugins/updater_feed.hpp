#pragma once
// The update feed: one JSON record naming the newest release and, per platform, its package.
//   {"version": "0.7.0", "notes": "…", "pub_date": "2026-12-01T08:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://…", "signature": "<.minisig file, Base64>"}}}
#include <string>
#include <string_view>

#include "framework/plugins/updater_version.hpp"
#include "framework/result.hpp"

namespace lumor::fw {

struct FeedRelease {
  std::string version;
  Version number{};
  std::string notes;
  std::string date;  // empty when the feed gives none
  std::string url;
  std::string signature;
};

// Test builds may also reach a feed on the local machine over plain http.
enum class Transport { https_only, loopback_http_too };

// Ok when the address may be fetched under `transport`.
Status check_address(std::string_view url, Transport transport);

// What this build may fetch over: https only, or loopback http as well in test builds.
Transport build_transport();

// The release offered to `platform` ("linux-x86_64", "windows-x86_64"), its address checked.
Result<FeedRelease> read_feed(std::string_view text, std::string_view platform, Transport transport);

}  // namespace lumor::fw
