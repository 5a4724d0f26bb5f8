#pragma once
// An HTTP server on the loopback interface for the demo backend and the tests (cpp-httplib's
// routing and parsing), with connection handling of its own: a new or kept-alive connection
// waits seconds for its request, however slow its client; idle connections are closed by the
// server; and stop() returns at once, closing every open connection, idle or half-sent.
// Answers go out uncompressed: on the loopback, compressing costs more than it saves.
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <httplib.h>

namespace demo {

class HttpServer : public httplib::Server {
 public:
  struct Timeouts {
    // How long a connection waits for a request to begin, and for the rest of a request
    // that has begun.
    std::chrono::milliseconds request{30000};
    // How long a kept-alive connection may stay idle between two requests.
    std::chrono::milliseconds idle{10000};
    // How long one write may wait for the client to take data.
    std::chrono::milliseconds write{30000};
  };
  // Requests one connection serves before the server closes it.
  static constexpr int kMaxRequestsPerConnection = 100;
  // Connections the system completes and holds for the accept loop. A launch opens a dozen
  // at once (icons, bars, page); httplib listens with 5, and a connection beyond that was
  // dropped and retried by its client a second later.
  static constexpr int kListenBacklog = 1024;

  HttpServer();
  explicit HttpServer(Timeouts timeouts);
  ~HttpServer() override;
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds `host`:`port` (0: a free port), starts accepting on a thread of its own, and
  // returns the port once connections are being accepted. Throws std::runtime_error when
  // it cannot bind or is already started.
  int start(const std::string& host, int port = 0);
  // Stops accepting and closes every connection at once; returns when no handler runs any
  // more. Handlers that wait for something of their own must be released first. Hides
  // httplib::Server::stop(), which would wait out idle connections.
  void stop();
  bool running() const { return is_running(); }
  // Connections open right now.
  std::size_t openConnections() const;

 private:
  bool process_and_close_socket(socket_t sock) override;
  // False when the server is stopping (the socket is then not taken).
  bool track(socket_t sock);
  void untrack(socket_t sock);

  Timeouts timeouts_;
  std::atomic<socket_t> listening_{INVALID_SOCKET};
  std::thread thread_;
  std::atomic<bool> started_{false};
  std::atomic<bool> finished_{false};
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::set<socket_t> connections_;
};

}  // namespace demo
