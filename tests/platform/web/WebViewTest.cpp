/*
 * Drives WebView against a local test HTTP server and records every delegate callback as one text
 * line, so a test can compare the exact order of asks, starts, finishes and failures. A load
 * begins with loadRequest and is brought to its end by running the main loop until isLoading turns
 * false, then draining queued work. Delegate questions and reports come from that loop, not from
 * inside loadRequest. The fixture clears the shared cookie store and saves the process-wide script
 * limits and body-size cap, which several tests change, and TearDown puts them back. The tests
 * cover scripts, redirects, refusals, size and time limits, cancellation, history, links, charsets
 * and releasing the view or the delegate mid-load.
 */
#include "platform/web/WebView.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/base/MainLoop.h"
#include "platform/net/CookieStorage.h"
#include "platform/ui/Application.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

namespace {

using web::NavigationType;
using web::WebView;

// Records every question and report as a line; answers by a policy the test sets.
class RecordingDelegate : public web::WebViewDelegate {
 public:
  // One line per callback: "ask <url> <type> main|frame", "start", "finish <url>" or "fail
  // <code>", each report followed by whether the view said it was loading at that moment.
  std::vector<std::string> events;
  // Full copies of every request the delegate was asked about, headers included.
  std::vector<net::HttpRequest> asked;
  // Every error reported, in order; tests clear it between loads when they check its size.
  std::vector<net::Error> errors;
  // When unset, every request is allowed; tests set it to refuse, to record redirectSource or to
  // start another load from inside the question.
  std::function<bool(WebView&, const net::HttpRequest&, NavigationType, bool)> policy;
  // Called after the start line is recorded.
  std::function<void(WebView&)> onStart;
  // Called after the finish line is recorded; tests use it to evaluate script or to release the
  // view from inside the report.
  std::function<void(WebView&)> onFinish;

  bool shouldStartLoadWithRequest(WebView& view, const net::HttpRequest& request,
                                  NavigationType type, bool mainFrame) override {
    // The request is stored and the line is recorded before the policy runs, so even a policy that
    // reenters the view leaves this question on record.
    asked.push_back(request);
    events.push_back("ask " + request.url + " " + web::navigationTypeName(type) +
                     (mainFrame ? " main" : " frame"));
    // Without a policy the answer is yes.
    return policy ? policy(view, request, type, mainFrame) : true;
  }
  void didStartLoad(WebView& view) override {
    // Tests expect "start loading": the view must already count as loading when it tells of the
    // start.
    events.push_back(std::string("start") + (view.isLoading() ? " loading" : " idle"));
    if (onStart) onStart(view);
  }
  void didFinishLoad(WebView& view) override {
    // Tests expect "idle" here and in the fail line: the view turns its loading state off before
    // it reports the end.
    events.push_back("finish " + view.currentURL() + (view.isLoading() ? " loading" : " idle"));
    if (onFinish) onFinish(view);
  }
  void didFailLoadWithError(WebView& view, const net::Error& error) override {
    errors.push_back(error);
    events.push_back("fail " + std::to_string(error.code) + (view.isLoading() ? " loading" : " idle"));
  }
  // Counts lines that begin with prefix; rfind(prefix, 0) == 0 is a starts-with test, so "fail
  // -999" counts only those failures and "fail" counts all.
  std::size_t count(const std::string& prefix) const {
    std::size_t n = 0;
    for (const auto& e : events) n += e.rfind(prefix, 0) == 0;
    return n;
  }
};

using Events = std::vector<std::string>;

class WebViewTest : public testsupport::PortalTest {
 protected:
  void SetUp() override {
    PortalTest::SetUp();
    // The cookie store is shared by every view; clearing it keeps a cookie from an earlier test
    // off this test's first request.
    net::CookieStorage::shared().clear();
    // defaultLimits and defaultMaxBodySize return references to process-wide settings that tests
    // assign; the saved copies let TearDown undo those changes.
    savedLimits_ = web::ScriptEngine::defaultLimits();
    savedBodyCap_ = net::HttpRequest::defaultMaxBodySize();
    // A fixed 320 by 480 frame; no test depends on its size.
    view = std::make_shared<WebView>(ui::Rect{{0, 0}, {320, 480}});
    delegate = std::make_shared<RecordingDelegate>();
    // The view is handed a shared_ptr; resetting the fixture's pointer (as one test does) takes
    // the delegate away, so the view is not given ownership of it.
    view->setDelegate(delegate);
  }
  void TearDown() override {
    // Restored before the view goes, so a change made by one test never reaches the next.
    web::ScriptEngine::defaultLimits() = savedLimits_;
    net::HttpRequest::defaultMaxBodySize() = savedBodyCap_;
    view.reset();
    PortalTest::TearDown();
  }

