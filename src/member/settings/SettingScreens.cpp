/*
 * Registers the settings scene, then gives the shell a factory that builds the screen through
 * SettingViewController::init and hands it the shell's logout block.
 */
#include "member/settings/SettingScreens.h"

#include "member/settings/SettingViewController.h"
#include "shell/bridge/ScreenRegistry.h"

namespace member::setting_screens {

void registerScreens() {
  SettingViewController::registerScene();
  shell::ScreenRegistry::shared().setSettingScreenFactory(
      [](shell::ScreenRegistry::LogoutBlock logoutBlock) -> std::shared_ptr<ui::ViewController> {
        auto screen = SettingViewController::init();
        screen->setLogoutBlock(std::move(logoutBlock));
        return screen;
      });
}

}  // namespace member::setting_screens
