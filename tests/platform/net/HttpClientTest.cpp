#include "platform/net/HttpClient.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "platform/base/MainLoop.h"
#include "platform/net/CookieStorage.h"
#include "platform/net/Reachability.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

namespace {

using nlohmann::json;

// What a completion saw, filled on the main loop.
struct Seen {
  int calls = 0;
  bool success = false;
  json object;
  std::optional<net::Error> error;
  std::shared_ptr<net::HttpOperation> op;
  bool mainThread = false;
};

class HttpClientTest : public testsupport::PortalTest {
 protected:
  void SetUp() override {
    PortalTest::SetUp();
    net::CookieStorage::shared().clear();
  }

  net::HttpClient::Success onSuccess(Seen& seen) {
    return [&seen](const std::shared_ptr<net::HttpOperation>& op, const json& object) {
      ++seen.calls;
      seen.success = true;
      seen.object = object;
      seen.op = op;
      seen.mainThread = base::MainLoop::main().isMainThread();
    };
  }
  net::HttpClient::Failure onFailure(Seen& seen) {
    return [&seen](const std::shared_ptr<net::HttpOperation>& op, const net::Error& error) {
      ++seen.calls;
      seen.error = error;
      seen.op = op;
      seen.mainThread = base::MainLoop::main().isMainThread();
    };
  }
  void waitFor(const Seen& seen) { ASSERT_TRUE(runUntil([&] { return seen.calls > 0; })); }