  void page(const std::string& path, const std::string& html, int status = 200,
            const std::string& type = "text/html; charset=utf-8") {
    // Serves html at path for GET with the given status and content type, UTF-8 HTML with status
    // 200 by default.
    server.reply("GET", path, status, type, html);
  }
  void redirect(const std::string& path, int status, const std::string& location,
                std::multimap<std::string, std::string> extra = {}) {
    // extra is taken by value so Location can be added without changing the caller's map; it also
    // carries headers such as Set-Cookie on the redirect itself.
    extra.emplace("Location", location);
    server.reply("GET", path, status, "text/html", "moved", extra);
  }
  // Loads a URL and runs the loop until the load is over (finished, failed or refused).
  void load(const std::string& url) {
    view->loadRequest(WebView::requestWithURL(url));
    // loadRequest turns loading on at once, even though the delegate is asked only later on the
    // main loop.
    EXPECT_TRUE(view->isLoading());
    settle();
  }
  void settle() {
    // ASSERT, so a load that never ends stops the test here instead of hanging; drain then
    // delivers any callbacks still queued after loading turned off.
    ASSERT_TRUE(runUntil([&] { return !view->isLoading(); }));
    drain();
  }

  testsupport::TestHttpServer server;
  std::shared_ptr<WebView> view;
  std::shared_ptr<RecordingDelegate> delegate;

 private:
  web::ScriptEngine::Limits savedLimits_;
  std::size_t savedBodyCap_ = 0;
};

// Has a title padded with spaces (read back as "Demo Shop"), a script defining getResult, a script
// with a syntax error, an external script that must never be fetched, and a body script that
// copies document.title and location.href into globals.
const char* kShopPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title> Demo  Shop </title>
<script type="text/javascript">
  function getResult() {
    return JSON.stringify({url: "http://127.0.0.1/item?id=7&n=\u4e2d", target: "blank"});
  }
</script>
<script>broken(</script>
<script src="/never.js"></script>
</head><body><a href="/other">other</a>
<script>var seenTitle = document.title; var seenHref = location.href;</script>
</body></html>)";

// A plain loadRequest is asked as navigation type Other for the main frame, followed by exactly
// one start and one finish.
TEST_F(WebViewTest, LoadsAPageRunsItsInlineScriptsThenReportsTheFinish) {
  page("/shop", kShopPage);
  std::string atFinish;
  // Evaluating at finish time shows that the inline scripts have run before the finish is told.
  delegate->onFinish = [&](WebView& v) { atFinish = v.stringByEvaluatingJavaScriptFromString("getResult()"); };

  EXPECT_FALSE(view->isLoading());
  view->loadRequest(WebView::requestWithURL(server.url("/shop")));
  // Asked on the main loop, not inside the caller's own work.
  EXPECT_TRUE(delegate->events.empty());
  settle();

  // Exactly three lines: no second ask, no extra start, and no failure for the broken script.
  EXPECT_EQ(delegate->events, (Events{"ask " + server.url("/shop") + " Other main", "start loading",
                                      "finish " + server.url("/shop") + " idle"}));
  const std::string json = "{\"url\":\"http://127.0.0.1/item?id=7&n=\xE4\xB8\xAD\",\"target\":\"blank\"}";
  EXPECT_EQ(atFinish, json);
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("getResult()"), json);
  EXPECT_EQ(view->title(), "Demo Shop");
  EXPECT_EQ(view->statusCode(), 200);
  EXPECT_EQ(view->currentURL(), server.url("/shop"));
  // request() is checked before it is dereferenced on the next line.
  ASSERT_TRUE(view->request());
  EXPECT_EQ(view->request()->url, server.url("/shop"));
  EXPECT_NE(view->html().find("<a href=\"/other\">"), std::string::npos);
  // A broken script does not stop the ones after it; the page's globals are set.
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("seenTitle + '|' + seenHref"),
            "Demo Shop|" + server.url("/shop"));
  // Script errors give empty text.
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("throw new Error('x')"), "");
  // A call to a function that does not exist also gives "" rather than an error text.
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("noSuch()"), "");
  // The external script was not fetched.
  for (const auto& r : server.requests()) EXPECT_NE(r.path, "/never.js");
}

// A fixed result is returned only for the exact script text it was set for; every evaluation is
// recorded, whether a fixed result or the engine answered it.
TEST_F(WebViewTest, FixedScriptResultsComeFirstAndScriptsAreRecorded) {
  page("/p", "<script>function f() { return 'engine'; }</script>");
  load(server.url("/p"));
  view->setFixedScriptResult("f()", "{\"url\":\"share\"}");
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("f()"), "{\"url\":\"share\"}");
  // "f() + 1" does not match "f()", so the engine runs it and the real f gives "engine1".
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("f() + 1"), "engine1");
  view->clearFixedScriptResults();
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("f()"), "engine");
  // The record keeps all three evaluations in order, including the first, which the fixed result
  // answered.
  EXPECT_EQ(view->evaluatedScripts(), (std::vector<std::string>{"f()", "f() + 1", "f()"}));

  // A view that never loaded evaluates against an empty document.
  auto blank = std::make_shared<WebView>();
  // A view that never loaded still has an engine; its location is about:blank.
  EXPECT_EQ(blank->stringByEvaluatingJavaScriptFromString("1 + 1"), "2");
  EXPECT_EQ(blank->stringByEvaluatingJavaScriptFromString("location.href"), "about:blank");
}

// Each page load builds a new engine, so globals from /a are gone once /b is shown.
TEST_F(WebViewTest, ANewPageGetsAFreshScriptEngine) {
  page("/a", "<script>var fromA = 1;</script>");
  page("/b", "<script>var fromB = 2;</script>");
  load(server.url("/a"));
  load(server.url("/b"));
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("typeof fromA"), "undefined");
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("fromB"), "2");
}

