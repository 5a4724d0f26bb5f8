#pragma once
// One libcurl easy transfer of an HttpRequest: sets the handle up (time-outs, redirects,
// cookies, http/https only), collects the answer, and maps failures to net::Error.
#include <optional>
#include <string>

#include <curl/curl.h>

#include "platform/net/Error.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

namespace net {

class CurlTransfer {
 public:
  explicit CurlTransfer(const HttpRequest& request);
  ~CurlTransfer();
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;

  // nullopt when the handle is ready; otherwise the error the request fails with.
  std::optional<Error> prepare();
  CURL* handle() const { return easy_; }
  // After the transfer ended with `code`: the answer, or the error.
  void finish(CURLcode code, std::optional<HttpResponse>& response, std::optional<Error>& error);
  // libcurl's process-wide set-up, once.
  static void globalInit();
  // Prepares and runs the transfer on the calling thread.
  void perform(std::optional<HttpResponse>& response, std::optional<Error>& error);

 private:
  static size_t onBody(char* data, size_t size, size_t count, void* self);
  static size_t onHeader(char* data, size_t size, size_t count, void* self);

  HttpRequest request_;
  CURL* easy_ = nullptr;
  curl_slist* headers_ = nullptr;
  HttpResponse response_;
  char errorBuffer_[CURL_ERROR_SIZE] = {};
};

}  // namespace net
