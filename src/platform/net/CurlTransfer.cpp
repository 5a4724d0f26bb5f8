/*
 * Runs one HTTP exchange on a libcurl easy handle. prepare sets the handle up once (protocols,
 * callbacks, cookie jar), and applyHop sets each hop's URL, method, body and headers. perform then
 * alternates curl_easy_perform and nextHop until no redirect is followed, and finish turns the
 * final code into a response or an Error. The header, body and progress callbacks share the
 * per-hop state (atHeadStart_, hopStatus_, hopLocations_, firstByte_, samples_). When one of them
 * stops the transfer it sets tooLarge_, tooSlow_ or refusedRedirect_, and finish reads those to
 * choose the error. prepare must succeed before any perform.
 */
#include "platform/net/CurlTransfer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <strings.h>

#include "platform/net/CookieStorage.h"

namespace net {

namespace {

// All header lines of one exchange together (redirect hops included).
constexpr std::size_t kMaxHeaderBytes = 256u * 1024u;

// Truncates to whole milliseconds and never returns less than 1, because libcurl reads 0 as "no
// time-out": 0.0004 s gives 0 ms and becomes 1, so a zero or negative limit still times out at
// once instead of disabling the limit.
long toMillis(base::Seconds s) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(s).count();
  return ms <= 0 ? 1 : static_cast<long>(ms);
}

// An empty or all-whitespace string gives "".
std::string trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Only the listed codes get a specific meaning; any other libcurl code becomes kErrorUnknown.
// finish may still replace the code when one of the callbacks stopped the transfer.
long errorCodeFor(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return kErrorTimedOut;
    case CURLE_COULDNT_CONNECT: return kErrorCannotConnectToHost;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return kErrorCannotFindHost;
    case CURLE_URL_MALFORMAT: return kErrorBadURL;
    case CURLE_UNSUPPORTED_PROTOCOL: return kErrorUnsupportedURL;
    case CURLE_ABORTED_BY_CALLBACK: return kErrorCancelled;
    case CURLE_TOO_MANY_REDIRECTS: return kErrorTooManyRedirects;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE: return kErrorNetworkConnectionLost;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE: return kErrorSecureConnectionFailed;
    default: return kErrorUnknown;
  }
}

// Samples of the low-speed check are kept this far apart at least.
constexpr auto kSampleSpacing = std::chrono::milliseconds(100);

bool isHttpUrl(const std::string& url) {
  std::string scheme = url.substr(0, 8);
  for (auto& ch : scheme) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return scheme.rfind("http://", 0) == 0 || scheme.rfind("https://", 0) == 0;
}

}  // namespace

void CurlTransfer::globalInit() {
  static std::once_flag once;
  // call_once makes constructors running on several threads at once run curl_global_init a single
  // time.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlTransfer::CurlTransfer(const HttpRequest& request) : request_(request) {
  globalInit();
  // easy_ may be null here; prepare reports that as an error instead of throwing.
  easy_ = curl_easy_init();
}

CurlTransfer::~CurlTransfer() {
  // The handle is freed before the header list, because libcurl keeps using the list it was given
  // until the handle goes away.
  if (easy_) curl_easy_cleanup(easy_);
  if (headers_) curl_slist_free_all(headers_);
}

std::optional<Error> CurlTransfer::prepare() {
  // Every early failure carries the request's URL in userInfo.
  auto fail = [&](long code, const std::string& message) {
    Error e;
    e.domain = kTransportErrorDomain;
    e.code = code;
    e.message = message;
    e.userInfo["url"] = request_.url;
    return e;
  };
  if (!easy_) return fail(kErrorUnknown, "could not create a transfer");
  // Only the web's own schemes: a hostile URL must not read files or reach other protocols.
  if (!isHttpUrl(request_.url)) return fail(kErrorUnsupportedURL, "unsupported URL");

  CURL* e = easy_;
  // The follower starts from the original request and lives for the whole exchange, so it can
  // count and judge every later hop.
  follower_.emplace(request_);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // Keeps libcurl from using signals for its time-outs, since transfers can run on threads other
  // than the main one.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // The low-speed window is checked here (onProgress) from an answer's first byte on; libcurl's
  // own check would count the wait for the answer, which only the time-out bounds.
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::onProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
  // Redirects are followed here, hop by hop (nextHop), by the rules every client shares.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  // A proxy's answer to CONNECT is no head of ours: only the server's heads reach the callback.
  curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  // An announced length over the cap fails before the body comes; onBody counts the rest.
  if (request_.maxBodySize != 0)
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request_.maxBodySize));
  // The empty string accepts every encoding libcurl can decode. onBody therefore receives, and
  // caps, decoded bytes, while the MAXFILESIZE check above sees the announced, possibly
  // compressed, length.
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  // libcurl writes its detailed message here; finish prefers it to the generic text for the code.
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer_);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlTransfer::onBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &CurlTransfer::onHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
  if (request_.useCookies) CookieStorage::shared().attach(e);

  // The first hop is the original request; any later hops come from nextHop.
  applyHop(request_);
  return std::nullopt;
}

