// How the demo backend's server treats connections: slow clients, idle and half-sent
// connections at stop, kept-alive connections, and what it compresses.
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "demo/DemoTestFixture.h"
#include "demo/http/HttpServer.h"

namespace demotest {
namespace {

using Clock = std::chrono::steady_clock;

// A plain TCP connection to 127.0.0.1, for clients that behave as the HTTP libraries do not.
class RawConnection {
 public:
  explicit RawConnection(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return connected_; }

  bool send(const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
      ssize_t n = ::send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }

  // One answer: its head and a body of its Content-Length. "" when the connection ended
  // first or nothing came within `limit`.
  std::string readAnswer(std::chrono::seconds limit = std::chrono::seconds(20)) {
    auto deadline = Clock::now() + limit;
    std::size_t headEnd;
    while ((headEnd = buffer_.find("\r\n\r\n")) == std::string::npos) {
      if (!fill(deadline)) return {};
    }
    std::string head = buffer_.substr(0, headEnd + 4);
    std::size_t length = 0;
    if (auto at = head.find("Content-Length: "); at != std::string::npos) {
      length = std::stoul(head.substr(at + 16));
    }
    while (buffer_.size() < head.size() + length) {
      if (!fill(deadline)) return {};
    }
    std::string answer = buffer_.substr(0, head.size() + length);
    buffer_.erase(0, answer.size());
    return answer;
  }

  // Whether the server closes the connection within `limit` (reading what comes first).
  bool closedByServerWithin(std::chrono::milliseconds limit) {
    auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
      pollfd entry{fd_, POLLIN, 0};
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (::poll(&entry, 1, static_cast<int>(std::max<long>(0, left.count()))) <= 0) continue;
      char chunk[4096];
      ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) return true;
    }
    return false;
  }

 private:
  bool fill(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd entry{fd_, POLLIN, 0};
    if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) return false;
    char chunk[4096];
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  int fd_ = -1;
  bool connected_ = false;
  std::string buffer_;
};

std::string getRequest(const std::string& target, const std::string& extraHeaders = {}) {
  return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n";
}

constexpr const char* kPage = "/index.php?m=content&c=index&a=index&appid=1001";

using ServerConnectionsTest = DemoBackendTest;

TEST_F(ServerConnectionsTest, ClientThatSendsLateStillGetsItsAnswer) {
  RawConnection connection(backend->port());
  ASSERT_TRUE(connection.connected());
  // A client that is slow to send its first request (a loaded machine, a slow network).
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(connection.send(getRequest(kPage)));
  std::string first = connection.readAnswer();
  EXPECT_EQ(first.rfind("HTTP/1.1 200", 0), 0u) << first.substr(0, 200);

  // The same connection kept alive, its next request as late.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(connection.send(getRequest("/static/icons/home.png")));
  std::string second = connection.readAnswer();
  EXPECT_EQ(second.rfind("HTTP/1.1 200", 0), 0u) << second.substr(0, 200);
  EXPECT_NE(second.find("image/png"), std::string::npos);
}

TEST_F(ServerConnectionsTest, StopReturnsAtOnceWithIdleAndHalfSentConnectionsOpen) {
  std::vector<std::unique_ptr<RawConnection>> open;
  for (int i = 0; i < 4; ++i) open.push_back(std::make_unique<RawConnection>(backend->port()));
  // Half a request, whose rest never comes.
  auto halfSent = std::make_unique<RawConnection>(backend->port());
  ASSERT_TRUE(halfSent->send("GET / HTTP/1.1\r\nHost: 127"));
  // A kept-alive connection after a whole exchange.
  auto keptAlive = std::make_unique<RawConnection>(backend->port());
  ASSERT_TRUE(keptAlive->send(getRequest(kPage)));
  ASSERT_FALSE(keptAlive->readAnswer().empty());
  for (const auto& c : open) ASSERT_TRUE(c->connected());

  auto begin = Clock::now();
  backend->stop();
  auto took = Clock::now() - begin;
  // An upper bound only: waiting out a keep-alive or read time-out would take seconds.
  EXPECT_LT(took, std::chrono::seconds(1));
  EXPECT_FALSE(backend->running());
  // Every connection was closed by the server, none left dangling.
  EXPECT_TRUE(halfSent->closedByServerWithin(std::chrono::seconds(5)));
  EXPECT_TRUE(keptAlive->closedByServerWithin(std::chrono::seconds(5)));
  for (const auto& c : open) EXPECT_TRUE(c->closedByServerWithin(std::chrono::seconds(5)));
}