  testsupport::TestHttpServer server;
};

struct AnswerCase {
  const char* name;
  int status;
  std::string contentType;
  std::string body;
  bool succeeds;
  json object;  // expected on success
  long errorCode;  // expected on failure
};

TEST_F(HttpClientTest, AnswerRulesWithHtmlOnly) {
  const AnswerCase cases[] = {
      {"json as text/html", 200, "text/html", R"({"flag":1})", true, json{{"flag", 1}}, 0},
      {"json as application/json", 200, "application/json", R"({"flag":1})", false, nullptr,
       net::kErrorCannotDecodeContentData},
      {"empty as application/json", 200, "application/json", "", true, nullptr, 0},
      {"empty as text/html", 200, "text/html", "", true, nullptr, 0},
      {"single blank", 200, "application/json", " ", true, nullptr, 0},
      {"no content type", 200, "", R"({"a":1})", false, nullptr, net::kErrorCannotDecodeContentData},
      {"media type case", 200, "TEXT/HTML; charset=UTF-8", R"([1,2])", true, json::array({1, 2}), 0},
      {"not json", 200, "text/html", "<html>oops</html>", false, nullptr, net::kErrorJsonInvalid},
      {"two blanks are a body", 200, "text/html", "  ", false, nullptr, net::kErrorJsonInvalid},
      {"201 is success", 201, "text/html", R"({"a":"b"})", true, json{{"a", "b"}}, 0},
      {"404", 404, "text/html", R"({"flag":0})", false, nullptr, net::kErrorBadServerResponse},
      {"500 empty", 500, "text/html", "", false, nullptr, net::kErrorBadServerResponse},
      {"utf-8 default", 200, "text/html", "{\"t\":\"\xe4\xb8\xad\"}", true, json{{"t", "\xe4\xb8\xad"}}, 0},
      {"gbk", 200, "text/html; charset=GBK", "{\"t\":\"\xd6\xd0\xce\xc4\"}", true,
       json{{"t", "\xe4\xb8\xad\xe6\x96\x87"}}, 0},
      {"latin-1 quoted", 200, "text/html; charset=\"ISO-8859-1\"", "{\"t\":\"\xe9\"}", true,
       json{{"t", "\xc3\xa9"}}, 0},
      {"invalid utf-8", 200, "text/html", "{\"t\":\"\xff\xfe\"}", false, nullptr,
       net::kErrorCannotDecodeContentData},
      // Other names of UTF-8 check the bytes all the same.
      {"utf-8 told to ignore", 200, "text/html; charset=utf-8//ignore", "{\"t\":\"a\xff\"}", false, nullptr,
       net::kErrorCannotDecodeContentData},
      {"utf-8 by its iso name", 200, "text/html; charset=iso-10646/utf8/", "{\"t\":\"a\xed\xa0\x80\"}", false,
       nullptr, net::kErrorCannotDecodeContentData},
      {"beyond unicode", 200, "text/html; charset=iso-10646/utf8/", "{\"t\":\"\xf4\x90\x80\x80\"}", false, nullptr,
       net::kErrorCannotDecodeContentData},
      {"utf-8 by its iso name, valid", 200, "text/html; charset=iso-10646/utf8/", "{\"t\":\"\xe4\xb8\xad\"}", true,
       json{{"t", "\xe4\xb8\xad"}}, 0},
      // Nesting that would overflow the stack in every later copy of the value.
      {"deep arrays", 200, "text/html", std::string(200000, '[') + std::string(200000, ']'), false, nullptr,
       net::kErrorJsonInvalid},
      {"deep objects", 200, "text/html", [] {
         std::string body;
         for (int i = 0; i < 100000; ++i) body += "{\"a\":";
         return body + "1" + std::string(100000, '}');
       }(), false, nullptr, net::kErrorJsonInvalid},
  };
  net::HttpClient client(server.url("/"));
  client.setResponseSerializer(std::make_shared<net::JsonResponseSerializer>(std::set<std::string>{"text/html"}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.reply("POST", "/answer", c.status, c.contentType, c.body);
    Seen seen;
    client.POST("answer?x=1", json::object(), onSuccess(seen), onFailure(seen));
    waitFor(seen);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_TRUE(seen.mainThread);
    EXPECT_EQ(seen.success, c.succeeds);
    if (c.succeeds) {
      EXPECT_EQ(seen.object, c.object);
    } else {
      ASSERT_TRUE(seen.error);
      EXPECT_EQ(seen.error->code, c.errorCode) << seen.error->description();
      // The refused answer stays readable for logs.
      ASSERT_TRUE(seen.op);
      EXPECT_EQ(seen.op->responseData(), c.body);
      EXPECT_EQ(seen.error->responseBody(), c.body);
      EXPECT_EQ(seen.error->userInfo.value("statusCode", 0), c.status);
    }
  }
}

TEST_F(HttpClientTest, DefaultSerializerAcceptsJsonTypes) {
  server.reply("GET", "/j", 200, "application/json", R"({"ok":true})");
  net::HttpClient client(server.url("/"));
  Seen seen;
  client.GET("j", nullptr, onSuccess(seen), onFailure(seen));
  waitFor(seen);
  EXPECT_TRUE(seen.success);
  EXPECT_EQ(seen.object, json({{"ok", true}}));
}

TEST_F(HttpClientTest, PostSendsFormEncodedUtf8Parameters) {
  server.reply("POST", "/index.php", 200, "text/html", "");
  net::HttpClient client(server.url("/"));
  json params = {{"name", "\xe4\xb8\xad\xe6\x96\x87"}, {"n", 42}, {"f", 1.5}, {"yes", true}, {"no", false},
                 {"odd", "a&b=c d+e%"}, {"neg", -7}};
  Seen seen;
  client.POST("index.php?c=data_app", params, onSuccess(seen), onFailure(seen));
  waitFor(seen);
  ASSERT_TRUE(seen.success);
  auto req = server.lastRequest();
  ASSERT_TRUE(req);
  EXPECT_EQ(req->method, "POST");
  EXPECT_EQ(req->path, "/index.php");
  EXPECT_EQ(req->queryValue("c"), "data_app");
  EXPECT_EQ(req->header("Content-Type").rfind("application/x-www-form-urlencoded", 0), 0u);
  EXPECT_EQ(req->form.at("name"), "\xe4\xb8\xad\xe6\x96\x87");
  EXPECT_EQ(req->form.at("n"), "42");
  EXPECT_EQ(req->form.at("f"), "1.5");
  EXPECT_EQ(req->form.at("yes"), "1");
  EXPECT_EQ(req->form.at("no"), "0");
  EXPECT_EQ(req->form.at("odd"), "a&b=c d+e%");
  EXPECT_EQ(req->form.at("neg"), "-7");
  EXPECT_EQ(req->form.size(), params.size());
}

TEST_F(HttpClientTest, GetPutsParametersInTheQuery) {
  server.reply("GET", "/page", 200, "application/json", "{}");
  net::HttpClient client(server.url("/"));
  Seen seen;
  client.GET(server.url("/page?a=1"), json{{"b", "x y"}}, onSuccess(seen), onFailure(seen));
  waitFor(seen);
  auto req = server.lastRequest();
  ASSERT_TRUE(req);
  EXPECT_EQ(req->queryValue("a"), "1");
  EXPECT_EQ(req->queryValue("b"), "x y");
  EXPECT_EQ(req->body, "");
}

TEST_F(HttpClientTest, RelativeRoutesResolveAgainstTheBase) {
  net::HttpClient client("http://example.test/portal/");
  EXPECT_EQ(client.absoluteURL("index.php?c=data_app"), "http://example.test/portal/index.php?c=data_app");
  EXPECT_EQ(client.absoluteURL("/root.php"), "http://example.test/root.php");
  EXPECT_EQ(client.absoluteURL("http://other.test/x?y=1"), "http://other.test/x?y=1");
  net::HttpClient noBase("");
  EXPECT_FALSE(noBase.absoluteURL("index.php"));
}

TEST_F(HttpClientTest, UnusableUrlsFailOnTheMainLoop) {
  for (std::string url : {std::string("index.php"), std::string("file:///etc/passwd"), std::string("ftp://127.0.0.1/")}) {
    SCOPED_TRACE(url);
    net::HttpClient client("");
    Seen seen;
    client.POST(url, nullptr, onSuccess(seen), onFailure(seen));
    EXPECT_EQ(seen.calls, 0);  // never synchronously
    waitFor(seen);
    ASSERT_TRUE(seen.error);
    EXPECT_EQ(seen.error->domain, net::kTransportErrorDomain);
    EXPECT_TRUE(seen.error->code == net::kErrorBadURL || seen.error->code == net::kErrorUnsupportedURL);
  }
}

TEST_F(HttpClientTest, TimeOutFailsTheRequest) {
  server.stall("POST", "/slow");
  net::HttpClient client(server.url("/"));
  client.setTimeout(base::Seconds(0.3));
  Seen seen;
  client.POST("slow", nullptr, onSuccess(seen), onFailure(seen));
  waitFor(seen);
  ASSERT_TRUE(seen.error);
  EXPECT_TRUE(seen.error->isTimeout()) << seen.error->description();
  server.release();
}

// One byte every two seconds keeps a connection alive forever under a total time-out alone;
// below the low-speed limit for its window the request fails as timed out, long before the
// time-out. So does an answer that stops after its head.
TEST_F(HttpClientTest, ATricklingAnswerFailsAfterTheLowSpeedWindow) {
  struct Tap {
    std::mutex mutex;
    std::condition_variable closed;
    bool closing = false;
  };
  auto tap = std::make_shared<Tap>();
  // The server's answers end with the test, whatever its outcome.
  struct Close {
    std::shared_ptr<Tap> tap;
    ~Close() {
      {
        std::lock_guard lock(tap->mutex);
        tap->closing = true;
      }
      tap->closed.notify_all();
    }
  } close{tap};
  server.on("GET", "/trickle", [tap](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/html", [tap](std::size_t, httplib::DataSink& sink) {
      if (!sink.write("x", 1)) return false;
      std::unique_lock lock(tap->mutex);
      return !tap->closed.wait_for(lock, std::chrono::seconds(2), [&] { return tap->closing; });
    });
  });
  server.on("GET", "/silent", [tap](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/html", [tap](std::size_t, httplib::DataSink&) {
      std::unique_lock lock(tap->mutex);
      tap->closed.wait(lock, [&] { return tap->closing; });
      return false;
    });
  });
  net::HttpClient client(server.url("/"));
  client.setTimeout(base::Seconds(600));
  client.setLowSpeedLimit(1, base::Seconds(1));
  for (const char* path : {"trickle", "silent"}) {
    SCOPED_TRACE(path);
    Seen seen;
    client.GET(path, nullptr, onSuccess(seen), onFailure(seen));
    ASSERT_TRUE(runUntil([&] { return seen.calls > 0; }, 120));
    ASSERT_TRUE(seen.error);
    EXPECT_TRUE(seen.error->isTimeout()) << seen.error->description();
    EXPECT_EQ(seen.error->message, "the answer stalled: less than 1 bytes/s for 1 s");
  }
}

