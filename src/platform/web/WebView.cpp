#include "platform/web/WebView.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <regex>

#include "platform/base/Log.h"
#include "platform/base/MainLoop.h"
#include "platform/base/Url.h"
#include "platform/net/Charset.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpOperation.h"
#include "platform/ui/Application.h"
#include "platform/web/Html.h"

namespace web {

namespace {

constexpr std::size_t kKeptScripts = 100;
// Scripts of one page that may be stopped by the engine's limits before the rest are skipped.
constexpr int kMaxStoppedScripts = 3;

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

using base::url::schemeOf;

bool isAboutBlank(const std::string& url) { return lowered(url) == "about:blank"; }

bool isLoadable(const std::string& url) {
  std::string scheme = schemeOf(url);
  if (scheme == "http" || scheme == "https") return base::url::parse(url).has_value();
  return isAboutBlank(url);
}

// Page URLs carry the member's session in their query; logs get the URL without it.
std::string loggable(const std::string& url) {
  std::size_t cut = url.find_first_of("?#");
  return cut == std::string::npos ? url : url.substr(0, cut) + "?...";
}

// The same URL with the values of secret query parameters replaced by "***".
std::string redacted(const std::string& url) { return base::log::redactQuery(url); }

// Link schemes that are no page to load: the system hands them to the application that takes
// them (the telephone, mail or messages), and the page stays.
bool isHandedToSystem(const std::string& scheme) {
  return scheme == "tel" || scheme == "mailto" || scheme == "sms";
}

bool isHtmlType(const std::string& contentType) {
  return contentType.empty() || contentType == "text/html" ||
         contentType == "application/xhtml+xml";
}

// The charset a page declares in a <meta> element near its top, lower case; "" when none.
std::string declaredCharset(const std::string& html) {
  static const std::regex meta(R"(<meta[^>]*charset\s*=\s*["']?\s*([A-Za-z0-9_.:-]+))",
                               std::regex::icase);
  std::string head = html.substr(0, 2048);
  std::smatch match;
  if (std::regex_search(head, match, meta)) return lowered(match[1].str());
  return {};
}

std::string decodedText(const std::string& body, const std::string& headerCharset,
                        bool html) {
  std::string charset = headerCharset;
  if (charset.empty() && html && !net::charset::isValidUtf8(body)) charset = declaredCharset(body);
  if (charset.empty()) return body;
  if (auto text = net::charset::toUtf8(body, charset)) return *text;
  return body;  // an unknown or wrong charset: keep the bytes rather than lose the page
}

net::Error makeError(long code, const std::string& message, const std::string& url) {
  net::Error error;
  error.domain = net::kTransportErrorDomain;
  error.code = code;
  error.message = message;
  error.userInfo["url"] = url;
  return error;
}

}  // namespace

const char* navigationTypeName(NavigationType type) {
  switch (type) {
    case NavigationType::LinkClicked: return "LinkClicked";
    case NavigationType::FormSubmitted: return "FormSubmitted";
    case NavigationType::BackForward: return "BackForward";
    case NavigationType::Reload: return "Reload";
    case NavigationType::FormResubmitted: return "FormResubmitted";
    case NavigationType::Other: return "Other";
  }
  return "Other";
}

WebView::WebView() { setUp(); }

WebView::WebView(const ui::Rect& frame) : ui::View(frame) { setUp(); }

WebView::~WebView() {
  // Nobody is left to tell; only the transfer needs stopping.
  if (operation_) operation_->cancel();
}

void WebView::setUp() {
  scrollView_ = std::make_shared<ui::ScrollView>(ui::Rect{{0, 0}, frame().size});
  addSubview(scrollView_);
}

std::string WebView::describe() const {
  std::string url = currentURL_.empty() && request_ ? request_->url : currentURL_;
  std::string text = redacted(url) + " \"" + title_ + "\"";
  if (loading_) text += " loading";
  return text;
}

net::HttpRequest WebView::requestWithURL(const std::string& url) {
  net::HttpRequest request;
  request.method = "GET";
  request.url = url;
  return request;
}

void WebView::loadRequest(const net::HttpRequest& request) {
  scheduleNavigation(request, NavigationType::Other, std::nullopt);
}

void WebView::reload() {
  if (!request_) return;
  std::optional<std::size_t> index;
  if (!history_.empty() && history_[historyIndex_].request.url == request_->url) index = historyIndex_;
  scheduleNavigation(*request_, NavigationType::Reload, index);
}

void WebView::stopLoading() {
  if (!loading_) return;
  std::string url = pending_.url;
  abandonLoad();
  cancelledReport(url);
}

bool WebView::canGoBack() const { return !history_.empty() && historyIndex_ > 0; }

bool WebView::canGoForward() const { return !history_.empty() && historyIndex_ + 1 < history_.size(); }

void WebView::goBack() {
  if (!canGoBack()) return;
  scheduleNavigation(history_[historyIndex_ - 1].request, NavigationType::BackForward,
                     historyIndex_ - 1);
}

void WebView::goForward() {
  if (!canGoForward()) return;
  scheduleNavigation(history_[historyIndex_ + 1].request, NavigationType::BackForward,
                     historyIndex_ + 1);
}

bool WebView::followLink(const std::string& url, bool mainFrame, NavigationType navigationType) {
  auto keep = weak_from_this().lock();
  std::string target = url;
  // A URL with a scheme stays exactly as written (bridge URLs carry script text); only a
  // relative reference is resolved against the page.
  if (schemeOf(url).empty()) {
    std::string pageURL = !currentURL_.empty() ? currentURL_ : (request_ ? request_->url : "");
    if (!pageURL.empty()) target = base::url::resolve(pageURL, url).value_or(url);
  }
  // Links that load no page leave the page (and a load in progress) as they are.
  const std::string scheme = schemeOf(target);
  if (scheme == "data") {
    // A document made from the link's own text would stand in the page's place with the
    // page's rights; such links are not opened, nor is their text passed on.
    base::log::warn("page link refused: a \"data:\" URL is not opened (on {})",
                    loggable(currentURL_.empty() ? pending_.url : currentURL_));
    return false;
  }
  net::HttpRequest request = requestWithURL(target);
  if (!ask(request, navigationType, mainFrame)) return false;
  if (!mainFrame) return true;
  if (scheme == "javascript") {
    runLinkScript(target);
    return true;
  }
  if (isHandedToSystem(scheme)) {
    ui::Application::shared().openURL(target);
    return true;
  }
  if (loading_) {
    std::string old = pending_.url;
    abandonLoad();
    cancelledReport(old);
  }
  loading_ = true;
  std::uint64_t generation = ++generation_;
  startNavigation(generation, std::move(request), navigationType, std::nullopt);
  return true;
}

void WebView::scheduleNavigation(net::HttpRequest request, NavigationType type,
                                 std::optional<std::size_t> historyIndex) {
  if (loading_) {
    std::string old = pending_.url;
    abandonLoad();
    cancelledReport(old);
  }
  loading_ = true;
  pending_ = request;
  std::uint64_t generation = ++generation_;
  std::weak_ptr<ui::View> weak = weak_from_this();
  // Asked on the main loop after the caller's work, as a browser does: the owner can finish
  // setting itself up (its navigation policy included) before the first decision.
  base::async([weak, this, generation, request = std::move(request), type, historyIndex]() mutable {
    auto keep = weak.lock();
    if (!keep || generation != generation_) return;
    if (!ask(request, type, true)) {
      if (generation == generation_) {
        loading_ = false;
        ++generation_;
      }
      return;
    }
    if (generation != generation_) return;  // the delegate started or stopped something itself
    startNavigation(generation, std::move(request), type, historyIndex);
  });
}

void WebView::startNavigation(std::uint64_t generation, net::HttpRequest request, NavigationType,
                              std::optional<std::size_t> historyIndex) {
  auto keep = weak_from_this().lock();
  request_ = request;
  pending_ = std::move(request);
  pendingHistoryIndex_ = historyIndex;
  // The load's one time-out starts now and covers every hop.
  net::HttpRequest first = pending_;
  first.followRedirects = false;
  first.useCookies = true;
  first.timeout = std::min(first.timeout, timeout_);
  first.connectTimeout = std::min(first.connectTimeout, first.timeout);
  follower_.emplace(std::move(first));
  if (!isLoadable(pending_.url)) {
    fail(makeError(net::kErrorUnsupportedURL, "unsupported URL", pending_.url));
    return;
  }
  if (auto delegate = delegate_.lock()) delegate->didStartLoad(*this);
  if (generation != generation_) return;
  if (isAboutBlank(pending_.url)) {
    finishPage(pending_.url, 200, "", "text/html", "");
    return;
  }
  send(generation);
}

bool WebView::ask(const net::HttpRequest& request, NavigationType type, bool mainFrame) {
  auto keep = weak_from_this().lock();
  auto delegate = delegate_.lock();
  if (!delegate) return true;
  return delegate->shouldStartLoadWithRequest(*this, request, type, mainFrame);
}

void WebView::send(std::uint64_t generation) {
  net::HttpRequest request = follower_ ? follower_->current() : pending_;
  std::weak_ptr<ui::View> weak = weak_from_this();
  operation_ = net::HttpClient::send(
      std::move(request), [weak, this, generation](const std::shared_ptr<net::HttpOperation>& op) {
        if (auto keep = weak.lock()) received(generation, op);
      });
}

void WebView::received(std::uint64_t generation, const std::shared_ptr<net::HttpOperation>& op) {
  if (generation != generation_ || !loading_) return;
  operation_.reset();
  if (!op->response()) {
    fail(op->error() ? *op->error() : makeError(net::kErrorUnknown, "no answer", pending_.url));
    return;
  }
  const net::HttpResponse& response = *op->response();
  std::vector<std::string> locations;
  for (const auto& [name, value] : response.headers)
    if (lowered(name) == "location") locations.push_back(value);
  auto hop = follower_ ? follower_->next(response.status, locations) : net::RedirectFollower::Hop{};
  if (hop.kind == net::RedirectFollower::Hop::Kind::Finished) {
    finishPage(pending_.url, response.status, response.body, response.contentType(),
               response.charset());
    return;
  }
  if (hop.kind == net::RedirectFollower::Hop::Kind::Refused) {
    base::log::warn("page load stopped: {}", hop.error->message);
    fail(*hop.error);
    return;
  }
  net::HttpRequest next = std::move(hop.request);
  // The hop is sent with what is left of the load's time-out (follower_); the request the page
  // keeps for a reload or its history has the whole of it.
  next.timeout = pending_.timeout;
  next.connectTimeout = pending_.connectTimeout;
  // The delegate judges the hop knowing which URL answered with it.
  redirectSource_ = pending_.url;
  bool allowed = ask(next, NavigationType::Other, true);
  redirectSource_.reset();
  if (!allowed) {
    // The load ends here, as a failure its owner hears of (its loading state goes off).
    if (generation == generation_) {
      fail(makeError(net::kErrorRedirectRefused, "redirect refused", pending_.url));
    }
    return;
  }
  if (generation != generation_) return;
  request_ = next;
  pending_ = std::move(next);
  if (!isLoadable(pending_.url)) {
    fail(makeError(net::kErrorUnsupportedURL, "unsupported URL", pending_.url));
    return;
  }
  send(generation);
}

void WebView::finishPage(const std::string& url, int status, const std::string& body,
                         const std::string& contentType, const std::string& charset) {
  auto keep = weak_from_this().lock();
  bool isHtml = isHtmlType(contentType);
  html_ = decodedText(body, charset, isHtml);
  currentURL_ = url;
  statusCode_ = status;
  title_ = isHtml ? html::title(html_) : std::string();

  if (pendingHistoryIndex_ && *pendingHistoryIndex_ < history_.size()) {
    historyIndex_ = *pendingHistoryIndex_;
    history_[historyIndex_].request = *request_;
  } else {
    if (!history_.empty()) history_.resize(historyIndex_ + 1);
    history_.push_back({*request_});
    historyIndex_ = history_.size() - 1;
  }
  pendingHistoryIndex_.reset();

  // A new document gets a new engine: nothing of the previous page survives.
  engine_ = std::make_unique<ScriptEngine>(ScriptEngine::Page{url, title_, ""});
  if (isHtml) {
    // Each script is bounded, and so are all of them together: a page of many slow scripts
    // must not add them up into a main loop that stands still.
    const base::Seconds budget = engine_->limits().pageBudget;
    const bool budgeted = budget.count() > 0;
    base::Seconds spent{0};
    int stopped = 0;
    for (const std::string& script : html::inlineScripts(html_)) {
      if (stopped >= kMaxStoppedScripts || (budgeted && spent >= budget)) {
        base::log::warn("page {}: its remaining scripts are skipped ({})", loggable(url),
                        stopped >= kMaxStoppedScripts ? "too many were stopped"
                                                      : "its script time is spent");
        break;
      }
      std::string error;
      auto begin = std::chrono::steady_clock::now();
      bool ran = budgeted ? engine_->run(script, url, &error, budget - spent)
                          : engine_->run(script, url, &error);
      spent += std::chrono::steady_clock::now() - begin;
      if (!ran) {
        base::log::warn("script error on page {}: {}", loggable(url), error);
        if (engine_->lastStoppedByLimit()) ++stopped;
      }
    }
  }

  loading_ = false;
  ++generation_;
  if (auto delegate = delegate_.lock()) delegate->didFinishLoad(*this);
}

void WebView::fail(net::Error error) {
  auto keep = weak_from_this().lock();
  loading_ = false;
  ++generation_;
  operation_.reset();
  pendingHistoryIndex_.reset();
  if (!error.isCancelled()) {
    base::log::info("page load failed: {} ({}: {})", loggable(pending_.url), error.code, error.message);
  }
  if (auto delegate = delegate_.lock()) delegate->didFailLoadWithError(*this, error);
}

bool WebView::abandonLoad() {
  if (!loading_) return false;
  if (operation_) operation_->cancel();
  operation_.reset();
  loading_ = false;
  ++generation_;
  pendingHistoryIndex_.reset();
  return true;
}

void WebView::cancelledReport(const std::string& url) {
  std::weak_ptr<ui::View> weak = weak_from_this();
  net::Error error = net::cancelledError(url);
  base::async([weak, this, error] {
    auto keep = weak.lock();
    if (!keep) return;
    if (auto delegate = delegate_.lock()) delegate->didFailLoadWithError(*this, error);
  });
}

void WebView::runLinkScript(const std::string& url) {
  const std::string script = base::url::percentUnescape(url.substr(url.find(':') + 1));
  ensureEngine();
  std::string error;
  if (!engine_->run(script, "javascript:", &error)) {
    base::log::warn("script error in a link on page {}: {}", loggable(currentURL_), error);
  }
  // The script may have renamed the page.
  const std::string title = engine_->evaluate("String(document.title)");
  if (!engine_->lastStoppedByLimit()) title_ = title;
}

void WebView::ensureEngine() {
  if (engine_) return;
  // A view that has loaded nothing shows an empty document, which can still run scripts.
  engine_ = std::make_unique<ScriptEngine>(
      ScriptEngine::Page{currentURL_.empty() ? "about:blank" : currentURL_, title_, ""});
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
  evaluatedScripts_.push_back(script);
  if (evaluatedScripts_.size() > kKeptScripts) evaluatedScripts_.erase(evaluatedScripts_.begin());
  if (auto fixed = fixedResults_.find(script); fixed != fixedResults_.end()) return fixed->second;
  ensureEngine();
  return engine_->evaluate(script);
}

void WebView::setFixedScriptResult(const std::string& script, const std::string& result) {
  fixedResults_[script] = result;
}

void WebView::clearFixedScriptResults() { fixedResults_.clear(); }

}  // namespace web