TEST_F(WebViewTest, ARunawayPageScriptIsStoppedAndThePageStillFinishes) {
  if (!web::ScriptEngine::runawayGuardAvailable()) GTEST_SKIP() << "engine built without its guard";
  // A time limit of 0 leaves the stop to the instruction limit of two million, which ends the
  // endless loop quickly.
  web::ScriptEngine::defaultLimits().timeLimit = base::Seconds(0);
  web::ScriptEngine::defaultLimits().instructionLimit = 2'000'000;
  page("/hostile", "<title>t</title><script>for (;;) {}</script><script>var after = 'ran';</script>");
  load(server.url("/hostile"));
  // The runaway script is stopped, the next script still runs, and the page finishes once.
  EXPECT_EQ(delegate->count("finish"), 1u);
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("after"), "ran");
  // A runaway evaluation gives "" and leaves the page's globals as they were.
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("while (true) {}"), "");
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("after"), "ran");

  // Runaway scripts do not add up without end: after a few, the page's rest is skipped.
  std::string many;
  // Six runaway scripts in a row: after a few the rest of the page is skipped, so the last script
  // never defines "after", yet the page still finishes.
  for (int i = 0; i < 6; ++i) many += "<script>while (1) {}</script>";
  page("/many", many + "<script>var after = 'ran';</script>");
  load(server.url("/many"));
  // Two, because the events were not cleared after the first load's finish.
  EXPECT_EQ(delegate->count("finish"), 2u);
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("typeof after"), "undefined");
}

TEST_F(WebViewTest, EveryRedirectHopIsAskedOfTheDelegate) {
  // Location forms: a path, an absolute URL, and "final?x=1", which resolves against /r3 to
  // /final?x=1.
  redirect("/r1", 302, "/r2");
  redirect("/r2", 301, server.url("/r3"));
  redirect("/r3", 303, "final?x=1");
  page("/final", "<title>Final</title>");
  load(server.url("/r1"));

  // Start is told once for the whole chain, each hop is asked as its own main-frame navigation,
  // and the finish names the last URL.
  EXPECT_EQ(delegate->events,
            (Events{"ask " + server.url("/r1") + " Other main", "start loading",
                    "ask " + server.url("/r2") + " Other main",
                    "ask " + server.url("/r3") + " Other main",
                    "ask " + server.url("/final?x=1") + " Other main",
                    "finish " + server.url("/final?x=1") + " idle"}));
  EXPECT_EQ(view->title(), "Final");
  EXPECT_EQ(view->currentURL(), server.url("/final?x=1"));
  EXPECT_EQ(view->request()->url, server.url("/final?x=1"));
  // A reload of the page gets the whole time-out again, not what its hops had left of it.
  EXPECT_EQ(view->request()->timeout, net::HttpRequest().timeout);
  // Three redirect answers and the final page, each fetched once.
  EXPECT_EQ(server.requestCount(), 4u);
}

TEST_F(WebViewTest, ARefusedRedirectEndsTheLoadAsAFailure) {
  page("/start", "<title>Start</title>");
  // /start becomes the page on display, so the test can check that a refused load leaves it there.
  load(server.url("/start"));
  redirect("/r1", 302, "/gate");
  page("/gate", "<title>Gate</title>");
  delegate->events.clear();
  std::vector<std::string> sources;
  delegate->policy = [&](WebView& v, const net::HttpRequest& r, NavigationType, bool) {
    // redirectSource is empty when the first request is asked and holds the redirecting URL while
    // a hop is asked.
    sources.push_back(v.redirectSource().value_or("none"));
    // Refuses any URL that contains /gate.
    return r.url.find("/gate") == std::string::npos;
  };
  load(server.url("/r1"));

  // The owner hears of the end, so that its loading state goes off.
  EXPECT_EQ(delegate->events, (Events{"ask " + server.url("/r1") + " Other main", "start loading",
                                      "ask " + server.url("/gate") + " Other main",
                                      "fail " + std::to_string(net::kErrorRedirectRefused) + " idle"}));
  // The hop is judged knowing the URL that answered with it.
  EXPECT_EQ(sources, (std::vector<std::string>{"none", server.url("/r1")}));
  // The source is cleared once the load has ended.
  EXPECT_FALSE(view->redirectSource());
  EXPECT_FALSE(view->isLoading());
  EXPECT_EQ(view->title(), "Start");  // the page on display stays
  // The refused hop is never requested.
  for (const auto& r : server.requests()) EXPECT_NE(r.path, "/gate");
}