void CurlTransfer::applyHop(const HttpRequest& hop) {
  CURL* e = easy_;
  // Kept so finish can tell whether a refused scheme came from a redirect (url_ differs from the
  // request's URL).
  url_ = hop.url;
  curl_easy_setopt(e, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, toMillis(hop.connectTimeout));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, toMillis(hop.timeout));

  // Cleared on every hop so that a custom method from an earlier hop, such as PUT, does not carry
  // over when a redirect turns the request into a GET or HEAD.
  curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, nullptr);
  if (strcasecmp(hop.method.c_str(), "GET") == 0) {
    curl_easy_setopt(e, CURLOPT_NOBODY, 0L);
    // HTTPGET undoes the POST mode an earlier hop may have set on the same handle.
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else if (strcasecmp(hop.method.c_str(), "HEAD") == 0) {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(e, CURLOPT_NOBODY, 0L);
    // A method other than POST is sent in POST mode under its own verb, so PUT or PATCH still
    // carries the body.
    if (strcasecmp(hop.method.c_str(), "POST") != 0) curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, hop.method.c_str());
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    // The size must be set before COPYPOSTFIELDS, which copies exactly that many bytes instead of
    // stopping at the first NUL. The copy means the handle does not depend on `hop` staying alive.
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(hop.body.size()));
    curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, hop.body.c_str());
  }

  curl_slist* list = nullptr;
  const bool withBody = strcasecmp(hop.method.c_str(), "GET") != 0 && strcasecmp(hop.method.c_str(), "HEAD") != 0;
  for (const auto& [name, value] : hop.headers) {
    // A GET or HEAD hop sends no body, so it drops any Content-Type it inherited.
    if (!withBody && strcasecmp(name.c_str(), "Content-Type") == 0) continue;
    list = curl_slist_append(list, (name + ": " + value).c_str());
  }
  // No "Expect: 100-continue" round trip for larger bodies.
  list = curl_slist_append(list, "Expect:");
  // The new list is installed before the old one is freed, so the handle never points at freed
  // memory.
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, list);
  if (headers_) curl_slist_free_all(headers_);
  headers_ = list;

  // A new hop waits for its answer afresh.
  atHeadStart_ = true;
  firstByte_.reset();
  // headerBytes_ is deliberately not reset, so the header cap covers all hops together, while the
  // low-speed count restarts with each hop.
  hopHeadBytes_ = 0;
  samples_.clear();
}

// The check avoids computing size + n, which could overflow. With cap 10, a body of 8 bytes and a
// 3-byte chunk: n is not above cap, but 8 > 10 - 3, so the transfer stops. Returning anything but
// n makes libcurl fail with a write error, which finish reports as too large because of tooLarge_.
size_t CurlTransfer::onBody(char* data, size_t size, size_t count, void* self) {
  auto* t = static_cast<CurlTransfer*>(self);
  std::size_t n = size * count;
  std::size_t cap = t->request_.maxBodySize;
  if (cap != 0 && (n > cap || t->response_.body.size() > cap - n)) {
    t->tooLarge_ = true;
    return 0;  // stops the transfer
  }
  t->response_.body.append(data, n);
  return n;
}