TEST_F(ServerConnectionsTest, AnswersGoOutUncompressedWhateverTheClientAccepts) {
  RawConnection connection(backend->port());
  ASSERT_TRUE(connection.send(getRequest(kPage, "Accept-Encoding: br, gzip, deflate\r\n")));
  std::string answer = connection.readAnswer();
  ASSERT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u);
  EXPECT_EQ(answer.find("Content-Encoding"), std::string::npos);
  EXPECT_NE(answer.find("<title>"), std::string::npos);
}

// The server underneath, with short time-outs of its own.
TEST(HttpServerTest, ClosesIdleConnectionsItself) {
  demo::HttpServer::Timeouts timeouts;
  timeouts.request = std::chrono::milliseconds(300);
  timeouts.idle = std::chrono::milliseconds(100);
  demo::HttpServer server(timeouts);
  server.Get("/ping", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("pong", "text/plain");
  });
  int port = server.start("127.0.0.1");

  RawConnection neverSends(port);
  RawConnection keptAlive(port);
  ASSERT_TRUE(keptAlive.send(getRequest("/ping")));
  std::string answer = keptAlive.readAnswer();
  EXPECT_NE(answer.find("pong"), std::string::npos);

  EXPECT_TRUE(neverSends.closedByServerWithin(std::chrono::seconds(10)));
  EXPECT_TRUE(keptAlive.closedByServerWithin(std::chrono::seconds(10)));
  // A connection leaves the server's books before its socket closes.
  EXPECT_EQ(server.openConnections(), 0u);
}

}  // namespace
}  // namespace demotest

namespace demotest {
namespace {

TEST(HttpServerTest, APortBelongsToOneServerOnly) {
  demo::HttpServer first;
  first.Get("/who", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("first", "text/plain");
  });
  int port = first.start("127.0.0.1");
  // A second server on that port would take a share of its connections.
  demo::HttpServer second;
  EXPECT_THROW(second.start("127.0.0.1", port), std::runtime_error);
  first.stop();
  // Once the port is free again it can be bound, old connections or not.
  demo::HttpServer again;
  EXPECT_EQ(again.start("127.0.0.1", port), port);
}

}  // namespace
}  // namespace demotest

namespace demotest {
namespace {

// The backlog of the socket listening on `port` in this process (TCP_INFO gives a listening
// socket's maximum backlog in tcpi_sacked); -1 when there is none.
int listenBacklog(int port) {
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return -1;
  int found = -1;
  while (dirent* entry = ::readdir(dir)) {
    const int fd = std::atoi(entry->d_name);
    if (fd <= 2) continue;
    int listening = 0;
    socklen_t length = sizeof listening;
    if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) != 0 || !listening) continue;
    sockaddr_in address{};
    length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 || address.sin_family != AF_INET ||
        ntohs(address.sin_port) != port)
      continue;
    tcp_info info{};
    length = sizeof info;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0) found = static_cast<int>(info.tcpi_sacked);
  }
  ::closedir(dir);
  return found;
}

// A burst of clients (a launch opens a dozen connections at once) waits in the backlog for
// the accept loop; with httplib's 5 the system dropped the rest, whose clients tried again a
// second later.
TEST(HttpServerTest, ItsListenBacklogHoldsABurstOfClients) {
  demo::HttpServer server;
  const int port = server.start("127.0.0.1");
  EXPECT_GE(listenBacklog(port), 128);
}

}  // namespace
}  // namespace demotest
