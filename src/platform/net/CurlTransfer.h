#pragma once
// One libcurl easy transfer of an HttpRequest: sets the handle up (time-outs, redirects,
// cookies, http/https only), collects the answer up to the request's size cap, refuses a
// redirect that would carry the request's body to another origin, and maps failures to
// net::Error.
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

  // The head of the answer in progress has ended: false refuses a redirect it asks for.
  bool redirectAllowed();

  HttpRequest request_;
  CURL* easy_ = nullptr;
  curl_slist* headers_ = nullptr;
  HttpResponse response_;
  char errorBuffer_[CURL_ERROR_SIZE] = {};
  // The answer in progress (each redirect hop starts a new one).
  int hopStatus_ = 0;
  std::string hopLocation_;
  std::size_t headerBytes_ = 0;
  // Why the transfer was stopped from a callback.
  bool tooLarge_ = false;
  std::optional<std::string> refusedRedirect_;
};

}  // namespace net