// libcurl calls this once per line of the head: the status line, each header and the blank line
// that ends the head. Interim 1xx heads, and each redirect hop's head, pass through here too.
size_t CurlTransfer::onHeader(char* data, size_t size, size_t count, void* self) {
  auto* t = static_cast<CurlTransfer*>(self);
  std::size_t n = size * count;
  t->headerBytes_ += n;
  // The count spans the whole exchange, so 256 KiB is the total for all hops and all interim heads
  // together.
  if (t->headerBytes_ > kMaxHeaderBytes) {
    t->tooLarge_ = true;
    return 0;
  }
  // The first byte of any head starts the low-speed clock for this hop.
  if (!t->firstByte_) t->firstByte_ = std::chrono::steady_clock::now();
  t->hopHeadBytes_ += n;
  std::string line(data, n);
  if (t->atHeadStart_) {
    t->atHeadStart_ = false;
    if (line.rfind("HTTP/", 0) == 0) {
      // A new answer begins (after an interim 1xx): keep only the last.
      t->response_.headers.clear();
      t->response_.body.clear();
      t->hopLocations_.clear();
      t->hopStatus_ = 0;
      std::size_t space = line.find(' ');
      // atoi stops at the first non-digit, so "HTTP/1.1 302 Found" gives 302 and "HTTP/2 200"
      // gives 200. A line with no space leaves the status at 0.
      if (space != std::string::npos) t->hopStatus_ = std::atoi(line.c_str() + space + 1);
      return n;
    }
  }
  std::string trimmed = trim(line);
  if (trimmed.empty()) {
    // The head has ended. Only after an interim answer (1xx) does another head follow;
    // after the final one, header lines are trailers and never start a new answer.
    t->atHeadStart_ = t->hopStatus_ >= 100 && t->hopStatus_ < 200;
    // Returning 0 aborts the transfer; headAccepted has already stored the redirect error that
    // finish will report.
    return t->headAccepted() ? n : 0;
  }
  std::size_t colon = line.find(':');
  // Lines with no colon are skipped. Every Location line is remembered so that an answer naming
  // several can be refused.
  if (colon != std::string::npos) {
    std::string name = trim(line.substr(0, colon));
    std::string value = trim(line.substr(colon + 1));
    if (strcasecmp(name.c_str(), "Location") == 0) t->hopLocations_.push_back(value);
    t->response_.headers.emplace_back(std::move(name), std::move(value));
  }
  return n;
}

int CurlTransfer::onProgress(void* self, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t) {
  auto* t = static_cast<CurlTransfer*>(self);
  // Until the answer's first byte only the time-out counts.
  if (!t->firstByte_ || t->request_.lowSpeedLimit == 0) return 0;
  // dlnow is libcurl's count of body bytes for the current perform; head bytes are added so a slow
  // head also counts against the limit. A negative value is treated as 0.
  std::size_t received = t->hopHeadBytes_ + static_cast<std::size_t>(std::max<curl_off_t>(dlnow, 0));
  if (!t->tooSlow(std::chrono::steady_clock::now(), received)) return 0;
  t->tooSlow_ = true;
  // A nonzero return makes libcurl end with CURLE_ABORTED_BY_CALLBACK; tooSlow_ lets finish report
  // a stall instead of a cancellation.
  return 1;  // stops the transfer
}

// The first sample is (first byte, 0 bytes), and new samples are added at most every 100 ms. After
// pruning, the front sample is the newest one at least a window old. Example with a limit of 1000
// B/s and a 5 s window: front at t=0 with 0 bytes, now t=5.2 s with 4000 bytes received, and 4000
// < 1000 × 5.2, so the answer is too slow.
bool CurlTransfer::tooSlow(std::chrono::steady_clock::time_point now, std::size_t received) {
  const auto window = std::chrono::duration_cast<std::chrono::steady_clock::duration>(request_.lowSpeedTime);
  if (samples_.empty()) samples_.emplace_back(*firstByte_, 0);
  if (now - samples_.back().first >= kSampleSpacing) samples_.emplace_back(now, received);
  // Keep the newest sample that is a whole window old, and those after it.
  while (samples_.size() > 1 && now - samples_[1].first >= window) samples_.pop_front();
  const auto& [since, bytes] = samples_.front();
  // Nothing is judged until a whole window has passed since the front sample.
  if (now - since < window) return false;
  const double seconds = std::chrono::duration<double>(now - since).count();
  return static_cast<double>(received - bytes) < static_cast<double>(request_.lowSpeedLimit) * seconds;
}

// This check runs whether or not the request follows redirects. follower_->next is called here
// only to obtain the error it gives for such an answer.
bool CurlTransfer::headAccepted() {
  // Two Locations leave it open where the redirect goes: whichever one is checked, another
  // client (or libcurl) may follow the other. Nobody follows such an answer.
  if (RedirectFollower::isAmbiguous(hopStatus_, hopLocations_.size())) {
    refusedRedirect_ = follower_->next(hopStatus_, hopLocations_).error;
    return false;
  }
  return true;
}

