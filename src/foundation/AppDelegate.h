#pragma once
// The application delegate: brings the foundation up in a fixed order at launch, owns the
// window, the shell's view model and the local key/value store for the whole run, and
// receives what the system hands the application (URLs, push token and notifications, and
// the WeChat client's responses). Every screen reaches the view model and the store here.
#include <future>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/ShellViewModel.h"
#include "platform/base/Log.h"
#include "platform/services/WeChatClient.h"
#include "platform/ui/Application.h"

namespace store {
class KeyValueStore;
}
namespace ui {
class Window;
}

namespace foundation {

class AppDelegate : public ui::ApplicationDelegate,
                    public services::WeChatResponseDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
 public:
  static constexpr const char* kDatabaseFileName = "userdata.sqlite";
  static constexpr const char* kPayNotification = "pay_notification";

  // The shared application's delegate, when it is an AppDelegate (null otherwise).
  static std::shared_ptr<AppDelegate> shared();
  // How the launch creates the shell's view model (registered by the shell layer).
  static void setShellViewModelFactory(ShellViewModelFactory factory);

  const std::shared_ptr<ui::Window>& window() const { return window_; }
  void setWindow(std::shared_ptr<ui::Window> w) { window_ = std::move(w); }
  const std::shared_ptr<ShellViewModel>& appViewModel() const { return appViewModel_; }
  void setAppViewModel(std::shared_ptr<ShellViewModel> vm) { appViewModel_ = std::move(vm); }
  // The store opened at launch; the first call after the launch waits for the open to end.
  const std::shared_ptr<store::KeyValueStore>& database() const;
  void setDatabase(std::shared_ptr<store::KeyValueStore> db);

  // Opens the key/value store on "userdata.sqlite" and keeps it in `database`. A file that
  // cannot be opened leaves `database` empty (logged); it is never replaced. The file is
  // opened on a thread of its own, so the launch goes on (and the portal description is
  // asked for) meanwhile; `database` waits for it.
  void setupDatabase();

  ~AppDelegate() override;

  // ---- application delegate
  // The launch sequence; always true.
  bool didFinishLaunchingWithOptions(ui::Application& app, const nlohmann::json& launchOptions) override;
  void didRegisterUserNotificationSettings(ui::Application& app, unsigned types) override;
  void didReceiveRemoteNotification(ui::Application& app, const nlohmann::json& userInfo) override;
  void didRegisterForRemoteNotificationsWithDeviceToken(ui::Application& app, const std::string& token) override;
  // URL routing, short form: the share manager, then the WeChat client.
  bool handleOpenURL(ui::Application& app, const std::string& url) override;
  // URL routing, full form: the Alipay return ("safepay"), then the share manager, the share
  // client and the WeChat client in turn.
  bool openURL(ui::Application& app, const std::string& url, const std::string& sourceApplication,
               const nlohmann::json& annotation) override;

  // ---- WeChat responses
  void onResp(const services::WeChatResponse& response) override;

 private:
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<ShellViewModel> appViewModel_;
  // The store, or the open started by setupDatabase() that will give it.
  std::shared_future<std::shared_ptr<store::KeyValueStore>> database_;
  // The push device token, in the hexadecimal forms it is written in: live secrets of the log.
  base::log::LiveSecret pushToken_, pushTokenUpper_;
};

// The portal description through the shared application's delegate; null until it arrived.
std::shared_ptr<AppInfoModel> currentAppInfoModel();

}  // namespace foundation
