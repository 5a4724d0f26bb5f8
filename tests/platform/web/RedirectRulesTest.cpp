// The backend client's transfers and the web view follow redirects by one set of rules: each
// case of one table goes through both and must end the same way.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/HttpClient.h"
#include "platform/net/RedirectFollower.h"
#include "platform/web/WebView.h"
#include "support/RawHttpServer.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

namespace {

using web::WebView;

// How a load ended, as a line: "page <url> <status> <text>" or "error <code>[ <message>]".
struct Outcome : web::WebViewDelegate {
  std::string line;
  bool shouldStartLoadWithRequest(WebView&, const net::HttpRequest&, web::NavigationType, bool) override {
    return true;
  }
  void didStartLoad(WebView&) override {}
  void didFinishLoad(WebView& view) override {
    line = "page " + view.currentURL() + " " + std::to_string(view.statusCode()) + " " + view.html();
  }
  void didFailLoadWithError(WebView&, const net::Error& error) override { line = errorLine(error); }

  // A time-out's message names the time the failing step had left, which differs with where
  // the time ran out; every other error is compared in full.
  static std::string errorLine(const net::Error& error) {
    std::string text = "error " + std::to_string(error.code);
    if (!error.isTimeout()) text += " " + error.message;
    return text;
  }
};

struct Case {
  std::string name;
  net::HttpRequest request;
  std::string expected;  // the outcome line
};

class RedirectRulesTest : public testsupport::PortalTest {
 protected:
  std::string throughTheClient(const net::HttpRequest& request) {
    std::shared_ptr<net::HttpOperation> done;
    net::HttpClient::send(request, [&](const std::shared_ptr<net::HttpOperation>& op) { done = op; });
    EXPECT_TRUE(runUntil([&] { return done != nullptr; }));
    if (!done) return "none";
    if (done->error()) return Outcome::errorLine(*done->error());
    const auto& response = *done->response();
    return "page " + response.url + " " + std::to_string(response.status) + " " + response.body;
  }

  std::string throughTheWebView(const net::HttpRequest& request) {
    auto view = std::make_shared<WebView>(ui::Rect{{0, 0}, {320, 480}});
    auto outcome = std::make_shared<Outcome>();
    view->setDelegate(outcome);
    view->setTimeout(request.timeout);
    view->loadRequest(request);
    EXPECT_TRUE(runUntil([&] { return !view->isLoading(); }));
    drain();
    return outcome->line;
  }

  static net::HttpRequest get(const std::string& url) {
    net::HttpRequest request = WebView::requestWithURL(url);
    request.timeout = base::Seconds(30);
    return request;
  }

