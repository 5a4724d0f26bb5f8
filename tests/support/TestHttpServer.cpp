/*
 * Wraps a demo HTTP server with a catch-all route for every method. Each request is recorded
 * (path, query, headers, body, decoded form) and handed to the handler registered for its method
 * and path. Handlers sit in a map and requests in a list, both under mutex_. The same mutex guards
 * the flag that stall() handlers wait on until release(). Lookups and copies happen under the
 * lock, while handlers run outside it.
 */
#include "support/TestHttpServer.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include "demo/http/HttpServer.h"
#include "platform/base/MainLoop.h"

namespace testsupport {

namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// '+' becomes a space and %XX becomes its byte; a '%' without two hex digits after it stays as
// written.
std::string decode(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Splits on '&' and skips empty pieces, so "a=1&&b" gives ("a","1") and ("b",""); a piece without
// '=' gets an empty value.
std::vector<std::pair<std::string, std::string>> parsePairs(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    std::string piece = text.substr(start, end - start);
    if (!piece.empty()) {
      std::size_t eq = piece.find('=');
      if (eq == std::string::npos)
        pairs.emplace_back(decode(piece), "");
      else
        pairs.emplace_back(decode(piece.substr(0, eq)), decode(piece.substr(eq + 1)));
    }
    start = end + 1;
  }
  return pairs;
}

}  // namespace

// Names compare case-insensitively and the first match wins. A missing header and an empty one
// both give an empty string.
std::string RecordedRequest::header(const std::string& name) const {
  std::string wanted = lower(name);
  for (const auto& [key, value] : headers)
    if (lower(key) == wanted) return value;
  return {};
}

// The last occurrence wins: "a=1&a=2" gives "2". The result is nullopt only when the key is
// absent.
std::optional<std::string> RecordedRequest::queryValue(const std::string& key) const {
  std::optional<std::string> found;
  for (const auto& [k, v] : queryItems)
    if (k == key) found = v;
  return found;
}

TestHttpServer::TestHttpServer() : server_(std::make_unique<demo::HttpServer>()) {
  auto handler = [this](const httplib::Request& req, httplib::Response& res) { dispatch(req, res); };
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  server_->Put(".*", handler);
  server_->Delete(".*", handler);
  server_->Patch(".*", handler);
  server_->Options(".*", handler);
  port_ = server_->start("127.0.0.1");
}

TestHttpServer::~TestHttpServer() {
  // Stalled handlers end first; the server then closes every connection at once.
  release();
  server_->stop();
}

std::string TestHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// Registering the same method and path again replaces the earlier handler.
void TestHttpServer::on(const std::string& method, const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  handlers_[{method, path}] = std::move(handler);
}

void TestHttpServer::reply(const std::string& method, const std::string& path, int status,
                           const std::string& contentType, const std::string& body,
                           std::multimap<std::string, std::string> headers) {
  // Everything is captured by value, so the reply outlives the caller's arguments. An empty
  // contentType sends no Content-Type at all.
  on(method, path, [=](const httplib::Request&, httplib::Response& res) {
    res.status = status;
    for (const auto& [k, v] : headers) res.headers.emplace(k, v);
    // set_content would invent a content type; keep exactly what the test asked for.
    res.body = body;
    if (!contentType.empty()) res.set_header("Content-Type", contentType);
  });
}

void TestHttpServer::stall(const std::string& method, const std::string& path) {
  {
    std::lock_guard lock(mutex_);
    // Clearing the flag here keeps a release() from an earlier stall from letting the new one
    // through.
    releasing_ = false;
  }
  on(method, path, [this](const httplib::Request&, httplib::Response& res) {
    std::unique_lock lock(mutex_);
    // The wait gives up mutex_ while blocked, so other requests are still recorded and the test
    // can call release().
    released_.wait(lock, [this] { return releasing_; });
    res.status = 200;
    res.set_content("late", "text/html");
  });
}

void TestHttpServer::release() {
  {
    std::lock_guard lock(mutex_);
    // The flag stays set until the next stall(), so requests arriving after the release are
    // answered at once.
    releasing_ = true;
  }
  released_.notify_all();
}

void TestHttpServer::dispatch(const httplib::Request& req, httplib::Response& res) {
  RecordedRequest record;
  record.method = req.method;
  // The query is cut from the raw target where there is one, while record.path is taken from
  // req.path.
  std::string target = req.target.empty() ? req.path : req.target;
  std::size_t q = target.find('?');
  record.path = req.path;
  if (q != std::string::npos) {
    record.query = target.substr(q + 1);
    record.queryItems = parsePairs(record.query);
  }
  for (const auto& [k, v] : req.headers) record.headers.emplace(k, v);
  record.body = req.body;
  // Only form-encoded bodies, matched by prefix and case-insensitively, fill form; a repeated key
  // keeps its last value.
  if (lower(req.get_header_value("Content-Type")).rfind("application/x-www-form-urlencoded", 0) == 0)
    for (auto& [k, v] : parsePairs(req.body)) record.form[k] = v;

  Handler handler;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(record);
    // HEAD requests use the GET handler for the same path.
    auto it = handlers_.find({req.method == "HEAD" ? std::string("GET") : req.method, req.path});
    // The handler is copied out under the lock and called after the lock is dropped, so a slow
    // handler does not block recording.
    if (it != handlers_.end()) handler = it->second;
  }
  // A test waiting on the main loop for a request to arrive gets to look again.
  base::MainLoop::main().async([] {});
  if (handler) {
    handler(req, res);
  } else {
    res.status = 404;
    res.body = "not found";
    res.set_header("Content-Type", "text/plain");
  }
}

std::vector<RecordedRequest> TestHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::optional<RecordedRequest> TestHttpServer::lastRequest() const {
  std::lock_guard lock(mutex_);
  if (requests_.empty()) return std::nullopt;
  return requests_.back();
}

std::size_t TestHttpServer::requestCount() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

void TestHttpServer::clearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

// Falls back to port 1 when no socket can be made or binding fails.
int TestHttpServer::unusedPort() {
  // Bind an ephemeral port, then close it: nothing listens there afterwards (the kernel
  // hands ports out in sequence, so it is not reused at once).
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  int port = 1;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    socklen_t len = sizeof addr;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) port = ntohs(addr.sin_port);
  }
  ::close(fd);
  return port;
}

}  // namespace testsupport