bool CurlTransfer::nextHop(CURLcode& code) {
  // Only a hop that completed normally can lead to another hop, and only when the request follows
  // redirects.
  if (code != CURLE_OK || !request_.followRedirects || !follower_) return false;
  long status = 0;
  curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
  auto hop = follower_->next(static_cast<int>(status), hopLocations_);
  if (hop.kind == RedirectFollower::Hop::Kind::Finished) return false;
  if (hop.kind == RedirectFollower::Hop::Kind::Refused) {
    refusedRedirect_ = std::move(hop.error);
    // Setting this code routes the failure to finish's refusedRedirect_ branch.
    code = CURLE_ABORTED_BY_CALLBACK;
    return false;
  }
  if (!isHttpUrl(hop.request.url)) {
    // The refused target is recorded so finish can name it in the error.
    url_ = hop.request.url;
    code = CURLE_UNSUPPORTED_PROTOCOL;
    return false;
  }
  applyHop(hop.request);
  return true;
}

// On failure the cause is chosen in a fixed order: too large, then a refused redirect, then a
// stall, then a time-out, then a refused redirect scheme. The order matters because callback stops
// arrive as a write error or as CURLE_ABORTED_BY_CALLBACK, which the plain mapping would report as
// unknown or cancelled.
void CurlTransfer::finish(CURLcode code, std::optional<HttpResponse>& response, std::optional<Error>& error) {
  if (code != CURLE_OK) {
    Error e;
    e.domain = kTransportErrorDomain;
    e.code = errorCodeFor(code);
    e.message = errorBuffer_[0] ? std::string(errorBuffer_) : std::string(curl_easy_strerror(code));
    e.userInfo["url"] = request_.url;
    e.userInfo["curlCode"] = static_cast<int>(code);
    if (tooLarge_ || code == CURLE_FILESIZE_EXCEEDED) {
      e.code = kErrorDataLengthExceedsMaximum;
      e.message = "the answer is larger than the " + std::to_string(request_.maxBodySize) +
                  " bytes the client takes";
      e.userInfo["maxBodySize"] = request_.maxBodySize;
    } else if (refusedRedirect_) {
      // The refused redirect's own error replaces everything built so far, including the libcurl
      // code.
      e = *refusedRedirect_;
    } else if (tooSlow_) {
      e.code = kErrorTimedOut;
      e.message = "the answer stalled: less than " + std::to_string(request_.lowSpeedLimit) + " bytes/s for " +
                  secondsText(request_.lowSpeedTime);
      e.userInfo["lowSpeedTime"] = request_.lowSpeedTime.count();
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
      curl_off_t connected = 0;
      curl_easy_getinfo(easy_, CURLINFO_CONNECT_TIME_T, &connected);
      // A connect time of 0 means no connection was made. The connect time-out is blamed only when
      // it is the shorter limit: with 10 s to connect and 60 s in total, an unconnected request
      // reports the 10 s.
      if (connected == 0 && request_.connectTimeout < request_.timeout) {
        e.message = "no connection within the connect time-out of " + secondsText(request_.connectTimeout);
      } else {
        // firstByte_ tells "nothing came back" apart from "the answer started but did not finish".
        e.message = (firstByte_ ? "the answer did not complete within the time-out of "
                                : "no answer within the time-out of ") +
                    secondsText(request_.timeout);
      }
      e.userInfo["timeout"] = request_.timeout.count();
    } else if (code == CURLE_UNSUPPORTED_PROTOCOL && url_ != request_.url) {
      e.message = "refused a redirect to a URL that is not http or https";
      e.userInfo["redirectURL"] = url_;
    }
    error = std::move(e);
    return;
  }
  long status = 0;
  curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
  char* effective = nullptr;
  // After redirects this is the URL of the last hop, because each hop sets CURLOPT_URL.
  curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &effective);
  response_.status = static_cast<int>(status);
  response_.url = effective ? effective : request_.url;
  response = std::move(response_);
  // The transfer keeps no copy of the answer it handed out.
  response_ = HttpResponse{};
}

void CurlTransfer::perform(std::optional<HttpResponse>& response, std::optional<Error>& error) {
  if (auto failed = prepare()) {
    error = std::move(failed);
    return;
  }
  CURLcode code = curl_easy_perform(easy_);
  while (nextHop(code)) code = curl_easy_perform(easy_);
  finish(code, response, error);
}

}  // namespace net