// Both 307 and 308 keep the method and body, so following them to another origin would carry the
// form there; each must fail with the refused-redirect code.
TEST_F(WebViewTest, AFormIsNeverCarriedToAnotherOriginByARedirect) {
  testsupport::TestHttpServer other;  // another port: another origin
  other.reply("POST", "/take", 200, "text/html", "<title>Taken</title>");
  server.reply("POST", "/take", 200, "text/html", "<title>Kept</title>");
  net::HttpRequest form;
  form.method = "POST";
  form.body = "keycode=SECRET&appid=1";
  form.setHeader("Content-Type", "application/x-www-form-urlencoded");

  for (int status : {307, 308}) {
    SCOPED_TRACE(status);
    server.reply("POST", "/away", status, "text/html", "moved", {{"Location", other.url("/take")}});
    form.url = server.url("/away");
    // Cleared each round so the size check counts only this status's failure.
    delegate->errors.clear();
    view->loadRequest(form);
    settle();
    ASSERT_EQ(delegate->errors.size(), 1u);
    EXPECT_EQ(delegate->errors[0].code, net::kErrorRedirectRefused);
  }
  // The other origin received nothing at all.
  EXPECT_EQ(other.requestCount(), 0u);

  // Within its own origin the form goes on.
  server.reply("POST", "/here", 307, "text/html", "moved", {{"Location", "/take"}});
  form.url = server.url("/here");
  view->loadRequest(form);
  settle();
  // The same-origin 307 keeps the POST: the page served for POST /take is the one shown.
  EXPECT_EQ(view->title(), "Kept");
  ASSERT_TRUE(server.lastRequest());
  // The body reached the new path intact.
  EXPECT_EQ(server.lastRequest()->form.at("keycode"), "SECRET");
}

TEST_F(WebViewTest, APageLargerThanTheCapFailsWithTheSizeError) {
  // The cap is 64 * 1024 = 65536 bytes.
  net::HttpRequest::defaultMaxBodySize() = 64 * 1024;
  page("/big", "<title>Big</title>" + std::string(100 * 1024, 'x'));
  // 61440 filler bytes plus a 20-character title make 61460, under the cap; the big page's 102400
  // + 18 bytes are over it.
  page("/small", "<title>Small</title>" + std::string(60 * 1024, 'x'));
  load(server.url("/small"));
  EXPECT_EQ(view->title(), "Small");
  load(server.url("/big"));
  // One error, because the small page loaded without one.
  ASSERT_EQ(delegate->errors.size(), 1u);
  EXPECT_EQ(delegate->errors[0].code, net::kErrorDataLengthExceedsMaximum);
  // A page that fails leaves the previous page on display.
  EXPECT_EQ(view->title(), "Small");
}

TEST_F(WebViewTest, HostileBuiltInsStopAndThePageIsShownWithItsOtherScripts) {
  if (!web::ScriptEngine::runawayGuardAvailable()) GTEST_SKIP() << "engine built without its guard";
  // Each script gets 0.3 s; both hostile scripts spend their time inside a single built-in call
  // and must still be stopped.
  web::ScriptEngine::defaultLimits().timeLimit = base::Seconds(0.3);
  page("/hostile",
       "<title>Hostile</title>"
       "<script>var before = 'ran';</script>"
       "<script>new Array(4294967295).join('x');</script>"
       "<script>/^(a+)+$/.test('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab');</script>"
       "<script>var after = 'ran';</script>");
  load(server.url("/hostile"));
  EXPECT_EQ(delegate->count("finish"), 1u);
  EXPECT_EQ(view->title(), "Hostile");
  // The scripts around the stopped ones both ran.
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("before + '/' + after"), "ran/ran");
}

TEST_F(WebViewTest, ManySlowScriptsTogetherStayWithinThePagesBudget) {
  // Twenty scripts of 1.5 s each, every one inside the per-script limit (2 s by default):
  // the page's budget (3 s by default) stops the lot, and the page is shown.
  ASSERT_GT(web::ScriptEngine::defaultLimits().timeLimit, base::Seconds(1.5));
  ASSERT_GT(web::ScriptEngine::defaultLimits().pageBudget, base::Seconds(0));
  std::string scripts;
  for (int i = 0; i < 20; ++i)
    scripts += "<script>ran = (typeof ran === 'number' ? ran : 0) + 1;"
               "var t = Date.now(); while (Date.now() - t < 1500) {}</script>";
  page("/slow", "<title>Slow</title>" + scripts);
  base::log::Capture log;
  load(server.url("/slow"));
  EXPECT_EQ(delegate->count("finish"), 1u);
  EXPECT_EQ(view->title(), "Slow");
  int ran = std::stoi(view->stringByEvaluatingJavaScriptFromString("ran"));
  // With a 3 s budget, 3 / 1.5 = 2 scripts fit, plus the one under way when the budget ran out,
  // which had already counted itself: at most 3.
  const double budget = web::ScriptEngine::defaultLimits().pageBudget.count();
  EXPECT_GE(ran, 1);
  EXPECT_LE(ran, static_cast<int>(budget / 1.5) + 1);
  // The view logs that the page's script time is spent when it stops running scripts.
  EXPECT_TRUE(log.contains("script time is spent")) << log.joined();
}

TEST_F(WebViewTest, ARefusedFirstRequestLoadsNothing) {
  // Refusing the very first request: only the question is on record, with no start, no failure and
  // no request sent.
  delegate->policy = [](WebView&, const net::HttpRequest&, NavigationType, bool) { return false; };
  page("/p", "<title>P</title>");
  load(server.url("/p"));
  EXPECT_EQ(delegate->events, (Events{"ask " + server.url("/p") + " Other main"}));
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_EQ(view->html(), "");
}

