#pragma once
// The headless web view: loads pages over the process's HTTP stack (shared cookies), follows
// redirects hop by hop by the rules every client shares (RedirectFollower: one time-out for
// the whole load) and asks its delegate about every hop, keeps the page's text and title,
// runs the page's inline scripts in a fresh script engine, and evaluates scripts against them.
// There is no DOM and nothing is drawn. Hold it in a std::shared_ptr.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/Error.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/RedirectFollower.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/web/ScriptEngine.h"
#include "platform/web/WebViewDelegate.h"

namespace net {
class HttpOperation;
}

namespace web {

class WebView : public ui::View {
 public:
  // Redirect hops one load follows before it fails with net::kErrorTooManyRedirects.
  static constexpr int kMaxRedirects = net::RedirectFollower::kMaxHops;

  WebView();
  explicit WebView(const ui::Rect& frame);
  ~WebView() override;

  std::string kind() const override { return "WebView"; }
  // "<url> \"<title>\"" followed by " loading" while a load is in progress.
  std::string describe() const override;

  // A plain GET request for a URL, as a caller builds one for loadRequest().
  static net::HttpRequest requestWithURL(const std::string& url);

  void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }

  // Starts loading a request (http, https or about:blank; others fail as unsupported). The
  // delegate is asked on the main loop, after the caller's current work; the web view counts
  // as loading from this call on. A load in progress is stopped first (reported as -999).
  void loadRequest(const net::HttpRequest& request);
  // Loads the current request again (navigation type Reload); nothing without one.
  void reload();
  // Stops the load in progress and reports it as cancelled (-999); nothing when idle.
  void stopLoading();
  bool isLoading() const { return loading_; }

  bool canGoBack() const;
  bool canGoForward() const;
  void goBack();
  void goForward();

  // Acts as if the page navigated to `url` (resolved against the current page): asks the
  // delegate now and, when it agrees and this is a main-frame navigation, loads the URL.
  // Links that load no page leave the page as it is: "javascript:" runs its (percent-decoded)
  // script in the page, "tel:", "mailto:" and "sms:" go to the system (Application::openURL),
  // and "data:" is refused (false) with a log line, without asking the delegate.
  // A frame navigation (mainFrame false) is only asked about; nothing is loaded into the
  // page. Returns the delegate's answer.
  bool followLink(const std::string& url, bool mainFrame = true,
                  NavigationType navigationType = NavigationType::LinkClicked);

  // While the delegate is asked about a redirect hop: the URL that answered with the
  // redirect. nullopt while it is asked about any other navigation.
  const std::optional<std::string>& redirectSource() const { return redirectSource_; }

  // The request of the current (or loading) page; nullopt before the first load.
  const std::optional<net::HttpRequest>& request() const { return request_; }
  // The URL of the page on display (after redirects); "" before the first page.
  const std::string& currentURL() const { return currentURL_; }
  // The page's text (UTF-8), its title, and the HTTP status it came with.
  const std::string& html() const { return html_; }
  const std::string& title() const { return title_; }
  int statusCode() const { return statusCode_; }

  // Evaluates a script in the page and gives its result as text (see ScriptEngine::evaluate).
  // A fixed result set for exactly this script text is given instead, without running it.
  std::string stringByEvaluatingJavaScriptFromString(const std::string& script);
  void setFixedScriptResult(const std::string& script, const std::string& result);
  void clearFixedScriptResults();
  // Scripts evaluated so far, in order (fixed results included), for tests and dumps.
  const std::vector<std::string>& evaluatedScripts() const { return evaluatedScripts_; }

  // Time-out of each load, all its redirect hops together (real time, as the HTTP stack
  // counts it).
  base::Seconds timeout() const { return timeout_; }
  void setTimeout(base::Seconds t) { timeout_ = t; }

  // Flags a page container sets; kept as state.
  bool scalesPageToFit() const { return scalesPageToFit_; }
  void setScalesPageToFit(bool s) { scalesPageToFit_ = s; }
  bool allowsInlineMediaPlayback() const { return allowsInlineMediaPlayback_; }
  void setAllowsInlineMediaPlayback(bool a) { allowsInlineMediaPlayback_ = a; }
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }

 private:
  struct HistoryEntry {
    net::HttpRequest request;
  };

  void setUp();
  // Schedules a main-frame navigation for the main loop.
  void scheduleNavigation(net::HttpRequest request, NavigationType type,
                          std::optional<std::size_t> historyIndex);
  // Asks the delegate and, when allowed, starts the first request of a load.
  void startNavigation(std::uint64_t generation, net::HttpRequest request, NavigationType type,
                       std::optional<std::size_t> historyIndex);
  bool ask(const net::HttpRequest& request, NavigationType type, bool mainFrame);
  void send(std::uint64_t generation);
  void received(std::uint64_t generation, const std::shared_ptr<net::HttpOperation>& op);
  void finishPage(const std::string& url, int status, const std::string& body,
                  const std::string& contentType, const std::string& charset);
  void fail(net::Error error);
  // Ends the load in progress without a report; returns whether one was in progress.
  bool abandonLoad();
  void cancelledReport(const std::string& url);
  // Runs a "javascript:" link's script in the page; the page's title follows document.title.
  void runLinkScript(const std::string& url);
  void ensureEngine();

  std::weak_ptr<WebViewDelegate> delegate_;
  std::shared_ptr<ui::ScrollView> scrollView_;

  std::optional<net::HttpRequest> request_;
  std::string currentURL_;
  std::string html_;
  std::string title_;
  int statusCode_ = 0;
  std::unique_ptr<ScriptEngine> engine_;

  // The load in progress. `generation_` changes whenever a load starts or ends, so that
  // answers and scheduled steps of an older load are recognised and dropped.
  bool loading_ = false;
  std::uint64_t generation_ = 0;
  std::shared_ptr<net::HttpOperation> operation_;
  net::HttpRequest pending_;
  std::optional<net::RedirectFollower> follower_;
  std::optional<std::size_t> pendingHistoryIndex_;
  std::optional<std::string> redirectSource_;

  std::vector<HistoryEntry> history_;
  std::size_t historyIndex_ = 0;  // valid when history_ is not empty

  std::map<std::string, std::string> fixedResults_;
  std::vector<std::string> evaluatedScripts_;

  base::Seconds timeout_ = net::HttpRequest::defaultTimeout();
  bool scalesPageToFit_ = false;
  bool allowsInlineMediaPlayback_ = false;
};

}  // namespace web
