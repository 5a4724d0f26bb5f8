#pragma once
// Rewrites portal page URLs: the URL of a page's control-bar request (the same address and
// query, with `node` set to the page's action `a`), and the query rewriting that the member
// session uses to add or drop `session_id`.
#include <map>
#include <optional>
#include <string>

namespace foundation {

class URLController {
 public:
  // Query pairs by key (a later pair replaces an earlier one); a key written without "="
  // has no value and is written back alone.
  using QueryPairs = std::map<std::string, std::optional<std::string>>;

  // A URL cut into the text before its query, the pairs of its query and its fragment.
  struct Parts {
    std::string base;                    // up to (without) the first "?" or "#"
    bool hasQuery = false;
    QueryPairs pairs;
    std::optional<std::string> fragment;  // without "#"
  };

  // The control-bar request URL of a page; nothing when no URL is given. A page URL without
  // a query still yields a "?" so that the frame's "&appid=" lands in the query. The
  // fragment is left out: it is never sent to the server.
  static std::optional<std::string> stringWithURL(const std::string& url);

  static Parts split(const std::string& url);
  // Percent-decoded pairs of a raw query ("+" reads as a blank).
  static QueryPairs parseQuery(const std::string& query);
  // Keys and values percent-escaped in UTF-8, pairs joined by "&".
  static std::string writeQuery(const QueryPairs& pairs);
};

}  // namespace foundation
