/*
 * Serves one connection at a time on a background thread. The constructor binds a loopback port
 * chosen by the kernel and starts serve(), which polls with 100 ms timeouts so it notices
 * stopping_. serve() reads a request head, records and answers its path, then closes the
 * connection. The destructor sets stopping_ and shuts the listener down before joining, and closes
 * it only after the thread is done with it.
 */
#include "support/RawHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace testsupport {

namespace {

constexpr std::size_t kMaxHead = 64 * 1024;

}  // namespace

RawHttpServer::RawHttpServer(Answer answer) : answer_(std::move(answer)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listener_ < 0) throw std::runtime_error("no socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 from the zeroed address lets the kernel pick a port; getsockname then reads the port it
  // chose.
  socklen_t len = sizeof addr;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(listener_);
    throw std::runtime_error("cannot listen");
  }
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { serve(); });
}

RawHttpServer::~RawHttpServer() {
  stopping_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
  ::close(listener_);
}

std::string RawHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> RawHttpServer::paths() const {
  std::lock_guard lock(mutex_);
  return paths_;
}

void RawHttpServer::serve() {
  while (!stopping_) {
    pollfd wait{listener_, POLLIN, 0};
    if (::poll(&wait, 1, 100) <= 0) continue;
    int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) continue;
    // The request's head: a slow client is waited for until the server stops.
    std::string head;
    char buffer[4096];
    // The head ends at the blank line, at 64 KiB, on stop, on a read error or when the client
    // closes. A request body is never read.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxHead && !stopping_) {
      pollfd readable{client, POLLIN, 0};
      const int ready = ::poll(&readable, 1, 100);
      if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
      if (ready < 0) break;
      ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      head.append(buffer, static_cast<std::size_t>(n));
    }
    std::string path;
    // The path is the text between the first two spaces: "GET /a?b HTTP/1.1" gives "/a?b". A
    // malformed head records an empty path and is still answered.
    std::size_t first = head.find(' ');
    std::size_t second = first == std::string::npos ? first : head.find(' ', first + 1);
    if (second != std::string::npos) path = head.substr(first + 1, second - first - 1);
    {
      std::lock_guard lock(mutex_);
      paths_.push_back(path);
    }
    std::string reply = answer_(path);
    std::size_t sent = 0;
    while (sent < reply.size()) {
      // MSG_NOSIGNAL turns a peer that has closed into an error return instead of a SIGPIPE.
      ssize_t n = ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    ::close(client);
  }
}

}  // namespace testsupport
