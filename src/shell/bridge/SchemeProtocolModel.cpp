/*
 * Decides, for each request a page's web view is about to load, whether the load goes on, and
 * turns the shell's own schemes into native work. webController() sets request_ for one call and
 * dispatches on the scheme. "jscall" runs script in the page and acts on its JSON answer, and
 * "http" loads in place or pushes a page. "login", "setting" and "message" open screens and stop
 * the load. A WeChat payment keeps its order and a notification observer until success, then sends
 * the call-back on its own queue. Only the latest payer waits, holding itself through pendingSelf_
 * until endPayCallback().
 */
#include "shell/bridge/SchemeProtocolModel.h"

#include <cctype>
#include <mutex>
#include <vector>

#include "foundation/AppDelegate.h"
#include "foundation/BuildSettings.h"
#include "foundation/Config.h"
#include "foundation/UserController.h"
#include "foundation/models/AppInfoModel.h"
#include "foundation/models/UserModel.h"
#include "platform/base/JsonText.h"
#include "platform/base/Log.h"
#include "platform/base/MainLoop.h"
#include "platform/base/Url.h"
#include "platform/net/HttpClient.h"
#include "platform/net/OperationQueue.h"
#include "platform/ui/NavigationController.h"
#include "platform/web/WebView.h"
#include "shell/bridge/ScreenRegistry.h"
#include "shell/controls/ControlsActionVM.h"
#include "shell/models/JSResultModel.h"
#include "shell/more/DialAlert.h"
#include "shell/templates/TemplateModel.h"
#include "shell/web/LevelOneViewController.h"
#include "shell/web/UIWebViewController.h"

