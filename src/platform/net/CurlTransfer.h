#pragma once
// One libcurl easy transfer of an HttpRequest: sets the handle up (time-outs, cookies,
// http/https only), collects the answer up to the request's size cap, follows redirects hop
// by hop through the process's RedirectFollower, and maps failures to net::Error.
// The request's time-out bounds the whole exchange, the wait for an answer included; the
// low-speed window applies from an answer's first byte on, so a slow backend that answers
// within the time-out is waited for while a body that trickles still fails.
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <curl/curl.h>

#include "platform/net/Error.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/RedirectFollower.h"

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
  static int onProgress(void* self, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow);

  // The head of the answer in progress has ended: false stops an ambiguous redirect.
  bool headAccepted();
  // Sets the handle up for a hop: URL, method, body, headers and the time it has left.
  void applyHop(const HttpRequest& hop);
  // Whether the answer in progress has been slower than the low-speed limit for its window.
  bool tooSlow(std::chrono::steady_clock::time_point now, std::size_t received);

  HttpRequest request_;
  std::optional<RedirectFollower> follower_;
  CURL* easy_ = nullptr;
  curl_slist* headers_ = nullptr;
  HttpResponse response_;
  char errorBuffer_[CURL_ERROR_SIZE] = {};
  std::string url_;  // of the hop in progress
  // The answer in progress (each redirect hop starts a new one). A status line is only one
  // at the start of a head: an "HTTP/" line inside a head is a header line like any other.
  bool atHeadStart_ = true;
  int hopStatus_ = 0;
  std::vector<std::string> hopLocations_;
  std::size_t headerBytes_ = 0;
  // Bytes of the hop's answer so far, from its first byte on, and (time, bytes) samples over
  // the last low-speed window.
  std::optional<std::chrono::steady_clock::time_point> firstByte_;
  std::size_t hopHeadBytes_ = 0;
  std::deque<std::pair<std::chrono::steady_clock::time_point, std::size_t>> samples_;
  // Why the transfer was stopped.
  bool tooLarge_ = false;
  bool tooSlow_ = false;
  std::optional<Error> refusedRedirect_;
};

}  // namespace net
