#pragma once
// libcurl, opened at the first download instead of with the program: it and the libraries it
// needs are a large share of what the loader resolves before a start can begin.
#include <curl/curl.h>

#include <string>

#include "framework/result.hpp"

namespace lumor::fw {

struct CurlLibrary {
  CURL* (*easy_init)();
  void (*easy_cleanup)(CURL*);
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  CURLcode (*easy_perform)(CURL*);
  const char* (*easy_strerror)(CURLcode);
};

// The library by its file name, globally initialized; it stays open for the life of the process.
Result<CurlLibrary> open_curl_library(const std::string& file_name);

// The system's libcurl, opened once for the process; every later call gives the first outcome.
const Result<CurlLibrary>& curl_library();

}  // namespace lumor::fw