namespace shell {

namespace {

// Removed wherever it occurs in a jscall URL, leaving the script text to run.
constexpr const char* kJscallPrefix = "jscall://";

// The scheme exactly as written (the URL parser lower-cases it, but schemes are compared
// case-sensitively here); empty when the text has none.
std::string schemeOf(const std::string& url) {
  auto colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return {};
  // Examples: "tel:123" gives "tel"; "Tel:1" gives "Tel", which isNativeScheme does not match;
  // "1a:b" and ":x" give "".
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) return {};
  for (std::size_t i = 1; i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(url[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
  }
  return url.substr(0, colon);
}

// A URL for the log without its query and fragment, which may carry a session id.
std::string withoutQuery(const std::string& url) {
  std::size_t cut = url.find_first_of("?#");
  return cut == std::string::npos ? url : url.substr(0, cut) + "?...";
}

bool startsWith(const std::optional<std::string>& text, const char* prefix) {
  // True only when the text is present and begins with the prefix; rfind from position 0 tests
  // just the start.
  return text && text->rfind(prefix, 0) == 0;
}

// A JSON value as query text: strings as they are, numbers as written, nothing otherwise.
std::string queryText(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  // dump() writes the number as JSON text, e.g. 12 gives "12"; booleans, null, arrays and objects
  // give "".
  if (value.is_number()) return value.dump();
  return {};
}

std::string memberSessionId() {
  const auto& member = foundation::UserController::sharedUserController().userModel();
  // Empty when no member is signed in, so the call-back URL then carries an empty session_id.
  return member ? member->sessionId().description() : std::string();
}

std::optional<std::string> appName() {
  auto info = foundation::currentAppInfoModel();
  if (!info) return std::nullopt;
  return info->appName().text();
}

// The pay call-backs' own queue, so that they never wait behind the backend's requests.
net::OperationQueue& payCallbackQueue() {
  base::MainLoop::main();  // created first, so that it outlives the queue at exit
  static net::OperationQueue queue(1);
  return queue;
}

// What became of the latest WeChat payment's call-back; written from the call-back's queue too.
struct PayCallbackState {
  std::mutex mutex;
  std::string text;
};

PayCallbackState& callbackRecord() {
  // Function-local static, built on first use and shared by every bridge, so the text always
  // describes the latest payment anywhere.
  static PayCallbackState state;
  return state;
}

void setPayCallbackState(std::string text) {
  auto& state = callbackRecord();
  std::lock_guard lock(state.mutex);
  state.text = std::move(text);
}

std::string tradeNoOf(const nlohmann::json& order) {
  // An order that is not an object, or lacks "trade_no", gives "", so the state text reads
  // "(trade_no=)".
  if (!order.is_object()) return {};
  auto it = order.find("trade_no");
  return it == order.end() ? std::string() : queryText(*it);
}

// The bridge whose WeChat payment was handed over last. The payment notification names no
// order, so only the latest order's call-back may answer it.
std::weak_ptr<SchemeProtocolModel>& latestPayer() {
  // Weak, so it never keeps a bridge alive; pendingSelf_ does that.
  static std::weak_ptr<SchemeProtocolModel> payer;
  return payer;
}

}  // namespace

SchemeProtocolModel::~SchemeProtocolModel() {
  // An observer still registered is removed here; endPayCallback() zeroes payObserver_, so it is
  // not removed twice.
  if (payObserver_) base::NotificationCenter::defaultCenter().removeObserver(payObserver_);
}

bool SchemeProtocolModel::isBackendPage(const UIWebViewController& page) {
  const auto& web = page.existingWebView();
  // A page whose web view does not exist yet counts as outside the backend.
  if (!web) return false;
  return UIWebViewController::isBackendURL(web->currentURL());
}

bool SchemeProtocolModel::refuseForeignPage(const char* scheme) const {
  auto page = webController();
  // Backend pages pass; a missing page, or one showing another site, is refused.
  if (page && isBackendPage(*page)) return false;
  std::string shown = page && page->existingWebView() ? page->existingWebView()->currentURL() : std::string();
  // That page's URL may carry its own session and tokens: shown masked.
  base::log::warn("refused a \"{}\" request of a page outside the portal ({})", scheme,
                  shown.empty() ? std::string("no document") : base::log::redactQuery(shown));
  return true;
}

bool SchemeProtocolModel::isNativeScheme(const std::string& scheme) {
  // Compared case-sensitively with the scheme as schemeOf() returns it. "http" is not in the list,
  // so redirects and foreign documents still reach httpAction().
  return scheme == "jscall" || scheme == "login" || scheme == "setting" || scheme == "message" || scheme == "tel";
}

bool SchemeProtocolModel::isNativeSchemeURL(const std::string& url) { return isNativeScheme(schemeOf(url)); }

bool SchemeProtocolModel::webController(const std::shared_ptr<UIWebViewController>& page,
                                        const net::HttpRequest& request,
                                        const std::optional<std::string>& redirectedFrom, bool containerLoad) {
  const std::string scheme = schemeOf(request.url);
  if (redirectedFrom && isNativeScheme(scheme)) {
    // Whoever answered the page's request chose this, not the page: the backend page's
    // engine, session and native screens are not theirs to use.
    base::log::warn("refused a \"{}\" request reached by a redirect from {}", scheme,
                    withoutQuery(*redirectedFrom));
    return false;
  }
  // request_ is reset before returning, so the actions below see it only during this call;
  // webController_ stays.
  webController_ = page;
  request_ = request;
  // The document rule is for requests that documents make; the page's own load has none.
  auto refused = [&](const char* name) { return !containerLoad && refuseForeignPage(name); };
  // Any other scheme, e.g. "https" or "about", and "tel" in the container's own load, let the load
  // go on.
  bool result = true;
  if (scheme == "jscall") {
    // A refused jscall runs no script and stops the load; otherwise jscallAction() answers, and it
    // returns false on every path.
    result = refused("jscall") ? false : jscallAction();
  } else if (scheme == "http") {
    // The document rule does not apply to http; httpAction() alone decides.
    result = httpAction();
  } else if (scheme == "login") {
    if (!refused("login")) loginAction();
    // The load stops even when the action was refused: the page never loads a native-scheme URL.
    result = false;
  } else if (scheme == "setting") {
    if (!refused("setting")) settingAction();
    result = false;
  } else if (scheme == "message") {
    if (!refused("message")) messageAction();
    result = false;
  } else if (scheme == "tel" && !containerLoad) {
    // A telephone link asks first, as the dial module does; "呼叫" hands the number on.
    if (!refused("tel")) dial_alert::showForURL(request.url);
    result = false;
  }
  request_.reset();
  return result;
}

bool SchemeProtocolModel::jscallAction() {
  auto page = webController();
  if (!page || !request_) return false;
  std::string script = request_->url;
  const std::string prefix = kJscallPrefix;
  for (auto at = script.find(prefix); at != std::string::npos; at = script.find(prefix, at)) script.erase(at, prefix.size());

  auto text = page->loadJavaScriptFromString(script);
  // No result, a result that is not a JSON object, or one that JSResultModel cannot map ends here
  // with no action.
  if (!text) return false;
  auto parsed = base::json_text::parse(*text);
  if (!parsed || !parsed->is_object()) return false;
  const nlohmann::json& object = *parsed;
  auto mapped = JSResultModel::fromJSON(object);
  if (!mapped) return false;
  const JSResultModel& result = *mapped.value();

  auto url = result.url().text();
  auto target = result.target().text();
  // Any url beginning "http" (https too) is a page to show. A new tab comes first, then a
  // refreshed node, else a load into the named target; share and pay are then skipped.
  if (startsWith(url, "http")) {
    if (result.isNewOpenTab()) {
      ControlsActionVM::pushPage(*page, *url);
    } else if (result.isRefresNode()) {
      page->refreshNodeWithURL(*url, UIWebViewController::FinishedBlock{});
    } else {
      page->loadRequest(web::WebView::requestWithURL(*url), target);
    }
    return false;
  }
  // Reached only without an http url; a url starting "share" wins over the target, so a share
  // result never starts a payment.
  if (startsWith(url, "share")) {
    base::log::info("分享");
    shareActionWithResult(result);
  } else if (startsWith(target, "wxpay")) {
    WXPayWithResult(object);
  } else if (startsWith(target, "alipay")) {
    ALiPayWithResult(object);
  }
  return false;
}

bool SchemeProtocolModel::httpAction() {
  auto page = webController();
  // With no page or no request, the load goes on.
  if (!page || !request_) return true;
  const std::string& url = request_->url;
  if (UIWebViewController::isBackendURL(url)) {
    // A backend URL with a fragment becomes this page's request and turns reloads on. Without one,
    // a new page is pushed unless reloads are already on. The answer is the flag afterwards.
    if (url.find('#') != std::string::npos) {
      page->setRequest(*request_);
      page->setPermissionReload(true);
    } else if (!page->permissionReload()) {
      ControlsActionVM::pushPage(*page, url);
    }
    return page->permissionReload();
  }
  const std::string gateway = foundation::BuildSettings::webPayGatewayHost();
  // An empty gateway counts as no match, since finding "" would match every URL. Other sites are
  // pushed as a level-one page and stopped until the page allows reloads; after that they load in
  // place.
  if (gateway.empty() || url.find(gateway) == std::string::npos) {
    if (!page->permissionReload()) {
      if (auto nav = page->navigationController()) {
        auto pushed = LevelOneViewController::initWithURLRequest(*request_);
        if (auto name = appName()) pushed->setTitle(*name);
        pushed->setHidesBottomBarWhenPushed(true);
        nav->pushViewController(pushed, true);
      }
    }
    return page->permissionReload();
  }
  // The pay gateway always loads in place and turns reloads on for this page.
  page->setPermissionReload(true);
  if (auto name = appName()) page->setTitle(*name);
  return true;
}

bool SchemeProtocolModel::loginAction() {
  auto page = webController();
  auto nav = page ? page->navigationController() : nullptr;
  if (!nav) return false;
  // The screen runs this block, so it holds the screen weakly.
  auto screenSlot = std::make_shared<std::weak_ptr<ui::ViewController>>();
  // When the screen calls this block, it pops itself off its own navigation stack and posts the
  // login notification.
  auto screen = ScreenRegistry::shared().loginScreen([screenSlot](const nlohmann::json&) {
    if (auto login = screenSlot->lock())
      if (auto loginNav = login->navigationController()) loginNav->popViewControllerAnimated(true);
    base::NotificationCenter::defaultCenter().post(kLoginNotification, kLoginObject);
  });
  if (!screen) return false;
  *screenSlot = screen;
  nav->pushViewController(screen, true);
  return false;
}

bool SchemeProtocolModel::settingAction() {
  auto page = webController();
  auto nav = page ? page->navigationController() : nullptr;
  if (!nav) return false;
  // Same weak slot as in loginAction(): the setting screen's block pops it without keeping it
  // alive.
  auto screenSlot = std::make_shared<std::weak_ptr<ui::ViewController>>();
  auto screen = ScreenRegistry::shared().settingScreen(
      [screenSlot](const std::shared_ptr<foundation::ResponseModel>&) {
        if (auto setting = screenSlot->lock())
          if (auto settingNav = setting->navigationController()) settingNav->popViewControllerAnimated(true);
      });
  if (!screen) return false;
  *screenSlot = screen;
  nav->pushViewController(screen, true);
  return false;
}

bool SchemeProtocolModel::messageAction() {
  auto page = webController();
  auto nav = page ? page->navigationController() : nullptr;
  if (!nav) return false;
  auto screen = ScreenRegistry::shared().messageScreen();
  if (!screen) return false;
  screen->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(screen, true);
  return false;
}

bool SchemeProtocolModel::shareActionWithResult(const JSResultModel& result) {
  auto page = webController();
  if (!page) return false;
  const auto& content = result.content().raw();
  std::string cnt, link;
  // The shared text is cnt, two spaces, then the link; missing members give empty parts, e.g. only
  // url "u" gives "  u".
  if (content.is_object()) {
    if (auto it = content.find("cnt"); it != content.end()) cnt = queryText(*it);
    if (auto it = content.find("url"); it != content.end()) link = queryText(*it);
  }
  if (!ScreenRegistry::shared().presentShare(*page, cnt + "  " + link, nullptr)) return false;
  // From iOS 8 on the page reloads behind the share sheet.
  if (TemplateModel::systemVersion() >= 8.0) page->reload();
  return false;
}

bool SchemeProtocolModel::WXPayWithResult(const nlohmann::json& order) {
  auto page = webController();
  // A payment the registry does not start leaves every earlier wait as it was.
  if (!ScreenRegistry::shared().WXPayWithDic(order)) return false;
  wxpaydic_ = order;
  setPayCallbackState("pending (trade_no=" + tradeNoOf(order) + "): waits for the payment's success");

  // A newer payment anywhere ends the wait of an older one: the next success is this order's.
  auto self = shared_from_this();
  if (auto older = latestPayer().lock(); older && older != self) older->endPayCallback();
  latestPayer() = self;

  if (page)
    if (auto nav = page->navigationController()) nav->popViewControllerAnimated(true);

  // One observer per bridge: a second payment from the same bridge reuses it and only replaces
  // wxpaydic_.
  if (!payObserver_) {
    std::weak_ptr<SchemeProtocolModel> weakSelf = self;
    payObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        self, kPayNotification, std::nullopt, [weakSelf](const base::Notification& note) {
          if (auto bridge = weakSelf.lock()) bridge->getOrderPayResult(note);
        });
  }
  // Released by endPayCallback(), on success or when another bridge pays later.
  pendingSelf_ = self;
  return false;
}

bool SchemeProtocolModel::ALiPayWithResult(const nlohmann::json& order) {
  auto page = webController();
  if (!ScreenRegistry::shared().ALiPayWithDic(order)) return false;
  if (page)
    if (auto nav = page->navigationController()) nav->popViewControllerAnimated(true);
  return false;
}

void SchemeProtocolModel::getOrderPayResult(const base::Notification& notification) {
  // Any other notification object leaves the wait on, so a later success still answers; after the
  // wait ends, wxpaydic_ is empty and nothing is sent.
  if (notification.object != kPaySuccess || !wxpaydic_) return;
  // This bridge may be held only by its pending call-back: keep it for the rest of the call.
  auto keep = shared_from_this();
  // Sent before ending, because endPayCallback() clears the wxpaydic_ that sendPayCallback() reads
  // by reference.
  sendPayCallback(*wxpaydic_);
  endPayCallback();
}

std::string SchemeProtocolModel::payCallbackState() {
  auto& state = callbackRecord();
  std::lock_guard lock(state.mutex);
  return state.text;
}

std::string SchemeProtocolModel::payCallbackURL(const nlohmann::json& order) {
  std::string root = foundation::BuildSettings::payCallbackRoot();
  while (!root.empty() && root.back() == '/') root.pop_back();
  std::string tradeNo;
  if (order.is_object())
    if (auto it = order.find("trade_no"); it != order.end()) tradeNo = queryText(*it);
  using base::url::percentEscape;
  // The appid, trade_no and session id are percent-escaped; a missing trade_no leaves "trade_no="
  // with nothing after it.
  return root + "/index.php?m=product&c=cart&a=call_back_url&appid=" +
         percentEscape(foundation::Config::sharedConfig().appid()) + "&out_trade_no=out_trade_no&trade_no=" +
         percentEscape(tradeNo) + "&result=success&session_id=" + percentEscape(memberSessionId());
}

void SchemeProtocolModel::sendPayCallback(const nlohmann::json& order) {
  net::HttpRequest request;
  request.method = "GET";
  request.url = payCallbackURL(order);
  std::vector<std::string> secrets;
  // The session id travels in the URL, so both its raw and escaped forms are masked out of logged
  // errors.
  if (auto id = memberSessionId(); !id.empty()) secrets = {id, base::url::percentEscape(id)};
  const std::string tradeNo = "(trade_no=" + tradeNoOf(order) + ")";
  setPayCallbackState("sent " + tradeNo + ", waiting for the answer");
  net::HttpClient::send(
      std::move(request),
      [secrets, tradeNo](const std::shared_ptr<net::HttpOperation>& op) {
        if (op->error()) {
          const std::string why = base::log::redact(op->error()->description(), secrets);
          base::log::error("发生错误！{}", why);
          setPayCallbackState("failed " + tradeNo + ": " + why);
          return;
        }
        // A missing response counts as status 0 and is recorded as a failure.
        const int status = op->response() ? op->response()->status : 0;
        // Only 2xx counts; e.g. 302 records "failed (trade_no=...): HTTP 302".
        if (status < 200 || status >= 300) {
          base::log::error("发生错误！HTTP {}", status);
          setPayCallbackState("failed " + tradeNo + ": HTTP " + std::to_string(status));
          return;
        }
        base::log::info("OK");
        setPayCallbackState("answered " + tradeNo + ": OK (HTTP " + std::to_string(status) + ")");
      },
      payCallbackQueue());
}

void SchemeProtocolModel::endPayCallback() {
  if (payObserver_) {
    base::NotificationCenter::defaultCenter().removeObserver(payObserver_);
    // Zero marks "no observer" for the checks here, in the destructor and in WXPayWithResult().
    payObserver_ = 0;
  }
  wxpaydic_.reset();
  // Last: this may release the bridge; every caller holds it for the rest of its call.
  pendingSelf_.reset();
}

}  // namespace shell
