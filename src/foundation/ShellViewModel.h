#pragma once
// What the application delegate and every screen need of the shell's view model, which
// lives in the shell layer: the launch placeholder, the completion that hands over the
// finished root, the portal description and the tab-bar controller.
#include <functional>
#include <memory>

namespace ui {
class ViewController;
class TabBarController;
}  // namespace ui

namespace foundation {

class AppInfoModel;

class ShellViewModel {
 public:
  using FinishedBlock = std::function<void(std::shared_ptr<ui::ViewController> root)>;
  virtual ~ShellViewModel() = default;

  // The launch placeholder, the window's first root.
  virtual std::shared_ptr<ui::ViewController> viewController() const = 0;
  virtual void setFinishedBlock(FinishedBlock block) = 0;
  // The portal description; null until it has arrived.
  virtual std::shared_ptr<AppInfoModel> appInfoModel() const = 0;
  // Root of the tab shell; null in the side-menu shell and before the shell is built.
  virtual std::shared_ptr<ui::TabBarController> tabBarController() const = 0;
};

// Creates the shell's view model; the shell layer registers it at start-up.
using ShellViewModelFactory = std::function<std::shared_ptr<ShellViewModel>()>;

}  // namespace foundation