TEST_F(WebViewTest, TooManyRedirectsFail) {
  // A page that redirects to itself fails after kMaxRedirects + 1 requests, each of them asked
  // first, and never finishes.
  redirect("/loop", 302, "/loop");
  load(server.url("/loop"));
  ASSERT_EQ(delegate->errors.size(), 1u);
  EXPECT_EQ(delegate->errors[0].code, net::kErrorTooManyRedirects);
  EXPECT_EQ(server.requestCount(), static_cast<std::size_t>(WebView::kMaxRedirects + 1));
  EXPECT_EQ(delegate->count("ask"), static_cast<std::size_t>(WebView::kMaxRedirects + 1));
  EXPECT_EQ(delegate->count("finish"), 0u);
}

TEST_F(WebViewTest, CookiesSetByOnePageAreSentWithTheNextRequests) {
  // The redirect itself sets the cookie.
  redirect("/login", 302, "/home", {{"Set-Cookie", "sid=abc123; Path=/"}});
  page("/home", "<title>Home</title>");
  page("/next", "<title>Next</title>");
  load(server.url("/login"));
  load(server.url("/next"));

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  // Empty, since SetUp cleared the cookie store.
  EXPECT_EQ(requests[0].header("Cookie"), "");
  // The redirect's own cookie goes with its next hop, and with later loads.
  EXPECT_NE(requests[1].header("Cookie").find("sid=abc123"), std::string::npos);
  EXPECT_NE(requests[2].header("Cookie").find("sid=abc123"), std::string::npos);
}

TEST_F(WebViewTest, TheRequestsHeadersAreSent) {
  // The custom header must reach the server and stay on the view's stored request.
  page("/h", "ok");
  net::HttpRequest request = WebView::requestWithURL(server.url("/h"));
  request.setHeader("X-Portal", "yes");
  view->loadRequest(request);
  settle();
  ASSERT_TRUE(server.lastRequest());
  EXPECT_EQ(server.lastRequest()->header("X-Portal"), "yes");
  EXPECT_EQ(view->request()->header("X-Portal"), "yes");
}

// 4xx and 5xx answers are pages: they finish rather than fail, run their scripts and report their
// status.
TEST_F(WebViewTest, ErrorStatusesStillLoadThePage) {
  const int statuses[] = {404, 500, 403};
  for (int status : statuses) {
    page("/e", "<title>Oops " + std::to_string(status) + "</title><script>var e = 1;</script>", status);
    delegate->events.clear();
    load(server.url("/e"));
    EXPECT_EQ(delegate->count("finish"), 1u) << status;
    EXPECT_EQ(delegate->count("fail"), 0u) << status;
    EXPECT_EQ(view->statusCode(), status);
    EXPECT_EQ(view->title(), "Oops " + std::to_string(status));
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("e"), "1");
  }
}

TEST_F(WebViewTest, TransportFailuresAreReported) {
  // unusedPort gives a port nothing listens on, so the connection is refused.
  std::string refused = "http://127.0.0.1:" + std::to_string(testsupport::TestHttpServer::unusedPort()) + "/x";
  load(refused);
  EXPECT_EQ(delegate->events[0], "ask " + refused + " Other main");
  EXPECT_EQ(delegate->events[1], "start loading");
  ASSERT_EQ(delegate->errors.size(), 1u);
  // The error code depends on the platform, so the last line is compared with the code actually
  // reported.
  EXPECT_EQ(delegate->events.back(), "fail " + std::to_string(delegate->errors[0].code) + " idle");
  EXPECT_EQ(delegate->errors[0].domain, net::kTransportErrorDomain);
  // A transport failure is not a cancellation.
  EXPECT_FALSE(delegate->errors[0].isCancelled());
  EXPECT_EQ(delegate->count("finish"), 0u);
}

TEST_F(WebViewTest, ATimedOutLoadFails) {
  // The server holds its answer to /slow until release.
  server.stall("GET", "/slow");
  view->setTimeout(base::Seconds(0.3));
  load(server.url("/slow"));
  // Released only after the load has failed, so the server's held handler can finish.
  server.release();
  ASSERT_EQ(delegate->errors.size(), 1u);
  EXPECT_TRUE(delegate->errors[0].isTimeout()) << delegate->errors[0].description();
}

TEST_F(WebViewTest, UnsupportedSchemesAreAskedThenFail) {
  // None of these URLs has a scheme the view loads: each is still asked, then fails with the
  // unsupported-URL code, and no start is told.
  const std::string urls[] = {"file:///etc/passwd", "ftp://127.0.0.1/x", "weixin://pay", "not a url"};
  for (const auto& url : urls) {
    delegate->events.clear();
    delegate->errors.clear();
    load(url);
    EXPECT_EQ(delegate->events.front(), "ask " + url + " Other main") << url;
    ASSERT_EQ(delegate->errors.size(), 1u) << url;
    EXPECT_EQ(delegate->errors[0].code, net::kErrorUnsupportedURL) << url;
    EXPECT_EQ(delegate->count("start"), 0u) << url;
  }
  // No failure changed the empty document.
  EXPECT_EQ(view->html(), "");
  // about:blank is the one non-HTTP URL that loads and finishes.
  load("about:blank");
  EXPECT_EQ(delegate->count("finish"), 1u);
}

