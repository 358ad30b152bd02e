/*
 * Downloads one address into memory with libcurl and blocks until the transfer ends. fetch checks
 * the address, configures the handle and passes a Transfer as user data; while easy_perform runs,
 * on_body receives the pieces, bounds their sum, reports progress and collects them. The caller
 * gets the whole body or an error, not a partial body.
 */
#include "framework/plugins/updater_fetch.hpp"

#include <memory>
#include <string>

#include "framework/plugins/curl_library.hpp"

namespace lumor::fw {
namespace {

// Refers to the arguments of fetch, so it must not outlive that call.
struct Transfer {
  const CurlLibrary& lib;
  CURL* curl;
  const FetchLimits& limits;
  const FetchProgress& progress;
  std::vector<unsigned char> body;
  bool started = false;
  bool too_large = false;

  // Called for each piece and once more after success, but reports only the first time. libcurl
  // gives -1 for an unknown length, which is passed on as nothing.
  void start() {
    if (started) return;
    started = true;
    curl_off_t length = -1;
    lib.easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (progress.on_start) progress.on_start(length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
  }
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  // Tested before appending, so the body never grows past max_bytes; exactly max_bytes is still
  // accepted. The flag lets fetch tell this refusal from other write errors.
  if (transfer.body.size() + length > transfer.limits.max_bytes) {
    transfer.too_large = true;
    return CURL_WRITEFUNC_ERROR;
  }
  transfer.start();
  transfer.body.insert(transfer.body.end(), data, data + length);
  if (transfer.progress.on_chunk) transfer.progress.on_chunk(length);
  return length;
}

}  // namespace

Result<std::vector<unsigned char>> fetch(std::string_view url, Transport transport, const FetchLimits& limits,
                                         const FetchProgress& progress) {
  if (auto allowed = check_address(url, transport); !allowed) return Error{allowed.error()};
  const auto& loaded = curl_library();
  if (!loaded) return Error{loaded.error()};
  const CurlLibrary& lib = loaded.value();

  std::unique_ptr<CURL, void (*)(CURL*)> curl(lib.easy_init(), lib.easy_cleanup);
  if (!curl) return Error{"updater: could not start a download"};
  Transfer transfer{lib, curl.get(), limits, progress};
  char detail[CURL_ERROR_SIZE] = "";
  // The view need not end in a null character, which libcurl expects.
  const std::string address(url);
  CURL* c = curl.get();
  lib.easy_setopt(c, CURLOPT_URL, address.c_str());
  lib.easy_setopt(c, CURLOPT_PROTOCOLS_STR, transport == Transport::https_only ? "https" : "http,https");
  // This machine's own addresses are never reached through a proxy.
  lib.easy_setopt(c, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
  lib.easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  lib.easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  // The host of a redirect is not checked again, so plain http is refused here even when the first
  // request may use it.
  lib.easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  // A status of 400 or above becomes an error; otherwise the server's error page would be returned
  // as the body.
  lib.easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  lib.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  lib.easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connect.count()));
  lib.easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  lib.easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stall.count()));
  lib.easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(limits.total.count()));
  // Stops a transfer whose announced length is too large; on_body covers a server that announces
  // none.
  lib.easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
  lib.easy_setopt(c, CURLOPT_WRITEFUNCTION, &on_body);
  lib.easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  lib.easy_setopt(c, CURLOPT_ERRORBUFFER, detail);

  const CURLcode code = lib.easy_perform(c);
  if (transfer.too_large || code == CURLE_FILESIZE_EXCEEDED)
    return Error{"updater: " + address + " is larger than " + std::to_string(limits.max_bytes) + " bytes"};
  if (code != CURLE_OK)
    return Error{"updater: could not fetch " + address + ": " + (detail[0] ? detail : lib.easy_strerror(code))};
  // An empty body never reaches on_body, so its start is reported here.
  transfer.start();
  return std::move(transfer.body);
}

}  // namespace lumor::fw