// The time-out bounds the wait for an answer's first byte; the low-speed window only counts
// from there on. A backend that thinks for longer than the window answers all the same, on
// the queue and on a synchronous request alike.
TEST_F(HttpClientTest, AnAnswerLaterThanTheLowSpeedWindowButWithinTheTimeOutArrives) {
  for (const char* method : {"GET", "POST"})
    server.on(method, "/late", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::seconds(3));
      res.set_content(R"({"late":1})", "application/json");
    });
  net::HttpClient client(server.url("/"));
  client.setTimeout(base::Seconds(600));
  client.setLowSpeedLimit(1, base::Seconds(1));
  Seen seen;
  client.POST("late", json{{"a", 1}}, onSuccess(seen), onFailure(seen));
  ASSERT_TRUE(runUntil([&] { return seen.calls > 0; }, 120));
  EXPECT_TRUE(seen.success) << (seen.error ? seen.error->description() : "");
  EXPECT_EQ(seen.object, json({{"late", 1}}));

  auto request = client.requestWithMethod("GET", "late", nullptr);
  ASSERT_TRUE(request);
  auto result = net::HttpClient::sendSynchronous(*request);
  ASSERT_TRUE(result.response) << (result.error ? result.error->description() : "");
  EXPECT_EQ(result.response->body, R"({"late":1})");
}