TEST_F(WebViewTest, LinksThatLoadNoPageLeaveThePageAsItIs) {
  page("/p", "<title>Start</title><script>var clicks = 0;</script>");
  load(server.url("/p"));
  auto& app = ui::Application::shared();
  // Clears the record of URLs handed to the system so earlier tests do not count.
  app.reset();
  struct Case {
    std::string link;
    // followLink's return value.
    bool answer;          // what followLink says
    // The URL handed to the application, or "" when nothing should be opened.
    std::string opened;   // what the system was asked to open ("" for nothing)
  };
  const Case cases[] = {
      {"javascript:void(0)", true, ""},
      {"javascript:clicks%20+=%201;document.title='x'", true, ""},
      {"javascript:throw new Error('boom')", true, ""},
      {"tel:4008001234", true, "tel:4008001234"},
      {"mailto:shop@example.com?subject=hi", true, "mailto:shop@example.com?subject=hi"},
      {"sms:10086", true, "sms:10086"},
      {"data:text/html,<script>alert(1)</script>", false, ""},
  };
  for (const auto& c : cases) {
    delegate->events.clear();
    const auto openedBefore = app.openedURLs().size();
    EXPECT_EQ(view->followLink(c.link), c.answer) << c.link;
    // Lets any deferred callbacks run, so a stray start or failure would show up.
    drain();
    // The delegate still decides (a data URL never reaches it), but nothing loads, fails or
    // is cancelled.
    EXPECT_EQ(delegate->events, c.answer ? Events{"ask " + c.link + " LinkClicked main"} : Events{}) << c.link;
    EXPECT_FALSE(view->isLoading()) << c.link;
    EXPECT_EQ(view->currentURL(), server.url("/p")) << c.link;
    if (c.opened.empty()) {
      EXPECT_EQ(app.openedURLs().size(), openedBefore) << c.link;
    } else {
      ASSERT_EQ(app.openedURLs().size(), openedBefore + 1) << c.link;
      EXPECT_EQ(app.openedURLs().back(), c.opened) << c.link;
    }
  }
  // The script ran in the page (percent escapes decoded) and renamed it.
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("clicks"), "1");
  // The javascript link that set document.title renamed the page.
  EXPECT_EQ(view->title(), "x");
  // Only the first page load reached the server: the links fetched nothing.
  EXPECT_EQ(server.requestCount(), 1u);

  // A delegate that refuses a link keeps it from acting at all.
  delegate->policy = [](WebView&, const net::HttpRequest&, NavigationType, bool) { return false; };
  EXPECT_FALSE(view->followLink("javascript:clicks=100"));
  EXPECT_FALSE(view->followLink("tel:110"));
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("clicks"), "1");
  // The refused tel link did not reach the application; the last URL opened is still the one from
  // the table.
  EXPECT_EQ(app.openedURLs().back(), "sms:10086");
}

// A javascript link followed while a load is waiting runs without cancelling that load.
TEST_F(WebViewTest, ALinkScriptLeavesALoadInProgressGoing) {
  server.stall("GET", "/slow");
  view->loadRequest(WebView::requestWithURL(server.url("/slow")));
  ASSERT_TRUE(runUntil([&] { return server.requestCount() == 1; }));
  EXPECT_TRUE(view->followLink("javascript:void(0)"));
  EXPECT_TRUE(view->isLoading());
  server.release();
  settle();
  EXPECT_EQ(delegate->count("fail"), 0u);
}

TEST_F(WebViewTest, StopLoadingReportsACancelledLoad) {
  server.stall("GET", "/slow");
  view->loadRequest(WebView::requestWithURL(server.url("/slow")));
  ASSERT_TRUE(runUntil([&] { return server.requestCount() == 1; }));
  EXPECT_TRUE(view->isLoading());
  // stopLoading turns loading off at once; the failure is told later through the loop.
  view->stopLoading();
  EXPECT_FALSE(view->isLoading());
  drain();
  // Released after the stop, so the held answer arrives too late to matter and must cause no
  // further line.
  server.release();
  drain();
  EXPECT_EQ(delegate->events, (Events{"ask " + server.url("/slow") + " Other main", "start loading",
                                      "fail -999 idle"}));
  // Stopping an idle view reports nothing.
  view->stopLoading();
  drain();
  EXPECT_EQ(delegate->count("fail"), 1u);
}

