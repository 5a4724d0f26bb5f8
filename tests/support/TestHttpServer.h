#pragma once
// A real HTTP server on 127.0.0.1 (random port, threads of its own) for tests: handlers per method
// and path, and a record of every request it received. Thread-safe.
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib
namespace demo {
class HttpServer;
}

namespace testsupport {

struct RecordedRequest {
  std::string method;
  std::string path;                                   // without the query
  std::string query;                                  // raw, without "?"
  std::vector<std::pair<std::string, std::string>> queryItems;  // decoded, in order
  std::multimap<std::string, std::string> headers;    // names as sent
  std::string body;
  // Decoded pairs of an application/x-www-form-urlencoded body (a later key wins).
  std::map<std::string, std::string> form;

  // First header of that name, compared without regard to case; "" when absent.
  std::string header(const std::string& name) const;
  std::optional<std::string> queryValue(const std::string& key) const;
};

class TestHttpServer {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  TestHttpServer();
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by `path`.
  std::string url(const std::string& path = "/") const;

  // Handles requests whose method and path (without query) match exactly; a later
  // registration of the same pair replaces the earlier one. Unknown pairs answer 404.
  void on(const std::string& method, const std::string& path, Handler handler);
  // A fixed answer.
  void reply(const std::string& method, const std::string& path, int status,
             const std::string& contentType, const std::string& body,
             std::multimap<std::string, std::string> headers = {});
  // Holds every request to the pair without answering until release() or the server's end,
  // so a client's time-out can be seen without the test sleeping.
  void stall(const std::string& method, const std::string& path);
  void release();

  std::vector<RecordedRequest> requests() const;
  std::optional<RecordedRequest> lastRequest() const;
  std::size_t requestCount() const;
  void clearRequests();

  // A local port with nothing listening on it, for refused-connection tests.
  static int unusedPort();

 private:
  void dispatch(const httplib::Request& req, httplib::Response& res);

  std::unique_ptr<demo::HttpServer> server_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool releasing_ = false;
  std::map<std::pair<std::string, std::string>, Handler> handlers_;
  std::vector<RecordedRequest> requests_;
};

}  // namespace testsupport
