#include "platform/net/CurlTransfer.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <strings.h>

#include "platform/base/Url.h"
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

// The statuses whose Location libcurl follows.
bool isFollowedRedirect(int status) {
  return status == 300 || status == 301 || status == 302 || status == 303 || status == 307 ||
         status == 308;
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
  std::string lowerUrl = request_.url.substr(0, 8);
  for (auto& ch : lowerUrl) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (lowerUrl.rfind("http://", 0) != 0 && lowerUrl.rfind("https://", 0) != 0)
    return fail(kErrorUnsupportedURL, "unsupported URL");

  CURL* e = easy_;
  curl_easy_setopt(e, CURLOPT_URL, request_.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, toMillis(request_.connectTimeout));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, toMillis(request_.timeout));
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, request_.followRedirects ? 1L : 0L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 16L);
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

  const std::string& m = request_.method;
  if (strcasecmp(m.c_str(), "GET") == 0) {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else if (strcasecmp(m.c_str(), "HEAD") == 0) {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else {
    if (strcasecmp(m.c_str(), "POST") != 0) curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, m.c_str());
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body.size()));
    curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, request_.body.c_str());
  }
  for (const auto& [name, value] : request_.headers)
    headers_ = curl_slist_append(headers_, (name + ": " + value).c_str());
  // No "Expect: 100-continue" round trip for larger bodies.
  headers_ = curl_slist_append(headers_, "Expect:");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers_);
  return std::nullopt;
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
    t->hopLocation_.clear();
    t->hopStatus_ = 0;
    std::size_t space = line.find(' ');
    if (space != std::string::npos) t->hopStatus_ = std::atoi(line.c_str() + space + 1);
    return n;
  }
  std::string trimmed = trim(line);
  if (trimmed.empty()) return t->redirectAllowed() ? n : 0;  // the head has ended
  std::size_t colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = trim(line.substr(0, colon));
    std::string value = trim(line.substr(colon + 1));
    if (strcasecmp(name.c_str(), "Location") == 0) t->hopLocation_ = value;
    t->response_.headers.emplace_back(std::move(name), std::move(value));
  }
  return n;
}

bool CurlTransfer::redirectAllowed() {
  if (!request_.followRedirects || !request_.hasBodyMethod()) return true;
  if (!isFollowedRedirect(hopStatus_) || hopLocation_.empty()) return true;
  char* current = nullptr;
  curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &current);
  auto target = base::url::resolve(current ? current : request_.url, hopLocation_);
  // Judged against where the body was meant to go, whatever hops came before.
  if (target && origin::same(request_.url, *target)) return true;
  refusedRedirect_ = target.value_or(hopLocation_);
  return false;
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
  finish(curl_easy_perform(easy_), response, error);
}

}  // namespace net
