#include "foundation/AppDelegate.h"

#include <mutex>

#include "platform/base/Log.h"
#include "platform/store/KeyValueStore.h"

namespace foundation {

namespace {

ShellViewModelFactory& shellFactory() {
  static ShellViewModelFactory factory;
  return factory;
}

}  // namespace

std::shared_ptr<AppDelegate> AppDelegate::shared() {
  return std::dynamic_pointer_cast<AppDelegate>(ui::Application::shared().delegate());
}

void AppDelegate::setShellViewModelFactory(ShellViewModelFactory factory) {
  shellFactory() = std::move(factory);
}

void AppDelegate::setupDatabase() {
  // Filled in with the launch sequence.
}

std::shared_ptr<AppInfoModel> currentAppInfoModel() {
  auto delegate = AppDelegate::shared();
  if (!delegate || !delegate->appViewModel()) return nullptr;
  return delegate->appViewModel()->appInfoModel();
}

}  // namespace foundation
