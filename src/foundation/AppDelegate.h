#pragma once
// The application delegate: brings the foundation up in a fixed order at launch, owns the
// window, the shell's view model and the local key/value store for the whole run, and
// receives what the system hands the application (URLs, push token and notifications, and
// the WeChat client's responses). Every screen reaches the view model and the store here.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/ShellViewModel.h"
#include "platform/ui/Application.h"

namespace store {
class KeyValueStore;
}
namespace ui {
class Window;
}

namespace foundation {

class AppDelegate : public ui::ApplicationDelegate, public std::enable_shared_from_this<AppDelegate> {
 public:
  // The shared application's delegate, when it is an AppDelegate (null otherwise).
  static std::shared_ptr<AppDelegate> shared();
  // How the launch creates the shell's view model (registered by the shell layer).
  static void setShellViewModelFactory(ShellViewModelFactory factory);

  const std::shared_ptr<ui::Window>& window() const { return window_; }
  void setWindow(std::shared_ptr<ui::Window> w) { window_ = std::move(w); }
  const std::shared_ptr<ShellViewModel>& appViewModel() const { return appViewModel_; }
  void setAppViewModel(std::shared_ptr<ShellViewModel> vm) { appViewModel_ = std::move(vm); }
  const std::shared_ptr<store::KeyValueStore>& database() const { return database_; }
  void setDatabase(std::shared_ptr<store::KeyValueStore> db) { database_ = std::move(db); }

  // Opens the key/value store on "userdata.sqlite" and keeps it in `database`.
  void setupDatabase();

 private:
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<ShellViewModel> appViewModel_;
  std::shared_ptr<store::KeyValueStore> database_;
};

// The portal description through the shared application's delegate; null until it arrived.
std::shared_ptr<AppInfoModel> currentAppInfoModel();

}  // namespace foundation
