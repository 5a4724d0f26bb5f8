#include "platform/net/RedirectFollower.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <strings.h>

#include <curl/curl.h>

#include "platform/base/Log.h"
#include "platform/base/Url.h"
#include "platform/net/Origin.h"

namespace net {

namespace {

using base::url::schemeOf;

bool sameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

struct UrlHandle {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

}  // namespace

bool RedirectFollower::isFollowedStatus(int status) {
  return status == 300 || status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool RedirectFollower::isAmbiguous(int status, std::size_t locationCount) {
  return isFollowedStatus(status) && locationCount > 1;
}

std::optional<std::string> RedirectFollower::resolve(const std::string& from, const std::string& location) {
  const std::string scheme = schemeOf(location);
  // Another scheme is no hop of the HTTP stack: its owner sees it as the answer wrote it (a
  // page bridge's URL carries script text that a URL parser would take apart).
  if (!scheme.empty() && scheme != "http" && scheme != "https") return location;
  // libcurl's own URL parser, with the flags libcurl follows a Location with: the text
  // judged here is the one that is sent.
  std::unique_ptr<CURLU, UrlHandle> url(curl_url());
  if (!url) return std::nullopt;
  if (curl_url_set(url.get(), CURLUPART_URL, from.c_str(), 0) != CURLUE_OK) return std::nullopt;
  if (curl_url_set(url.get(), CURLUPART_URL, location.c_str(), CURLU_URLENCODE | CURLU_ALLOW_SPACE) != CURLUE_OK)
    return std::nullopt;
  char* text = nullptr;
  if (curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK || !text) return std::nullopt;
  std::string resolved = text;
  curl_free(text);
  return resolved;
}

RedirectFollower::RedirectFollower(HttpRequest request, Clock::time_point start)
    : original_(std::move(request)),
      current_(original_),
      deadline_(start + std::chrono::duration_cast<Clock::duration>(original_.timeout)) {}

RedirectFollower::Hop RedirectFollower::refused(long code, const std::string& message,
                                                const std::optional<std::string>& target) const {
  Hop hop;
  hop.kind = Hop::Kind::Refused;
  Error e;
  e.domain = kTransportErrorDomain;
  e.code = code;
  e.message = message;
  e.userInfo["url"] = original_.url;
  if (target) e.userInfo["redirectURL"] = *target;
  hop.error = std::move(e);
  return hop;
}

RedirectFollower::Hop RedirectFollower::next(int status, const std::vector<std::string>& locations,
                                             Clock::time_point now) {
  if (isAmbiguous(status, locations.size()))
    return refused(kErrorRedirectRefused, "refused a redirect with more than one Location", std::nullopt);
  if (!isFollowedStatus(status) || locations.empty() || locations.front().empty()) return Hop{};

  auto target = resolve(current_.url, locations.front());
  if (!target) return refused(kErrorBadServerResponse, "refused a redirect to a location that is no URL", std::nullopt);
  if (++hops_ > kMaxHops)
    return refused(kErrorTooManyRedirects, "too many redirects (more than " + std::to_string(kMaxHops) + ")",
                   std::nullopt);

  // A 303 asks for the target with GET; 301 and 302 turn a POST into a GET, as browsers do;
  // 307, 308 and 300 repeat the request as it was.
  std::string method = current_.method;
  const bool head = sameName(method, "HEAD");
  if ((status == 303 && !head) || ((status == 301 || status == 302) && sameName(method, "POST"))) method = "GET";

  // Judged against where the body was meant to go, whatever hops came before. A hop that
  // drops the body still hands another origin the answer to a request it never got: the
  // caller would take that answer for its own backend's.
  const bool ownOrigin = origin::same(original_.url, *target);
  if (original_.hasBodyMethod() && !ownOrigin) {
    const std::string there = origin::of(*target).value_or(base::log::redactQuery(*target));
    const std::string refusal = "refused a " + std::to_string(status) + " redirect of a " + original_.method +
                             " to another origin (" + there + "): ";
    if (!sameName(method, "GET") && !sameName(method, "HEAD"))
      return refused(kErrorRedirectRefused, refusal + "it would send the request's body there", target);
    return refused(kErrorRedirectRefused,
                   refusal + "an answer from there would stand for the answer of " +
                       origin::of(original_.url).value_or(base::log::redactQuery(original_.url)) + ", which the request was sent to",
                   target);
  }

  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - now);
  if (left.count() <= 0)
    return refused(kErrorTimedOut, "the redirects took longer than the time-out of " + secondsText(original_.timeout),
                   target);

  HttpRequest nextRequest = original_;
  nextRequest.url = *target;
  nextRequest.method = method;
  if (!nextRequest.hasBodyMethod()) nextRequest.body.clear();
  nextRequest.timeout = std::chrono::duration_cast<base::Seconds>(left);
  nextRequest.connectTimeout = std::min(nextRequest.connectTimeout, nextRequest.timeout);
  // A body's type goes with the body; credentials stay with the origin they were meant for.
  const bool withBody = nextRequest.hasBodyMethod();
  nextRequest.headers.erase(
      std::remove_if(nextRequest.headers.begin(), nextRequest.headers.end(),
                     [&](const auto& h) {
                       return (!withBody && sameName(h.first, "Content-Type")) ||
                              (!ownOrigin && (sameName(h.first, "Authorization") || sameName(h.first, "Cookie")));
                     }),
      nextRequest.headers.end());
  current_ = nextRequest;
  Hop hop;
  hop.kind = Hop::Kind::Follow;
  hop.request = std::move(nextRequest);
  return hop;
}

}  // namespace net
