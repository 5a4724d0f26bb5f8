/*
 * Handles the application's launch and outside callbacks. At launch it builds the window,
 * registers the share, push and WeChat clients, loads the config, opens the local key-value store
 * on a thread of its own, and asks a registered factory for the shell view model, whose finished
 * block later swaps the window's root. The store is held as a shared future, so database() waits
 * for the open to finish, and setDatabase swaps in a value that is already ready. Incoming URLs go
 * through the Alipay result check, then share handling, the share client and WeChat, in that
 * order; WeChat responses drive login and the pay alerts.
 */
#include "foundation/AppDelegate.h"

#include <algorithm>
#include <cctype>

#include "foundation/AppHTTPManagerRequests.h"
#include "foundation/BuildSettings.h"
#include "foundation/Config.h"
#include "foundation/PushHandling.h"
#include "foundation/ShareHandling.h"
#include "foundation/StringCategory.h"
#include "foundation/WeChatLoginHandling.h"
#include "platform/base/JsonText.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Url.h"
#include "platform/services/AlipayClient.h"
#include "platform/services/ShareClient.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"

namespace foundation {

namespace {

const char* const kSafepayHost = "safepay";
const char* const kPayResultTitle = "支付结果";
const char* const kPayFailedMessage = "支付失败,请稍后再试";
const char* const kOKButton = "OK";
const char* const kPaySuccess = "success";

// A function-local static, so a factory can be set before any delegate exists and the object is
// built on first use.
ShellViewModelFactory& shellFactory() {
  static ShellViewModelFactory factory;
  return factory;
}

}  // namespace

std::shared_ptr<AppDelegate> AppDelegate::shared() {
  // Null when the application's delegate is missing or is not an AppDelegate.
  return std::dynamic_pointer_cast<AppDelegate>(ui::Application::shared().delegate());
}

void AppDelegate::setShellViewModelFactory(ShellViewModelFactory factory) {
  shellFactory() = std::move(factory);
}

AppDelegate::~AppDelegate() {
  // No open outlives the delegate (the file's folder may go with it).
  if (database_.valid()) database_.wait();
}

void AppDelegate::setupDatabase() {
  const std::string path = string_category::databasePathWithFileName(kDatabaseFileName);
  // A thread of its own rather than the global queue, whose workers may all be busy with
  // downloads when the store is wanted. An earlier open still running is waited for when
  // its future is replaced.
  database_ = std::async(std::launch::async, [path] {
                std::string error;
                auto database = store::KeyValueStore::open(path, &error);
                if (!database) base::log::error("the local store could not be opened: {}", error);
                return database;
              }).share();
}

const std::shared_ptr<store::KeyValueStore>& AppDelegate::database() const {
  static const std::shared_ptr<store::KeyValueStore> none;
  // Before any open has started the future is invalid, so a static empty pointer keeps the
  // returned reference valid; otherwise get() waits for the open and yields null if it failed.
  return database_.valid() ? database_.get() : none;
}

void AppDelegate::setDatabase(std::shared_ptr<store::KeyValueStore> db) {
  // A promise fulfilled at once gives a future that database() reads without waiting, through the
  // same member the async open uses.
  std::promise<std::shared_ptr<store::KeyValueStore>> ready;
  ready.set_value(std::move(db));
  database_ = ready.get_future().share();
}

bool AppDelegate::didFinishLaunchingWithOptions(ui::Application& app, const nlohmann::json& launchOptions) {
  window_ = ui::Window::create();
  window_->setBackgroundColor(ui::Color::whiteColor());

  services::ShareClient::shared().setAppKey(BuildSettings::shareAppKey());

  Config::sharedConfig();
  Config::installAllConfig();

  PushHandling::current().handleLaunching(launchOptions);

  services::WeChatClient::shared().registerApp(BuildSettings::wechatAppId());

  setupDatabase();

  // The factory is called only when it tests true; a factory that yields null leads to the
  // bare-window path below.
  if (auto& factory = shellFactory()) appViewModel_ = factory();
  if (!appViewModel_) {
    // Without a shell there is nothing to show but the white window; the foundation still runs.
    base::log::error("no shell view model is registered");
    window_->makeKeyAndVisible();
    return true;
  }

  // The finished block is stored in the view model, so it holds a weak pointer to avoid keeping
  // the delegate alive; once the delegate or its window is gone, the block does nothing.
  std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
  appViewModel_->setFinishedBlock([weakSelf](std::shared_ptr<ui::ViewController> root) {
    auto self = weakSelf.lock();
    if (!self || !self->window_) return;
    self->window_->setRootViewController(std::move(root));
    ui::Application::shared().setStatusBarHidden(false);
  });

  window_->setRootViewController(appViewModel_->viewController());
  window_->makeKeyAndVisible();
  return true;
}

void AppDelegate::didRegisterUserNotificationSettings(ui::Application& app, unsigned) {
  app.registerForRemoteNotifications();
}

void AppDelegate::didReceiveRemoteNotification(ui::Application&, const nlohmann::json& userInfo) {
  PushHandling::current().handleReceiveNotification(userInfo);
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(ui::Application&, const std::string& token) {
  std::string hex = string_category::parseWithToken(token);
  pushToken_.set(hex);
  // The token is kept twice, as the hex text parseWithToken gives and in upper case (for example
  // "ab12" and "AB12"). The raw token, not the hex, goes to push handling and to the registration
  // request, whose answer is ignored.
  std::transform(hex.begin(), hex.end(), hex.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  pushTokenUpper_.set(hex);
  PushHandling::current().registerDevice(token);
  AppHTTPManagerBase::requestRegisteredWithToken(token, [](const nlohmann::json&, const std::optional<net::Error>&) {});
}

bool AppDelegate::handleOpenURL(ui::Application&, const std::string& url) {
  if (ShareHandling::current().handleOpenURL(url)) return true;
  return services::WeChatClient::shared().handleOpenURL(url, shared_from_this());
}

bool AppDelegate::openURL(ui::Application&, const std::string& url, const std::string&, const nlohmann::json&) {
  auto parts = base::url::parse(url);
  // Only a URL whose host is the safepay host reaches Alipay. It still falls through to the
  // handlers below, so the return value comes from them alone.
  if (parts && parts->host == kSafepayHost) {
    services::AlipayClient::shared().processOrderWithPaymentResult(url, [](const nlohmann::json& result) {
      // The result comes from a URL anyone can open: written so that no text in it can fail.
      base::log::info("result = {}", base::json_text::dump(result));
      // A result that is not an object, or that lacks "result", gives null JSON, which is dumped
      // rather than read as a string.
      const nlohmann::json entry = result.is_object() && result.contains("result") ? result["result"] : nlohmann::json();
      base::log::info("result = {}", entry.is_string() ? entry.get<std::string>() : base::json_text::dump(entry));
    });
  }
  if (ShareHandling::current().handleOpenURL(url)) return true;
  if (services::ShareClient::shared().handleOpenURL(url)) return true;
  return services::WeChatClient::shared().handleOpenURL(url, shared_from_this());
}

void AppDelegate::onResp(const services::WeChatResponse& response) {
  using Kind = services::WeChatResponse::Kind;
  // Login goes on only for a successful auth response that carries a code.
  if (response.kind == Kind::Auth && response.errCode == 0 && response.code)
    WeChatLoginHandling::current().getWXUserInfo(*response.code);

  std::string title;
  // An alert shows for any non-zero errCode. For example, errCode -2 on a pay response shows
  // "支付结果" with the fixed failure text, and on other kinds an empty title with "errcode:-2".
  std::string message = "errcode:" + std::to_string(response.errCode);
  if (response.kind == Kind::Pay) {
    title = kPayResultTitle;
    message = kPayFailedMessage;
    if (response.errCode == 0) base::NotificationCenter::defaultCenter().post(kPayNotification, kPaySuccess);
  }
  if (response.errCode != 0) ui::AlertView::create(title, message, std::string(kOKButton))->show();
}

std::shared_ptr<AppInfoModel> currentAppInfoModel() {
  auto delegate = AppDelegate::shared();
  // Null when there is no AppDelegate or it has no shell view model.
  if (!delegate || !delegate->appViewModel()) return nullptr;
  return delegate->appViewModel()->appInfoModel();
}

}  // namespace foundation
