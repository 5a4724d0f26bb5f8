#pragma once
// One libcurl easy transfer of an HttpRequest: sets the handle up (time-outs, cookies,
// http/https only), collects the answer up to the request's size cap, follows redirects hop
// by hop (refusing one that would carry the request's body to another origin, and an answer
// whose Location is ambiguous), and maps failures to net::Error.
#include <chrono>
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
  // After one hop of the exchange ended with `code`: true when it asked for a redirect that
  // is followed, and the handle is set up for the next hop (run it again); false when the
  // exchange is over, `code` then being what it ended with.
  bool nextHop(CURLcode& code);
  // After the transfer ended with `code`: the answer, or the error.
  void finish(CURLcode code, std::optional<HttpResponse>& response, std::optional<Error>& error);
  // libcurl's process-wide set-up, once.
  static void globalInit();
  // Prepares and runs the transfer on the calling thread.
  void perform(std::optional<HttpResponse>& response, std::optional<Error>& error);

 private:
  static size_t onBody(char* data, size_t size, size_t count, void* self);
  static size_t onHeader(char* data, size_t size, size_t count, void* self);

  // The head of the answer in progress has ended: false stops an ambiguous redirect.
  bool headAccepted();
  // Sets the method of the next hop; without a body for a GET or HEAD.
  void setMethod(const std::string& method);
  // The request's own headers for a hop to `url`.
  void setHeaders(const std::string& url);

  HttpRequest request_;
  CURL* easy_ = nullptr;
  curl_slist* headers_ = nullptr;
  HttpResponse response_;
  char errorBuffer_[CURL_ERROR_SIZE] = {};
  // The hop in progress: its method and URL, and when the whole exchange must be over.
  std::string method_;
  std::string url_;
  int hops_ = 0;
  std::chrono::steady_clock::time_point deadline_;
  // The answer in progress (each redirect hop starts a new one).
  int hopStatus_ = 0;
  int hopLocations_ = 0;
  std::size_t headerBytes_ = 0;
  // Why the transfer was stopped.
  bool tooLarge_ = false;
  bool ambiguousRedirect_ = false;
  std::optional<std::string> refusedRedirect_;
};

}  // namespace net
