// URL utilities. The input is up to three lines: a URL, a root and a reference.
// - Whenever the prefix rule puts a URL under a root, libcurl (which makes the request)
//   sees the same scheme, host and port in both: the rule can't be fooled into sending the
//   session to another server.
// - A resolved reference parses; escaping and unescaping are inverses; query items written
//   out read back the same.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <curl/curl.h>

#include "fuzz/FuzzSupport.h"
#include "platform/base/Url.h"

namespace {

struct CurlParts {
  std::string scheme, host, port;
};

std::optional<CurlParts> curlParts(const std::string& url) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), &curl_url_cleanup);
  if (curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
  CurlParts parts;
  auto get = [&](CURLUPart part, std::string& out, unsigned flags) {
    char* text = nullptr;
    if (curl_url_get(handle.get(), part, &text, flags) != CURLUE_OK) return false;
    out = text;
    curl_free(text);
    return true;
  };
  if (!get(CURLUPART_SCHEME, parts.scheme, 0) || !get(CURLUPART_HOST, parts.host, 0) ||
      !get(CURLUPART_PORT, parts.port, CURLU_DEFAULT_PORT))
    return std::nullopt;
  for (auto* s : {&parts.scheme, &parts.host})
    for (auto& c : *s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return parts;
}

std::string line(const std::string& text, std::size_t& from) {
  if (from > text.size()) return {};
  auto end = text.find('\n', from);
  if (end == std::string::npos) end = text.size();
  std::string out = text.substr(from, end - from);
  from = end + 1;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t at = 0;
  std::string url = line(input, at), root = line(input, at), reference = line(input, at);

  if (base::url::isUnderRoot(url, root)) {
    auto u = curlParts(url);
    auto r = curlParts(root);
    if (u && r) {
      fuzzing::require(u->scheme == r->scheme, "under the root: same scheme for libcurl");
      fuzzing::require(u->host == r->host, "under the root: same host for libcurl");
      fuzzing::require(u->port == r->port, "under the root: same port for libcurl");
    }
  }

  if (auto resolved = base::url::resolve(url, reference))
    fuzzing::require(base::url::parse(*resolved).has_value(), "a resolved reference parses");

  fuzzing::require(base::url::percentUnescape(base::url::percentEscape(reference)) == reference,
                   "unescaping undoes escaping");
  auto items = base::url::queryItems(url);
  auto written = "http://h/?" + base::url::queryString(items);
  fuzzing::require(base::url::queryItems(written) == items, "query items survive a round trip");
  return 0;
}