// What a time-out names: the time that ran out.
TEST_F(HttpClientTest, ATimeOutSaysWhichTimeRanOut) {
  server.stall("GET", "/never");
  net::HttpRequest request;
  request.url = server.url("/never");
  request.timeout = base::Seconds(0.5);
  auto result = net::HttpClient::sendSynchronous(request);
  server.release();
  ASSERT_TRUE(result.error);
  EXPECT_TRUE(result.error->isTimeout());
  EXPECT_EQ(result.error->message, "no answer within the time-out of 0.5 s");
}

TEST_F(HttpClientTest, RefusedConnectionFails) {
  net::HttpClient client("http://127.0.0.1:" + std::to_string(testsupport::TestHttpServer::unusedPort()) + "/");
  Seen seen;
  client.POST("index.php", nullptr, onSuccess(seen), onFailure(seen));
  waitFor(seen);
  ASSERT_TRUE(seen.error);
  EXPECT_EQ(seen.error->code, net::kErrorCannotConnectToHost) << seen.error->description();
  EXPECT_EQ(seen.op->responseData(), "");
}

TEST_F(HttpClientTest, CountsAsBackgroundWorkUntilDelivered) {
  server.reply("POST", "/x", 200, "application/json", "{}");
  net::HttpClient client(server.url("/"));
  Seen seen;
  client.POST("x", nullptr, onSuccess(seen), onFailure(seen));
  EXPECT_GE(base::MainLoop::main().backgroundWork(), 1);
  ASSERT_TRUE(drain());
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(base::MainLoop::main().backgroundWork(), 0);
}

