/*
 * Sets up the share client once, on the first shareInstance call. It sets the application key and
 * the platform list, with QQ first only when QQ is installed and supports its API, then the QQ and
 * WeChat keys. presentInController shows the sheet with the text, whether an image is given, and a
 * label naming the controller. registerWithShell connects the shell's share hooks and URL handling
 * to these static methods.
 */
#include "member/share/ShareManager.h"

#include <optional>

#include "foundation/AppDelegate.h"
#include "foundation/BuildSettings.h"
#include "foundation/Config.h"
#include "foundation/ShareHandling.h"
#include "foundation/models/AppInfoModel.h"
#include "member/share/ShareSheetView.h"
#include "platform/services/QQClient.h"
#include "platform/services/ShareClient.h"
#include "platform/ui/ViewController.h"
#include "shell/bridge/ScreenRegistry.h"

namespace member {

namespace {

// A description value as a key text: a text or a number; nothing when absent or empty.
std::optional<std::string> keyText(const json::Value& value) {
  // Only texts and numbers count; any other kind, or one that prints empty, gives nothing.
  if (!value.isText() && !value.isNumber()) return std::nullopt;
  std::string text = value.description();
  if (text.empty()) return std::nullopt;
  return text;
}

// The share client's application key (the second of the build's two keys, the analytics one).
std::string applicationKey() { return foundation::BuildSettings::analyticsAppKey(); }

}  // namespace

ShareManager& ShareManager::shareInstance() {
  static ShareManager manager;
  return manager;
}

ShareManager::ShareManager() {
  auto& client = services::ShareClient::shared();
  client.setAppKey(applicationKey());
  platForms_ = {kWeChatSession, kWeChatTimeline, kEmail, kSMS};
  const auto& qq = services::QQClient::shared();
  // QQ goes to the front of the list, and only when the client can use it.
  if (qq.isQQInstalled() && qq.isQQSupportApi()) platForms_.insert(platForms_.begin(), kQQ);
  setQQ();
  setWechat();
}

void ShareManager::setQQ() {
  const auto& config = foundation::Config::sharedConfig();
  std::string appId = config.qqAppID(), appKey = config.qqAppKEY();
  if (auto info = foundation::currentAppInfoModel()) {
    auto id = keyText(info->qqappid());
    auto key = keyText(info->qqappkey());
    // A portal giving only an id, for example, keeps both configuration keys.
    if (id && key) {
      appId = *id;
      appKey = *key;
    }
  }
  services::ShareClient::shared().setQQWithAppId(appId, appKey, "");
}

void ShareManager::setWechat() {
  const auto& config = foundation::Config::sharedConfig();
  services::ShareClient::shared().setWXWithAppId(config.wxAppID(), config.wxAppSecret(), "");
}

void ShareManager::presentInController(ui::ViewController& controller, const std::string& text,
                                       const ui::ImagePtr& image) {
  const auto& platforms = shareInstance().platForms();
  std::string over = controller.kind();
  // The label is the controller's kind, plus its quoted title when it has one, e.g.
  // SettingViewController "设置".
  if (!controller.title().empty()) over += " \"" + controller.title() + "\"";
  // Only whether an image exists is passed on, not the image itself.
  services::ShareClient::shared().presentSheetInController(over, applicationKey(), text, image != nullptr,
                                                           platforms);
}

bool ShareManager::handleOpenURL(const std::string& url) { return services::ShareClient::shared().handleOpenURL(url); }

void ShareManager::registerWithShell() {
  // The sheet shows over the window and takes every touch until it is closed.
  services::ShareClient::shared().setSheetObserver(&ShareSheetView::follow);
  foundation::ShareHandling handling;
  // The call builds the manager on first use, which registers the keys; its return is ignored.
  handling.shareInstance = [] { shareInstance(); };
  handling.handleOpenURL = [](const std::string& url) { return handleOpenURL(url); };
  foundation::ShareHandling::install(std::move(handling));
  shell::ScreenRegistry::shared().setShareEntry(
      [](ui::ViewController& controller, const std::string& text, const ui::ImagePtr& image) {
        presentInController(controller, text, image);
      });
}

}  // namespace member
