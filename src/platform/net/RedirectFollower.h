#pragma once
// Follows the redirects of one exchange hop by hop, with one set of rules for every client of
// the process (the backend client's transfers and the web view): which answers are followed,
// where the next hop goes (the Location resolved against the hop's URL, a raw space encoded),
// with which method, body and headers, how many hops, and one time-out for all of them.
// Whoever sends the hops asks next() after each answer.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/Error.h"
#include "platform/net/HttpRequest.h"

namespace net {

class RedirectFollower {
 public:
  using Clock = std::chrono::steady_clock;

  // Hops one exchange follows before it fails with kErrorTooManyRedirects.
  static constexpr int kMaxHops = 16;

  // Whether an answer with this status is a redirect to follow (300, 301, 302, 303, 307, 308).
  static bool isFollowedStatus(int status);
  // An answer of a followed status naming more than one Location leaves it open where it
  // goes (another client may follow the other one): nobody follows it.
  static bool isAmbiguous(int status, std::size_t locationCount);
  // The Location text resolved against the URL that answered: http and https targets as
  // libcurl would send them (relative references resolved, a raw space or a non-ASCII byte
  // percent-encoded); a target of another scheme exactly as written; nullopt when it cannot
  // be resolved.
  static std::optional<std::string> resolve(const std::string& from, const std::string& location);

  // The exchange starts now with `request` as its first hop; request.timeout covers all hops.
  explicit RedirectFollower(HttpRequest request, Clock::time_point start = Clock::now());

  struct Hop {
    enum class Kind {
      Finished,  // the answer is the exchange's answer
      Follow,    // send `request` next
      Refused,   // the exchange fails with `error`
    };
    Kind kind = Kind::Finished;
    HttpRequest request;
    std::optional<Error> error;
  };
  // After the hop in progress was answered with `status` and the values of its Location
  // headers. A Follow becomes the hop in progress; its time-out is what is left of the
  // exchange's.
  Hop next(int status, const std::vector<std::string>& locations, Clock::time_point now = Clock::now());

  // The hop in progress.
  const HttpRequest& current() const { return current_; }
  // The request the exchange began with.
  const HttpRequest& original() const { return original_; }
  int hops() const { return hops_; }

 private:
  Hop refused(long code, const std::string& message, const std::optional<std::string>& target) const;

  HttpRequest original_;
  HttpRequest current_;
  int hops_ = 0;
  Clock::time_point deadline_;
};

}  // namespace net
