#pragma once
// The window: the root of the view tree, showing its root controller.
#include <memory>

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace ui {

class Window : public View {
 public:
  // A window as large as the main screen.
  Window();
  explicit Window(const Rect& frame);
  static std::shared_ptr<Window> create();
  ~Window() override;

  std::string describe() const override;

  const std::shared_ptr<ViewController>& rootViewController() const { return root_; }
  // Replaces the root; when the window is visible the old root disappears and the new appears.
  void setRootViewController(std::shared_ptr<ViewController> root);
  // Registers with the application as its key window and shows the root.
  void makeKeyAndVisible();
  bool isKeyWindow() const;
  bool isVisible() const { return visible_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<ViewController> root_;
  bool visible_ = false;
};

}  // namespace ui
