#pragma once
// A bare HTTP server on 127.0.0.1 (random port) that answers every request with bytes the test
// writes itself, for answers a regular server refuses to produce (a status line inside a head,
// say). Reads each request's head, writes the answer for its path and closes the connection.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class RawHttpServer {
 public:
  // The exact bytes to send for a request line's path (with its query).
  using Answer = std::function<std::string(const std::string& path)>;

  explicit RawHttpServer(Answer answer);
  ~RawHttpServer();
  RawHttpServer(const RawHttpServer&) = delete;
  RawHttpServer& operator=(const RawHttpServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by `path`.
  std::string url(const std::string& path = "/") const;
  // The paths asked for so far, in order.
  std::vector<std::string> paths() const;

 private:
  void serve();

  Answer answer_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> paths_;
  std::thread thread_;
};

}  // namespace testsupport