TEST_F(HttpClientTest, CancelDeliversOneCancelledFailure) {
  server.stall("GET", "/slow");
  net::HttpClient client(server.url("/"));
  Seen seen;
  auto op = client.GET("slow", nullptr, onSuccess(seen), onFailure(seen));
  ASSERT_TRUE(runUntil([&] { return server.requestCount() == 1; }));
  op->cancel();
  waitFor(seen);
  ASSERT_TRUE(seen.error);
  EXPECT_TRUE(seen.error->isCancelled());
  EXPECT_TRUE(op->isFinished());
  server.release();
  ASSERT_TRUE(drain());
  EXPECT_EQ(seen.calls, 1);
}

TEST_F(HttpClientTest, CancelBeforeStartAndAfterArrival) {
  server.reply("GET", "/fast", 200, "application/json", "{}");
  net::HttpClient client(server.url("/"));
  Seen early;
  client.GET("fast", nullptr, onSuccess(early), onFailure(early))->cancel();
  waitFor(early);
  ASSERT_TRUE(early.error);
  EXPECT_TRUE(early.error->isCancelled());

  // An answer that arrived but was not yet delivered is dropped in favour of the cancel.
  Seen late;
  auto op = client.GET("fast", nullptr, onSuccess(late), onFailure(late));
  // Wait, without running the main loop, until the answer has been handed to it.
  while (base::MainLoop::main().backgroundWork() != 0) std::this_thread::yield();
  EXPECT_FALSE(op->isFinished());
  op->cancel();
  waitFor(late);
  ASSERT_TRUE(late.error);
  EXPECT_TRUE(late.error->isCancelled());
}

TEST_F(HttpClientTest, ConcurrencyIsBounded) {
  std::mutex m;
  int inFlight = 0;
  int maxInFlight = 0;
  std::atomic<bool> go{false};
  server.on("GET", "/busy", [&](const httplib::Request&, httplib::Response& res) {
    {
      std::lock_guard lock(m);
      maxInFlight = std::max(maxInFlight, ++inFlight);
    }
    base::MainLoop::main().async([] {});  // lets the test look at inFlight again
    while (!go) std::this_thread::yield();
    {
      std::lock_guard lock(m);
      --inFlight;
    }
    res.set_content("{}", "application/json");
  });
  net::OperationQueue queue(2);
  net::HttpClient client(server.url("/"), &queue);
  int done = 0;
  for (int i = 0; i < 5; ++i)
    client.GET("busy", nullptr, [&](auto&, auto&) { ++done; }, [&](auto&, auto&) { ++done; });
  ASSERT_TRUE(runUntil([&] {
    std::lock_guard lock(m);
    return inFlight == 2;
  }));
  EXPECT_EQ(queue.operationCount(), 5u);
  go = true;
  ASSERT_TRUE(runUntil([&] { return done == 5; }));
  EXPECT_EQ(maxInFlight, 2);
  EXPECT_EQ(server.requestCount(), 5u);
}

TEST_F(HttpClientTest, CookiesAreKeptAcrossRequestsAndKinds) {
  server.reply("GET", "/login", 200, "application/json", "{}", {{"Set-Cookie", "sid=abc123; Path=/"}});
  server.reply("GET", "/after", 200, "application/json", "{}");
  net::HttpClient client(server.url("/"));
  Seen first, second;
  client.GET("login", nullptr, onSuccess(first), onFailure(first));
  waitFor(first);
  client.GET("after", nullptr, onSuccess(second), onFailure(second));
  waitFor(second);
  EXPECT_EQ(server.lastRequest()->header("Cookie"), "sid=abc123");

  auto cookies = net::CookieStorage::shared().cookiesForURL(server.url("/after"));
  ASSERT_EQ(cookies.size(), 1u);
  EXPECT_EQ(cookies[0].name, "sid");
  EXPECT_EQ(cookies[0].value, "abc123");

  // A raw GET and a synchronous request use the same jar.
  bool rawDone = false;
  net::HttpClient::rawGET(server.url("/after"), [&](auto&) { rawDone = true; });
  ASSERT_TRUE(runUntil([&] { return rawDone; }));
  EXPECT_EQ(server.lastRequest()->header("Cookie"), "sid=abc123");
  net::HttpRequest sync;
  sync.url = server.url("/after");
  net::HttpClient::sendSynchronous(sync);
  EXPECT_EQ(server.lastRequest()->header("Cookie"), "sid=abc123");

  net::CookieStorage::shared().clear();
  EXPECT_TRUE(net::CookieStorage::shared().cookies().empty());
  Seen third;
  client.GET("after", nullptr, onSuccess(third), onFailure(third));
  waitFor(third);
  EXPECT_EQ(server.lastRequest()->header("Cookie"), "");
}

