#include "platform/net/CurlTransfer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <strings.h>

#include "platform/net/CookieStorage.h"
#include "platform/net/Origin.h"

namespace net {

namespace {

// All header lines of one exchange together (redirect hops included).
constexpr std::size_t kMaxHeaderBytes = 256u * 1024u;

long toMillis(base::Seconds s) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(s).count();
  return ms <= 0 ? 1 : static_cast<long>(ms);
}

// libcurl's low-speed window is whole seconds; at least one.
long wholeSeconds(base::Seconds s) {
  auto secs = std::chrono::ceil<std::chrono::seconds>(s).count();
  return secs <= 1 ? 1 : static_cast<long>(std::min<decltype(secs)>(secs, LONG_MAX));
}

std::string trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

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

// The statuses whose Location is followed.
bool isFollowedRedirect(int status) {
  return status == 300 || status == 301 || status == 302 || status == 303 || status == 307 ||
         status == 308;
}

constexpr int kMaxRedirects = 16;

bool isHttpUrl(const std::string& url) {
  std::string scheme = url.substr(0, 8);
  for (auto& ch : scheme) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return scheme.rfind("http://", 0) == 0 || scheme.rfind("https://", 0) == 0;
}

}  // namespace

void CurlTransfer::globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlTransfer::CurlTransfer(const HttpRequest& request) : request_(request) {
  globalInit();
  easy_ = curl_easy_init();
}

CurlTransfer::~CurlTransfer() {
  if (easy_) curl_easy_cleanup(easy_);
  if (headers_) curl_slist_free_all(headers_);
}

std::optional<Error> CurlTransfer::prepare() {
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
  url_ = request_.url;
  curl_easy_setopt(e, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, toMillis(request_.connectTimeout));
  deadline_ = std::chrono::steady_clock::now() +
              std::chrono::duration_cast<std::chrono::steady_clock::duration>(request_.timeout);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, toMillis(request_.timeout));
  if (request_.lowSpeedLimit != 0) {
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT,
                     static_cast<long>(std::min<std::size_t>(request_.lowSpeedLimit, LONG_MAX)));
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, wholeSeconds(request_.lowSpeedTime));
  }
  // Redirects are followed here, hop by hop (nextHop): each target is the one libcurl itself
  // resolved for the hop, judged before anything is sent there.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  // An announced length over the cap fails before the body comes; onBody counts the rest.
  if (request_.maxBodySize != 0)
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request_.maxBodySize));
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer_);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlTransfer::onBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &CurlTransfer::onHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
  if (request_.useCookies) CookieStorage::shared().attach(e);

  setMethod(request_.method);
  setHeaders(url_);
  return std::nullopt;
}

void CurlTransfer::setMethod(const std::string& method) {
  CURL* e = easy_;
  method_ = method;
  curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, nullptr);
  if (strcasecmp(method.c_str(), "GET") == 0) {
    curl_easy_setopt(e, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else if (strcasecmp(method.c_str(), "HEAD") == 0) {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else {
    if (strcasecmp(method.c_str(), "POST") != 0) curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body.size()));
    curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, request_.body.c_str());
  }
}

void CurlTransfer::setHeaders(const std::string& url) {
  const bool withBody = strcasecmp(method_.c_str(), "GET") != 0 && strcasecmp(method_.c_str(), "HEAD") != 0;
  const bool ownOrigin = origin::same(request_.url, url);
  curl_slist* list = nullptr;
  for (const auto& [name, value] : request_.headers) {
    // A body's type goes with the body; credentials stay with the origin they were meant for.
    if (!withBody && strcasecmp(name.c_str(), "Content-Type") == 0) continue;
    if (!ownOrigin && (strcasecmp(name.c_str(), "Authorization") == 0 || strcasecmp(name.c_str(), "Cookie") == 0))
      continue;
    list = curl_slist_append(list, (name + ": " + value).c_str());
  }
  // No "Expect: 100-continue" round trip for larger bodies.
  list = curl_slist_append(list, "Expect:");
  curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, list);
  if (headers_) curl_slist_free_all(headers_);
  headers_ = list;
}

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