TEST_F(WebViewTest, StoppingBeforeTheDecisionAsksNothing) {
  page("/p", "p");
  view->loadRequest(WebView::requestWithURL(server.url("/p")));
  // The stop comes before the question has been asked on the loop, so the delegate is never asked
  // and nothing is sent.
  view->stopLoading();
  drain();
  EXPECT_EQ(delegate->events, (Events{"fail -999 idle"}));
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(WebViewTest, ANewLoadReplacesTheOneInProgress) {
  server.stall("GET", "/slow");
  page("/fast", "<title>Fast</title>");
  view->loadRequest(WebView::requestWithURL(server.url("/slow")));
  ASSERT_TRUE(runUntil([&] { return server.requestCount() == 1; }));
  load(server.url("/fast"));
  server.release();
  drain();
  // The replaced load ends as one cancellation, and the new one finishes once.
  EXPECT_EQ(delegate->count("fail -999"), 1u);
  EXPECT_EQ(delegate->count("finish"), 1u);
  EXPECT_EQ(view->title(), "Fast");
  EXPECT_EQ(view->currentURL(), server.url("/fast"));
}

TEST_F(WebViewTest, ReloadLoadsTheCurrentRequestAgain) {
  int hits = 0;
  // Each request raises hits, so the page's "hit" value tells which fetch produced it.
  server.on("GET", "/count", [&hits](const httplib::Request&, httplib::Response& res) {
    ++hits;
    res.set_content("<script>var hit = " + std::to_string(hits) + ";</script>", "text/html");
  });
  // With nothing loaded yet, reload has nothing to load.
  view->reload();  // nothing loaded yet: nothing to do
  EXPECT_FALSE(view->isLoading());
  load(server.url("/count"));
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("hit"), "1");
  delegate->events.clear();
  view->reload();
  EXPECT_TRUE(view->isLoading());
  settle();
  // A reload is asked with the Reload navigation type.
  EXPECT_EQ(delegate->events.front(), "ask " + server.url("/count") + " Reload main");
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("hit"), "2");
  // Reloading adds no history entry.
  EXPECT_FALSE(view->canGoBack());
}

TEST_F(WebViewTest, BackAndForwardWalkTheHistory) {
  page("/a", "<title>A</title>");
  page("/b", "<title>B</title>");
  EXPECT_FALSE(view->canGoBack());
  load(server.url("/a"));
  EXPECT_FALSE(view->canGoBack());
  load(server.url("/b"));
  ASSERT_TRUE(view->canGoBack());
  EXPECT_FALSE(view->canGoForward());

  delegate->events.clear();
  view->goBack();
  settle();
  // goBack asks with the BackForward type.
  EXPECT_EQ(delegate->events.front(), "ask " + server.url("/a") + " BackForward main");
  EXPECT_EQ(view->title(), "A");
  EXPECT_FALSE(view->canGoBack());
  ASSERT_TRUE(view->canGoForward());
  view->goForward();
  settle();
  EXPECT_EQ(view->title(), "B");
  EXPECT_TRUE(view->canGoBack());
  EXPECT_FALSE(view->canGoForward());
}

TEST_F(WebViewTest, FollowingALinkAsksAndLoadsMainFrameNavigations) {
  page("/dir/start", "<title>Start</title>");
  page("/dir/other", "<title>Other</title>");
  load(server.url("/dir/start"));
  delegate->events.clear();

  // A relative link resolves against /dir/start, giving /dir/other?q=1, and is asked as
  // LinkClicked.
  EXPECT_TRUE(view->followLink("other?q=1"));
  EXPECT_EQ(delegate->events.front(), "ask " + server.url("/dir/other?q=1") + " LinkClicked main");
  EXPECT_TRUE(view->isLoading());
  settle();
  EXPECT_EQ(view->title(), "Other");
  EXPECT_EQ(view->currentURL(), server.url("/dir/other?q=1"));
}

TEST_F(WebViewTest, AFrameNavigationIsOnlyAsked) {
  page("/p", "<title>P</title>");
  load(server.url("/p"));
  std::size_t before = server.requestCount();
  delegate->events.clear();
  // For a frame navigation the view only asks; followLink returns the delegate's answer and loads
  // nothing.
  EXPECT_TRUE(view->followLink(server.url("/frame"), false, NavigationType::Other));
  EXPECT_EQ(delegate->events, (Events{"ask " + server.url("/frame") + " Other frame"}));
  EXPECT_FALSE(view->isLoading());
  drain();
  EXPECT_EQ(server.requestCount(), before);
  EXPECT_EQ(view->title(), "P");

  delegate->policy = [](WebView&, const net::HttpRequest&, NavigationType, bool) { return false; };
  // When the delegate refuses the frame navigation, followLink returns false.
  EXPECT_FALSE(view->followLink(server.url("/frame"), false));
}

TEST_F(WebViewTest, ABridgeStyleDelegateRunsScriptAndLoadsWhatItReturns) {
  page("/p", "<script>function next() { return JSON.stringify({url: '" + server.url("/q") +
                 "', target: 'self'}); }</script>");
  page("/q", "<title>Q</title>");
  load(server.url("/p"));
  std::string scriptSeen;
  delegate->policy = [&](WebView& v, const net::HttpRequest& r, NavigationType, bool) {
    const std::string prefix = "jscall://";
    if (r.url.rfind(prefix, 0) != 0) return true;
    scriptSeen = r.url.substr(prefix.size());
    auto result = nlohmann::json::parse(v.stringByEvaluatingJavaScriptFromString(scriptSeen));
    v.loadRequest(WebView::requestWithURL(result.at("url").get<std::string>()));
    return false;
  };
  // The link's text reaches the delegate exactly as written.
  EXPECT_FALSE(view->followLink("jscall://next()"));
  // The script text reaches the policy undecoded.
  EXPECT_EQ(scriptSeen, "next()");
  settle();
  EXPECT_EQ(view->title(), "Q");
  // A link refused by the delegate is not a failure.
  EXPECT_EQ(delegate->count("fail"), 0u);
}