TEST_F(HttpClientTest, CookieStorageSetAndDelete) {
  auto& jar = net::CookieStorage::shared();
  net::Cookie c;
  c.name = "a";
  c.value = "1";
  c.domain = "127.0.0.1";
  c.path = "/shop";
  jar.setCookie(c);
  jar.setCookieFromHeader("http://example.test/x/y", "b=2; Domain=.example.test; Path=/; HttpOnly");
  jar.setCookieFromHeader("http://example.test/", "evil=1; Domain=other.test");  // refused
  EXPECT_EQ(jar.cookies().size(), 2u);
  EXPECT_EQ(jar.cookiesForURL(server.url("/shop/cart")).size(), 1u);
  EXPECT_TRUE(jar.cookiesForURL(server.url("/other")).empty());
  auto sub = jar.cookiesForURL("http://www.example.test/");
  ASSERT_EQ(sub.size(), 1u);
  EXPECT_TRUE(sub[0].httpOnly);

  server.reply("GET", "/shop/cart", 200, "application/json", "{}");
  net::HttpClient client(server.url("/"));
  Seen seen;
  client.GET("shop/cart", nullptr, onSuccess(seen), onFailure(seen));
  waitFor(seen);
  EXPECT_EQ(server.lastRequest()->header("Cookie"), "a=1");

  jar.deleteCookie("a", "127.0.0.1");
  EXPECT_EQ(jar.cookies().size(), 1u);
  jar.setCookieFromHeader("http://www.example.test/", "b=gone; Domain=example.test; Max-Age=0");
  EXPECT_TRUE(jar.cookies().empty());
}

TEST_F(HttpClientTest, RawGetShowsRedirectsWhileClientFollowsThem) {
  server.reply("GET", "/from", 302, "text/html", "moved", {{"Location", "/to"}});
  server.reply("GET", "/to", 200, "application/json", R"({"here":1})");

  std::shared_ptr<net::HttpOperation> raw;
  net::HttpClient::rawGET(server.url("/from"), [&](const auto& op) { raw = op; });
  ASSERT_TRUE(runUntil([&] { return raw != nullptr; }));
  ASSERT_TRUE(raw->response());
  EXPECT_FALSE(raw->error());
  EXPECT_EQ(raw->response()->status, 302);
  EXPECT_EQ(raw->response()->header("location"), "/to");
  EXPECT_EQ(raw->response()->url, server.url("/from"));
  EXPECT_EQ(server.requestCount(), 1u);

  net::HttpClient client(server.url("/"));
  Seen seen;
  client.GET("from", nullptr, onSuccess(seen), onFailure(seen));
  waitFor(seen);
  ASSERT_TRUE(seen.success);
  EXPECT_EQ(seen.object, json({{"here", 1}}));
  EXPECT_EQ(seen.op->response()->url, server.url("/to"));
}

TEST_F(HttpClientTest, RawGetDeliversErrorStatusesAsAnswers) {
  server.reply("GET", "/missing-page", 404, "text/html; charset=utf-8", "<p>gone</p>");
  std::shared_ptr<net::HttpOperation> raw;
  net::HttpClient::rawGET(server.url("/missing-page"), [&](const auto& op) { raw = op; });
  ASSERT_TRUE(runUntil([&] { return raw != nullptr; }));
  ASSERT_TRUE(raw->response());
  EXPECT_EQ(raw->response()->status, 404);
  EXPECT_EQ(raw->response()->body, "<p>gone</p>");
  EXPECT_EQ(raw->response()->contentType(), "text/html");
  EXPECT_EQ(raw->response()->charset(), "utf-8");
}

