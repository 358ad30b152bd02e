/*
 * Opens a libcurl at run time and fills a table of its functions for callers to call through. The
 * steps run in order: load the file, look up the symbols, start the library globally. A failure at
 * one of them closes what was opened and comes back as an error text in place of the table.
 */
#include "framework/plugins/curl_library.hpp"

#include <dlfcn.h>

namespace lumor::fw {
namespace {

// The name of the library the build compiled against (its ABI version 4).
constexpr const char* system_curl = "libcurl.so.4";

// The type of `function` sets the cast, so a field of the table must have libcurl's own signature
// for that name.
template <class Function>
bool resolve(void* library, const char* name, Function& function, std::string& missing) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  if (!function) missing = name;
  return function != nullptr;
}

}  // namespace

Result<CurlLibrary> open_curl_library(const std::string& file_name) {
  // RTLD_NOW makes unresolved symbols fail here instead of at a later call.
  void* library = dlopen(file_name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* reason = dlerror();
    return Error{"updater: cannot load " + file_name + ": " + (reason ? reason : "unknown error")};
  }
  CurlLibrary curl{};
  CURLcode (*global_init)(long) = nullptr;
  std::string missing;
  if (!resolve(library, "curl_global_init", global_init, missing) ||
      !resolve(library, "curl_easy_init", curl.easy_init, missing) ||
      !resolve(library, "curl_easy_cleanup", curl.easy_cleanup, missing) ||
      !resolve(library, "curl_easy_setopt", curl.easy_setopt, missing) ||
      !resolve(library, "curl_easy_getinfo", curl.easy_getinfo, missing) ||
      !resolve(library, "curl_easy_perform", curl.easy_perform, missing) ||
      !resolve(library, "curl_easy_strerror", curl.easy_strerror, missing)) {
    dlclose(library);
    return Error{"updater: " + file_name + " has no " + missing};
  }
  if (const CURLcode code = global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
    // Copied into a string before dlclose, because the text lives inside the library.
    std::string reason = curl.easy_strerror(code);
    dlclose(library);
    return Error{"updater: cannot start " + file_name + ": " + reason};
  }
  return curl;
}

const Result<CurlLibrary>& curl_library() {
  static const Result<CurlLibrary> library = open_curl_library(system_curl);
  return library;
}

}  // namespace lumor::fw
