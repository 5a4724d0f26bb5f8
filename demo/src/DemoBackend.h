#pragma once
// The demo portal backend: an HTTP server on 127.0.0.1 that answers the backend protocol
// (portal description, page bars, device token, member routes), serves the portal's pages,
// icons and skin images, records the pay call-backs, and serves the merchant pay service's
// unified order. Runs on threads of its own; every accessor is safe from any thread.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "demo/src/MemberStore.h"

namespace base {
class Clock;
}
namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace demo {

class HttpServer;
class PortalFixtures;
class PageRenderer;
class WeChatPayDesk;
class PayRoutes;

class DemoBackend {
 public:
  struct Options {
    std::string host = "127.0.0.1";  // the only host it serves on
    int port = 0;                    // 0: a free port chosen by the system
    int templateOverride = 0;        // 1..7: serve that template's portal whatever the appid
    std::filesystem::path dataDir;   // member database folder; empty: in memory
    std::filesystem::path fixturesDir;  // empty: the source tree's demo/fixtures
    std::filesystem::path pagesDir;     // empty: the source tree's demo/pages
    std::string keycodeKey;          // empty: "keycodeKey" of the build configuration
    std::shared_ptr<base::Clock> clock;  // time of the reset grants; null: steady clock
    int hashIterations = 20000;      // PBKDF2 rounds for passwords and answers
    // Generated portals: for each N, the portal "7N" (7 followed by N) with N modules.
    std::vector<int> syntheticModules;
  };

  struct RecordedRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string> query;
    std::map<std::string, std::string> form;  // POST form fields; empty for GET
  };
  struct PayCallback {
    std::string target;                        // path and query as requested
    std::map<std::string, std::string> query;  // decoded query
  };
  struct UnifiedOrder {
    std::map<std::string, std::string> fields;
    std::string prepayId;  // empty when refused
  };

  // How long a correct security answer allows one password reset.
  static constexpr double kResetGrantSeconds = 600;

  DemoBackend();
  explicit DemoBackend(Options options);
  ~DemoBackend();
  DemoBackend(const DemoBackend&) = delete;
  DemoBackend& operator=(const DemoBackend&) = delete;

  // Binds and starts serving; returns the port. Throws std::runtime_error when it cannot
  // bind, std::invalid_argument for a host other than 127.0.0.1.
  int start();
  void stop();
  bool running() const;
  int port() const { return port_; }
  std::string rootURL() const;  // "http://127.0.0.1:PORT/"

  void setTemplateOverride(int templateNumber);  // 0 turns it off; 1..7
  int templateOverride() const;

  std::vector<RecordedRequest> requests() const;
  void clearRequests();
  std::vector<PayCallback> payCallbacks() const;
  std::vector<MemberStore::DeviceToken> deviceTokens() const;
  std::vector<UnifiedOrder> unifiedOrders() const;
  std::vector<std::string> portalIds() const;
  // The application id of the generated portal of `modules` modules.
  static std::string syntheticAppid(int modules);

  // The key code that a client of the portal `appid` sends; empty when that portal is
  // unknown or the cipher is unavailable.
  std::string keycodeFor(const std::string& appid) const;
  // The public parameters a well-formed client request carries for `appid`.
  std::map<std::string, std::string> publicParameters(const std::string& appid) const;

  MemberStore& members() { return *members_; }

 private:
  void handle(const httplib::Request& req, httplib::Response& res);
  void handleBackendGet(const std::map<std::string, std::string>& query, httplib::Response& res);
  void handleBackendPost(const std::map<std::string, std::string>& query,
                         const std::map<std::string, std::string>& form, httplib::Response& res);
  std::string memberRoute(const std::string& action, const std::map<std::string, std::string>& form);
  std::string checkFrame(const std::map<std::string, std::string>& query,
                         const std::map<std::string, std::string>& form) const;
  double now() const;

  Options options_;
  std::string keycodeKey_;
  std::unique_ptr<PortalFixtures> fixtures_;
  std::unique_ptr<PageRenderer> pages_;
  std::unique_ptr<WeChatPayDesk> payDesk_;
  std::unique_ptr<PayRoutes> payRoutes_;
  std::unique_ptr<MemberStore> members_;
  std::unique_ptr<HttpServer> server_;
  int port_ = 0;

  mutable std::mutex mutex_;
  int templateOverride_ = 0;
  std::vector<RecordedRequest> requests_;
  std::vector<PayCallback> payCallbacks_;
  std::vector<UnifiedOrder> unifiedOrders_;
  std::map<std::string, double> resetGrants_;  // user name → expiry (seconds on the clock)
};

}  // namespace demo