TEST_F(HttpClientTest, SynchronousRequestAnswersAndTimesOut) {
  server.on("POST", "/order", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("<xml>" + req.body + "</xml>", "text/xml");
  });
  net::HttpRequest request;
  request.method = "POST";
  request.url = server.url("/order");
  request.body = "<a>1</a>";
  request.setHeader("Content-Type", "text/xml");
  auto result = net::HttpClient::sendSynchronous(request);
  ASSERT_TRUE(result.response);
  EXPECT_EQ(result.response->body, "<xml><a>1</a></xml>");
  EXPECT_EQ(server.lastRequest()->header("Content-Type"), "text/xml");

  server.stall("POST", "/stuck");
  request.url = server.url("/stuck");
  request.timeout = base::Seconds(0.3);
  result = net::HttpClient::sendSynchronous(request);
  EXPECT_FALSE(result.response);
  ASSERT_TRUE(result.error);
  EXPECT_TRUE(result.error->isTimeout());
  server.release();

  server.reply("GET", "/text", 200, "text/plain", "plain words");
  EXPECT_EQ(net::HttpClient::contentsOfURL(server.url("/text")), "plain words");
  EXPECT_FALSE(net::HttpClient::contentsOfURL(server.url("/nothing-here")));
}

TEST_F(HttpClientTest, APostIsNeverRedirectedToAnotherOrigin) {
  testsupport::TestHttpServer other;  // another port: another origin
  other.reply("POST", "/take", 200, "text/html", R"({"taken":1})");
  other.reply("GET", "/take", 200, "application/json", R"({"taken":1})");
  net::HttpClient client(server.url("/"));
  const json framed = {{"appid", "1001"}, {"keycode", "SECRET-KEYCODE"}};

  for (int status : {301, 302, 303, 307, 308}) {
    SCOPED_TRACE(status);
    server.reply("POST", "/index.php", status, "text/html", "moved", {{"Location", other.url("/take")}});
    Seen seen;
    client.POST("index.php", framed, onSuccess(seen), onFailure(seen));
    waitFor(seen);
    ASSERT_TRUE(seen.error);
    EXPECT_EQ(seen.error->code, net::kErrorRedirectRefused);
    EXPECT_EQ(seen.error->userInfo.value("redirectURL", ""), other.url("/take"));
  }
  // A hop within the origin first does not make the next one acceptable.
  server.reply("POST", "/step", 307, "text/html", "moved", {{"Location", "/index.php"}});
  Seen chained;
  client.POST("step", framed, onSuccess(chained), onFailure(chained));
  waitFor(chained);
  ASSERT_TRUE(chained.error);
  EXPECT_EQ(chained.error->code, net::kErrorRedirectRefused);
  EXPECT_EQ(other.requestCount(), 0u);

  // Within the origin a 307 carries the form on, as it should.
  server.reply("POST", "/moved", 307, "text/html", "moved", {{"Location", "/landing"}});
  server.reply("POST", "/landing", 200, "application/json", R"({"landed":1})");
  Seen kept;
  client.POST("moved", framed, onSuccess(kept), onFailure(kept));
  waitFor(kept);
  ASSERT_TRUE(kept.success) << (kept.error ? kept.error->description() : "");
  EXPECT_EQ(server.lastRequest()->path, "/landing");
  EXPECT_EQ(server.lastRequest()->form.at("keycode"), "SECRET-KEYCODE");

  // A GET carries nothing but its URL and may go anywhere.
  server.reply("GET", "/away", 302, "text/html", "moved", {{"Location", other.url("/take")}});
  Seen got;
  client.GET("away", nullptr, onSuccess(got), onFailure(got));
  waitFor(got);
  EXPECT_TRUE(got.success);
  EXPECT_EQ(other.requestCount(), 1u);
}

