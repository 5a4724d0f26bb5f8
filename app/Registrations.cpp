/*
 * Registers the shell and member layers' screens, services and handlers by calling each layer's
 * registration function in turn, from the app view model to pay, so every caller gets the same
 * set.
 */
#include "app/Registrations.h"

#include "member/UserScreens.h"
#include "member/pay/PayRegistration.h"
#include "member/push/PushManager.h"
#include "member/settings/SettingScreens.h"
#include "member/share/ShareManager.h"
#include "shell/NativePages.h"
#include "shell/more/OverflowScreens.h"
#include "shell/shell/AppViewModel.h"

namespace app {

void registerProvidedScreensAndServices() {
  shell::AppViewModel::registerWithAppDelegate();
  member::setting_screens::registerScreens();
  member::ShareManager::registerWithShell();
  member::PushManager::registerWithFoundation();
  shell::overflow_screens::registerAll();
  shell::native_pages::registerAll();
  member::registerUserScreens();
  member::registerPay();
}

}  // namespace app