  testsupport::TestHttpServer server;
  testsupport::TestHttpServer other;  // another port: another origin
};

TEST_F(RedirectRulesTest, TheClientAndTheWebViewEndEveryCaseAlike) {
  auto redirect = [](testsupport::TestHttpServer& on, const std::string& method, const std::string& path, int status,
                     const std::string& location, double delay = 0) {
    on.on(method, path, [=](const httplib::Request&, httplib::Response& res) {
      // A slow backend: the answer comes after `delay`.
      if (delay > 0) std::this_thread::sleep_for(std::chrono::duration<double>(delay));
      res.status = status;
      res.set_header("Location", location);
      res.set_content("moved", "text/html");
    });
  };
  server.reply("GET", "/end", 200, "text/html", "<title>End</title>");
  other.reply("GET", "/take", 200, "text/html", "<title>Taken</title>");
  other.reply("POST", "/take", 200, "text/html", "<title>Taken</title>");

  // As many hops as a load may follow, and one more.
  const int limit = net::RedirectFollower::kMaxHops;
  for (int i = 1; i <= limit; ++i)
    redirect(server, "GET", "/hop/" + std::to_string(i), 302, i == limit ? "/end" : "/hop/" + std::to_string(i + 1));
  redirect(server, "GET", "/loop", 302, "/loop");
  // Five hops of 0.4 s each under a time-out of 1 s: every hop is within it, the load is not.
  for (int i = 1; i <= 5; ++i)
    redirect(server, "GET", "/slow/" + std::to_string(i), 302, i == 5 ? "/end" : "/slow/" + std::to_string(i + 1), 0.4);
  redirect(server, "GET", "/space", 302, "/a b");
  server.reply("GET", "/a b", 200, "text/html", "<title>Space</title>");
  redirect(server, "GET", "/choices", 300, "/end");
  redirect(server, "POST", "/form", 303, other.url("/take"));
  redirect(server, "POST", "/form307", 307, other.url("/take"));
  redirect(server, "GET", "/away", 302, other.url("/take"));
  // A header line that looks like a status line is a header line: it does not start the count
  // of Locations anew.
  testsupport::RawHttpServer raw([&](const std::string&) {
    return "HTTP/1.1 302 Found\r\nLocation: " + server.url("/end") + "\r\nHTTP/1.1 302 Found: again\r\nLocation: " +
           other.url("/take") + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  });

  auto form = [&](const std::string& path) {
    net::HttpRequest request = get(server.url(path));
    request.method = "POST";
    request.body = "appid=1001&keycode=SECRET";
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    return request;
  };
  auto withCredentials = get(server.url("/away"));
  withCredentials.setHeader("Authorization", "Bearer TOKEN");
  auto slow = get(server.url("/slow/1"));
  slow.timeout = base::Seconds(1);

  const std::string otherOrigin = "http://127.0.0.1:" + std::to_string(other.port());
  const std::string ownOrigin = "http://127.0.0.1:" + std::to_string(server.port());
  const std::string timedOut = "error " + std::to_string(net::kErrorTimedOut);
  const std::vector<Case> cases = {
      {"the hop limit is reached", get(server.url("/hop/1")), "page " + server.url("/end") + " 200 <title>End</title>"},
      {"one hop more fails", get(server.url("/loop")),
       "error " + std::to_string(net::kErrorTooManyRedirects) + " too many redirects (more than 16)"},
      {"one time-out across all hops", slow, timedOut},
      {"a raw space in Location is encoded", get(server.url("/space")),
       "page " + server.url("/a%20b") + " 200 <title>Space</title>"},
      {"300 is followed", get(server.url("/choices")), "page " + server.url("/end") + " 200 <title>End</title>"},
      {"two Locations around an HTTP/ line", get(raw.url("/two")),
       "error " + std::to_string(net::kErrorRedirectRefused) + " refused a redirect with more than one Location"},
      {"a POST's 303 to another origin", form("/form"),
       "error " + std::to_string(net::kErrorRedirectRefused) + " refused a 303 redirect of a POST to another origin (" +
           otherOrigin + "): an answer from there would stand for the answer of " + ownOrigin +
           ", which the request was sent to"},
      {"a POST's 307 to another origin", form("/form307"),
       "error " + std::to_string(net::kErrorRedirectRefused) + " refused a 307 redirect of a POST to another origin (" +
           otherOrigin + "): it would send the request's body there"},
      {"a GET goes anywhere, its credentials stay home", withCredentials,
       "page " + other.url("/take") + " 200 <title>Taken</title>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.clearRequests();
    other.clearRequests();
    const std::string byClient = throughTheClient(c.request);
    const auto clientRequests = server.requests().size();
    server.clearRequests();
    const std::string byWebView = throughTheWebView(c.request);
    EXPECT_EQ(byClient, c.expected);
    EXPECT_EQ(byWebView, c.expected);
    if (c.expected == timedOut) {
      // Where the time runs out depends on the machine's pace: neither reaches the last hop.
      EXPECT_LT(clientRequests, 5u);
      EXPECT_LT(server.requests().size(), 5u);
    } else {
      EXPECT_EQ(server.requests().size(), clientRequests);
    }
    // Nothing of a refused or ambiguous redirect reaches the other origin, nor any credentials.
    if (c.expected.rfind("error", 0) == 0) {
      EXPECT_EQ(other.requestCount(), 0u);
    }
    for (const auto& r : other.requests()) {
      EXPECT_EQ(r.method, "GET");
      EXPECT_EQ(r.header("Authorization"), "");
    }
  }
  EXPECT_EQ(raw.paths(), (std::vector<std::string>{"/two", "/two"}));
}

}  // namespace