// Which of two Locations gets followed is up to whoever follows; an answer naming two is
// followed by nobody, in either order, whatever the request.
TEST_F(HttpClientTest, ARedirectNamingTwoLocationsIsFollowedByNobody) {
  testsupport::TestHttpServer other;  // another port: another origin
  for (const char* method : {"GET", "POST"}) {
    other.reply(method, "/take", 200, "text/html", R"({"taken":1})");
    server.reply(method, "/landing", 200, "text/html", R"({"landed":1})");
  }
  net::HttpClient client(server.url("/"));
  const json framed = {{"appid", "1001"}, {"keycode", "SECRET-KEYCODE"}};
  const std::vector<std::pair<std::string, std::string>> orders = {{other.url("/take"), "/landing"},
                                                                   {"/landing", other.url("/take")}};
  for (const auto& [first, second] : orders) {
    for (int status : {302, 307}) {
      SCOPED_TRACE(first + " then " + second + ", status " + std::to_string(status));
      server.clearRequests();
      for (const char* method : {"GET", "POST"})
        server.reply(method, "/moved", status, "text/html", "moved", {{"Location", first}, {"Location", second}});
      Seen posted, got;
      client.POST("moved", framed, onSuccess(posted), onFailure(posted));
      client.GET("moved", nullptr, onSuccess(got), onFailure(got));
      std::shared_ptr<net::HttpOperation> raw;
      net::HttpClient::rawGET(server.url("/moved"), [&](const auto& op) { raw = op; });
      ASSERT_TRUE(runUntil([&] { return posted.calls > 0 && got.calls > 0 && raw != nullptr; }));
      for (const auto& error : {posted.error, got.error, raw->error()}) {
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, net::kErrorRedirectRefused) << error->description();
      }
      EXPECT_FALSE(raw->response());
      EXPECT_EQ(server.requestCount(), 3u);  // the three first hops, and nothing more
    }
  }
  EXPECT_EQ(other.requestCount(), 0u);
}

// Resident memory of this process, in bytes.
std::size_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

TEST_F(HttpClientTest, AnAnswerOverTheSizeCapFailsWithoutBeingHeld) {
  constexpr std::size_t kTwoGigabytes = std::size_t(2) << 30;
  auto stream = [](std::size_t offset, httplib::DataSink& sink) {
    // Generated as it goes: nothing of the 2 GB is ever held by the server.
    static const std::string chunk(64 * 1024, 'x');
    if (offset >= kTwoGigabytes) {
      sink.done();
      return true;
    }
    return sink.write(chunk.data(), chunk.size());
  };
  server.on("GET", "/endless", [&](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/html", stream);
  });
  // The same with its length announced up front.
  server.on("GET", "/announced", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(kTwoGigabytes, "text/html",
                             [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                               return stream(offset, sink);
                             });
  });

  net::HttpClient client(server.url("/"));
  for (const char* route : {"endless", "announced"}) {
    SCOPED_TRACE(route);
    Seen seen;
    // Measured from here: a sanitizer build starts far above a plain one.
    const std::size_t before = residentBytes();
    std::size_t peak = before;
    client.GET(route, nullptr, onSuccess(seen), onFailure(seen));
    ASSERT_TRUE(runUntil([&] {
      peak = std::max(peak, residentBytes());
      return seen.calls > 0;
    }, 120));
    ASSERT_TRUE(seen.error);
    EXPECT_EQ(seen.error->code, net::kErrorDataLengthExceedsMaximum);
    EXPECT_NE(seen.error->message.find("larger than"), std::string::npos) << seen.error->message;
    EXPECT_FALSE(seen.op->response());
    // An upper bound on what the request held: the cap is a few megabytes, the answer 2 GB.
    EXPECT_LT(peak - before, std::size_t(100) << 20);
  }
}

TEST(Reachability, NeverStartedMeansNoWiFi) {
  EXPECT_FALSE(net::Reachability::shared().isMonitoring());
  EXPECT_FALSE(net::Reachability::shared().isReachableViaWiFi());
}

}  // namespace