TEST_F(WebViewTest, ReentrantLoadsFromTheDecisionReplaceTheAskedOne) {
  page("/first", "<title>First</title>");
  page("/second", "<title>Second</title>");
  bool redirected = false;
  // A load started from inside the question replaces the request being asked about; the flag keeps
  // it to one.
  delegate->policy = [&](WebView& v, const net::HttpRequest& r, NavigationType, bool) {
    if (!redirected && r.url.find("/first") != std::string::npos) {
      redirected = true;
      v.loadRequest(WebView::requestWithURL(server.url("/second")));
    }
    return true;
  };
  load(server.url("/first"));
  settle();
  EXPECT_EQ(view->title(), "Second");
  // The asked request for /first is never sent.
  for (const auto& r : server.requests()) EXPECT_NE(r.path, "/first");
}

TEST_F(WebViewTest, NonHtmlAnswersRunNoScripts) {
  // A non-HTML content type: the markup inside the JSON must not be parsed.
  page("/data", "{\"a\":\"<script>var ran = 1;</script><title>x</title>\"}", 200, "application/json");
  load(server.url("/data"));
  EXPECT_EQ(delegate->count("finish"), 1u);
  EXPECT_EQ(view->title(), "");
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("typeof ran"), "undefined");
  // The body is still kept as the view's html.
  EXPECT_NE(view->html().find("\"a\""), std::string::npos);
}

TEST_F(WebViewTest, PagesInAnotherCharsetAreReadAsUtf8) {
  // "中文" in GBK, named by the answer and by the page itself.
  const std::string gbk = "\xD6\xD0\xCE\xC4";
  // Here the charset comes from the Content-Type header; the second page names it only in a meta
  // tag.
  page("/gbk", "<title>" + gbk + "</title><script>var t = '" + gbk + "';</script>", 200,
       "text/html; charset=gbk");
  page("/meta", "<meta charset=\"gbk\"><title>" + gbk + "</title>", 200, "text/html");
  load(server.url("/gbk"));
  // Both the title and the script's string come out converted to UTF-8.
  EXPECT_EQ(view->title(), "\xE4\xB8\xAD\xE6\x96\x87");
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("t"), "\xE4\xB8\xAD\xE6\x96\x87");
  load(server.url("/meta"));
  EXPECT_EQ(view->title(), "\xE4\xB8\xAD\xE6\x96\x87");
}

TEST_F(WebViewTest, LoadsSurviveTheDelegateAndTheViewGoingAway) {
  server.stall("GET", "/slow");
  page("/p", "<title>P</title>");
  // No delegate: loads go ahead.
  delegate.reset();
  load(server.url("/p"));
  EXPECT_EQ(view->title(), "P");
  // The view released while its request is out.
  view->loadRequest(WebView::requestWithURL(server.url("/slow")));
  ASSERT_TRUE(runUntil([&] { return server.requestCount() == 2; }));
  // The view is released while its request is held; the late answer must not reach it.
  view.reset();
  server.release();
  // drain succeeds, so the late answer left nothing stuck on the loop.
  EXPECT_TRUE(drain());
}

TEST_F(WebViewTest, ADelegateMayReleaseTheViewWhileBeingTold) {
  page("/p", "<title>P</title>");
  // Releasing the view from inside the finish report must not break the rest of that report.
  delegate->onFinish = [&](WebView&) { view.reset(); };
  std::weak_ptr<WebView> weak = view;
  view->loadRequest(WebView::requestWithURL(server.url("/p")));
  // Waits for the view to be destroyed rather than for loading to end.
  ASSERT_TRUE(runUntil([&] { return weak.expired(); }));
  EXPECT_EQ(delegate->count("finish"), 1u);
}

TEST_F(WebViewTest, DescribeShowsTheUrlTitleAndLoadingWithoutSecrets) {
  page("/index.php", "<title>Home</title>");
  // The value of session_id must be masked in describe.
  std::string url = server.url("/index.php?m=a&session_id=s3cr3t&x=1");
  view->loadRequest(WebView::requestWithURL(url));
  // While loading, describe says so.
  EXPECT_NE(view->describe().find(" loading"), std::string::npos);
  settle();
  std::string line = view->describe();
  // Once loaded, describe gives the URL with the session_id value replaced by *** and the title in
  // quotes.
  EXPECT_EQ(line, server.url("/index.php?m=a&session_id=***&x=1") + " \"Home\"");
  EXPECT_EQ(line.find("s3cr3t"), std::string::npos);
  EXPECT_EQ(view->kind(), "WebView");
}

TEST_F(WebViewTest, PageFlagsAreKept) {
  // Both page flags start off; scalesPageToFit is checked before it is set.
  EXPECT_FALSE(view->scalesPageToFit());
  view->setScalesPageToFit(true);
  view->setAllowsInlineMediaPlayback(true);
  EXPECT_TRUE(view->scalesPageToFit());
  EXPECT_TRUE(view->allowsInlineMediaPlayback());
  ASSERT_TRUE(view->scrollView());
  view->scrollView()->setBounces(false);
  EXPECT_FALSE(view->scrollView()->bounces());
  // The scroll view's superview is the web view itself.
  EXPECT_EQ(view->scrollView()->superviewPtr(), view.get());
}

}  // namespace
