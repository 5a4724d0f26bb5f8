/*
 * Registers a factory in the scene registry for each of the seven member screens, all under the
 * login controller's storyboard name. It also wires the two recovery segues and gives the shell a
 * login-screen factory. This must run before UserLoginViewController::init or the recovery push
 * look their scenes up, since both instantiate by storyboard and scene name.
 */
#include "member/UserScreens.h"

#include "member/login/UserLoginViewController.h"
#include "member/password/ModifyUserPasswordViewController.h"
#include "member/recovery/QuestionViewController.h"
#include "member/recovery/ResetPasswordViewController.h"
#include "member/recovery/UserNameVerifiedViewController.h"
#include "member/register/UserProtocolViewController.h"
#include "member/register/UserRegisterViewController.h"
#include "platform/ui/SceneRegistry.h"
#include "shell/bridge/ScreenRegistry.h"

namespace member {

namespace {

// Every scene shares UserLoginViewController::kStoryboard, and the factory makes a new controller
// on each call.
template <typename Screen>
void scene(const char* identifier) {
  ui::SceneRegistry::shared().registerScene(UserLoginViewController::kStoryboard, identifier,
                                            [] { return std::make_shared<Screen>(); });
}

}  // namespace

void registerUserScreens() {
  scene<UserLoginViewController>(UserLoginViewController::kScene);
  scene<UserRegisterViewController>(UserRegisterViewController::kScene);
  scene<UserProtocolViewController>(UserProtocolViewController::kScene);
  scene<UserNameVerifiedViewController>(UserNameVerifiedViewController::kScene);
  scene<QuestionViewController>(QuestionViewController::kScene);
  scene<ResetPasswordViewController>(ResetPasswordViewController::kScene);
  scene<ModifyUserPasswordViewController>(ModifyUserPasswordViewController::kScene);

  auto& scenes = ui::SceneRegistry::shared();
  // The verified user name leads to the question step, which leads to the reset step; each segue
  // id comes from the controller that starts it.
  scenes.registerSegue(UserNameVerifiedViewController::kSegueQuestion, UserLoginViewController::kStoryboard,
                       QuestionViewController::kScene);
  scenes.registerSegue(QuestionViewController::kSegueReset, UserLoginViewController::kStoryboard,
                       ResetPasswordViewController::kScene);

  shell::ScreenRegistry::shared().setLoginScreenFactory(
      [](shell::ScreenRegistry::LoginFinished finished) -> std::shared_ptr<ui::ViewController> {
        // The shell's callback reaches the screen only when init found the scene and the callback
        // is non-empty; otherwise the screen, or nullptr, is returned as it is.
        auto screen = UserLoginViewController::init();
        if (screen && finished) screen->setLoginFinished(std::move(finished));
        return screen;
      });
}

}  // namespace member