size_t CurlTransfer::onHeader(char* data, size_t size, size_t count, void* self) {
  auto* t = static_cast<CurlTransfer*>(self);
  std::size_t n = size * count;
  t->headerBytes_ += n;
  if (t->headerBytes_ > kMaxHeaderBytes) {
    t->tooLarge_ = true;
    return 0;
  }
  std::string line(data, n);
  if (line.rfind("HTTP/", 0) == 0) {
    // A new answer begins (after a followed redirect or an interim 1xx): keep only the last.
    t->response_.headers.clear();
    t->response_.body.clear();
    t->hopLocations_ = 0;
    t->hopStatus_ = 0;
    std::size_t space = line.find(' ');
    if (space != std::string::npos) t->hopStatus_ = std::atoi(line.c_str() + space + 1);
    return n;
  }
  std::string trimmed = trim(line);
  if (trimmed.empty()) return t->headAccepted() ? n : 0;  // the head has ended
  std::size_t colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = trim(line.substr(0, colon));
    std::string value = trim(line.substr(colon + 1));
    if (strcasecmp(name.c_str(), "Location") == 0) ++t->hopLocations_;
    t->response_.headers.emplace_back(std::move(name), std::move(value));
  }
  return n;
}

bool CurlTransfer::headAccepted() {
  // Two Locations leave it open where the redirect goes: whichever one is checked, another
  // client (or libcurl) may follow the other. Nobody follows such an answer.
  if (isFollowedRedirect(hopStatus_) && hopLocations_ > 1) {
    ambiguousRedirect_ = true;
    return false;
  }
  return true;
}

bool CurlTransfer::nextHop(CURLcode& code) {
  if (code != CURLE_OK || !request_.followRedirects) return false;
  long status = 0;
  curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
  // The URL libcurl resolved from the answer's Location: what a hop would really go to.
  char* redirect = nullptr;
  curl_easy_getinfo(easy_, CURLINFO_REDIRECT_URL, &redirect);
  if (!isFollowedRedirect(static_cast<int>(status)) || !redirect || !*redirect) return false;
  std::string target = redirect;
  if (++hops_ > kMaxRedirects) {
    code = CURLE_TOO_MANY_REDIRECTS;
    return false;
  }
  if (!isHttpUrl(target)) {
    code = CURLE_UNSUPPORTED_PROTOCOL;
    return false;
  }
  // Judged against where the body was meant to go, whatever hops came before.
  if (request_.hasBodyMethod() && !origin::same(request_.url, target)) {
    refusedRedirect_ = target;
    code = CURLE_ABORTED_BY_CALLBACK;
    return false;
  }
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
  if (left.count() <= 0) {
    code = CURLE_OPERATION_TIMEDOUT;
    return false;
  }
  curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));

  // A 303 asks for the target with GET; 301 and 302 turn a POST into a GET, as browsers do;
  // 307 and 308 (and 300) repeat the request as it was.
  const bool head = strcasecmp(method_.c_str(), "HEAD") == 0;
  if ((status == 303 && !head) || ((status == 301 || status == 302) && strcasecmp(method_.c_str(), "POST") == 0))
    setMethod("GET");
  url_ = target;
  curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
  setHeaders(url_);
  return true;
}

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
      e.code = kErrorRedirectRefused;
      e.message = "refused a redirect that would send the request's body to another origin";
      e.userInfo["redirectURL"] = *refusedRedirect_;
    } else if (ambiguousRedirect_) {
      e.code = kErrorRedirectRefused;
      e.message = "refused a redirect with more than one Location";
    }
    error = std::move(e);
    return;
  }
  long status = 0;
  curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
  char* effective = nullptr;
  curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &effective);
  response_.status = static_cast<int>(status);
  response_.url = effective ? effective : request_.url;
  response = std::move(response_);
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
