#include "demo/http/HttpServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <condition_variable>
#include <list>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace demo {

namespace {

// Waits until `sock` has something for `events` (or is closed); false on time-out.
bool waitFor(socket_t sock, short events, std::chrono::milliseconds timeout) {
  pollfd entry{sock, events, 0};
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                      std::chrono::steady_clock::now());
    int rc = ::poll(&entry, 1, static_cast<int>(std::max<std::int64_t>(0, left.count())));
    if (rc > 0) return true;  // data, end of stream, or an error the next call reports
    if (rc == 0) return false;
    if (errno != EINTR) return true;
  }
}

void addressOf(socket_t sock, bool peer, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  int rc = peer ? ::getpeername(sock, reinterpret_cast<sockaddr*>(&address), &length)
                : ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
  ip.clear();
  port = -1;
  if (rc != 0) return;
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    auto* in = reinterpret_cast<sockaddr_in*>(&address);
    ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    port = ntohs(in->sin_port);
  } else if (address.ss_family == AF_INET6) {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&address);
    ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
    port = ntohs(in6->sin6_port);
  }
  ip = text;
}

// One connection's socket as the request parser reads and the answer writer writes it.
class ConnectionStream : public httplib::Stream {
 public:
  ConnectionStream(socket_t sock, const HttpServer::Timeouts& timeouts)
      : sock_(sock), timeouts_(timeouts) {}

  bool is_readable() const override { return waitFor(sock_, POLLIN, timeouts_.request); }
  bool is_writable() const override { return waitFor(sock_, POLLOUT, timeouts_.write); }

  ssize_t read(char* ptr, size_t size) override {
    if (!is_readable()) return -1;
    while (true) {
      ssize_t n = ::recv(sock_, ptr, size, 0);
      if (n >= 0 || errno != EINTR) return n;
    }
  }
  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    while (true) {
      ssize_t n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
      if (n >= 0 || errno != EINTR) return n;
    }
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    addressOf(sock_, true, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    addressOf(sock_, false, ip, port);
  }
  socket_t socket() const override { return sock_; }

 private:
  socket_t sock_;
  const HttpServer::Timeouts& timeouts_;
};

// A thread for every connection: an idle kept-alive connection must never keep another
// client waiting, as it would in a fixed pool of threads.
class ConnectionThreads : public httplib::TaskQueue {
 public:
  static constexpr std::size_t kMaxThreads = 256;

  ~ConnectionThreads() override { shutdown(); }

  void enqueue(std::function<void()> fn) override {
    std::unique_lock lock(mutex_);
    reap();
    // Past the limit the accept loop waits; new clients wait in the listen backlog.
    changed_.wait(lock, [&] { return live_ < kMaxThreads; });
    reap();
    auto done = std::make_shared<std::atomic<bool>>(false);
    ++live_;
    workers_.push_back(Worker{std::thread([this, fn = std::move(fn), done] {
                                fn();
                                std::lock_guard guard(mutex_);
                                *done = true;
                                --live_;
                                changed_.notify_all();
                              }),
                              done});
  }

  void shutdown() override {
    std::list<Worker> all;
    {
      std::lock_guard lock(mutex_);
      all.swap(workers_);
    }
    for (auto& worker : all)
      if (worker.thread.joinable()) worker.thread.join();
  }

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  // Joins the threads that have ended (mutex_ held; they have left their critical part).
  void reap() {
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (*it->done) {
        it->thread.join();
        it = workers_.erase(it);
      } else {
        ++it;
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::list<Worker> workers_;
  std::size_t live_ = 0;
};

}  // namespace

HttpServer::HttpServer() : HttpServer(Timeouts{}) {}

HttpServer::HttpServer(Timeouts timeouts) : timeouts_(timeouts) {
  new_task_queue = [] { return new ConnectionThreads; };
  // httplib's default also sets SO_REUSEPORT, which lets a second server (another test
  // process, a second demo backend) listen on the same port: the system then hands each new
  // connection to either of them. A port is this server's alone; SO_REUSEADDR only lets a
  // fixed port be bound again while old connections linger.
  set_socket_options([this](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listening_ = sock;
  });
}

HttpServer::~HttpServer() { stop(); }

int HttpServer::start(const std::string& host, int port) {
  if (started_.exchange(true)) throw std::runtime_error("the HTTP server is already started");
  int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
  if (bound <= 0) {
    started_ = false;
    throw std::runtime_error("the HTTP server cannot bind " + host + ":" + std::to_string(port));
  }
  // listen() again on the bound socket sets its backlog (see kListenBacklog).
  if (listening_ != INVALID_SOCKET) ::listen(listening_, kListenBacklog);
  thread_ = std::thread([this] {
    listen_after_bind();
    finished_ = true;
  });
  // httplib::Server::stop() before the accept loop runs would be lost and leave the loop
  // blocked for ever; connections made meanwhile wait in the listen backlog.
  while (!is_running() && !finished_) std::this_thread::yield();
  return bound;
}

void HttpServer::stop() {
  if (!thread_.joinable()) return;
  stopping_ = true;
  {
    // Wakes every connection, whether it waits for a request, for the rest of one, or for
    // its client to take an answer; each then closes its own socket.
    std::lock_guard lock(mutex_);
    for (socket_t sock : connections_) ::shutdown(sock, SHUT_RDWR);
  }
  httplib::Server::stop();
  thread_.join();
}

std::size_t HttpServer::openConnections() const {
  std::lock_guard lock(mutex_);
  return connections_.size();
}

bool HttpServer::track(socket_t sock) {
  std::lock_guard lock(mutex_);
  if (stopping_) return false;
  connections_.insert(sock);
  return true;
}

void HttpServer::untrack(socket_t sock) {
  std::lock_guard lock(mutex_);
  connections_.erase(sock);
}

bool HttpServer::process_and_close_socket(socket_t sock) {
  bool ok = false;
  if (track(sock)) {
    // An answer goes out in two writes (head, then body); with Nagle's algorithm the body
    // would wait for the client's delayed acknowledgement, some 40 ms per request on a
    // kept-alive connection.
    int on = 1;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    for (int served = 0; served < kMaxRequestsPerConnection && !stopping_; ++served) {
      if (!waitFor(sock, POLLIN, served == 0 ? timeouts_.request : timeouts_.idle)) break;
      if (stopping_) break;
      ConnectionStream stream(sock, timeouts_);
      bool last = served + 1 == kMaxRequestsPerConnection;
      bool closed = false;
      ok = process_request(stream, last, closed, [](httplib::Request& req) {
        // httplib would compress with Brotli at its highest level whatever the size.
        req.headers.erase("Accept-Encoding");
      });
      if (!ok || closed) break;
    }
    // Out of the set before the descriptor is closed, so that stop() never touches a
    // number the system may already have handed to another socket.
    untrack(sock);
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}

}  // namespace demo
