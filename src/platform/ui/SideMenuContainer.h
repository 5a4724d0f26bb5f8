#pragma once
// The side-menu container: a content controller with a left menu that slides in over a
// background image; one shared instance serves the application.
#include <memory>
#include <optional>

#include "platform/ui/Appearance.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

namespace ui {

class SideMenuContainer : public ViewController {
 public:
  // The process's container, created on first use.
  static std::shared_ptr<SideMenuContainer> sharedInstance();
  // Drops the shared container so the next sharedInstance() makes a new one (tests, relaunch).
  static void resetSharedInstance();

  SideMenuContainer();
  ~SideMenuContainer() override;

  std::string describe() const override;
  void loadView() override;
  StatusBarStyle preferredStatusBarStyle() const override;
  std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

  const std::shared_ptr<ViewController>& contentViewController() const { return content_; }
  void setContentViewController(std::shared_ptr<ViewController> controller, bool animated = false);
  const std::shared_ptr<ViewController>& leftMenuViewController() const { return leftMenu_; }
  void setLeftMenuViewController(std::shared_ptr<ViewController> controller);

  void presentLeftMenuViewController();
  void hideMenuViewController();
  bool isLeftMenuVisible() const { return menuVisible_; }

  const ImagePtr& backgroundImage() const { return backgroundImage_; }
  void setBackgroundImage(ImagePtr image);
  const std::shared_ptr<ImageView>& backgroundImageView() const { return backgroundView_; }

  // Status-bar style while the menu shows; while it is hidden the content decides.
  StatusBarStyle menuPreferredStatusBarStyle() const { return menuStatusBarStyle_; }
  void setMenuPreferredStatusBarStyle(StatusBarStyle style) { menuStatusBarStyle_ = style; }

  // The shadow the content casts over the menu.
  bool contentViewShadowEnabled() const { return shadowEnabled_; }
  void setContentViewShadowEnabled(bool enabled) { shadowEnabled_ = enabled; }
  const Color& contentViewShadowColor() const { return shadowColor_; }
  void setContentViewShadowColor(const Color& colour) { shadowColor_ = colour; }
  Size contentViewShadowOffset() const { return shadowOffset_; }
  void setContentViewShadowOffset(Size offset) { shadowOffset_ = offset; }
  double contentViewShadowOpacity() const { return shadowOpacity_; }
  void setContentViewShadowOpacity(double opacity) { shadowOpacity_ = opacity; }
  double contentViewShadowRadius() const { return shadowRadius_; }
  void setContentViewShadowRadius(double radius) { shadowRadius_ = radius; }

  // Views holding the menu's and the content's controller views.
  const std::shared_ptr<View>& menuContainerView() const { return menuContainer_; }
  const std::shared_ptr<View>& contentContainerView() const { return contentContainer_; }

 private:
  void install(const std::shared_ptr<ViewController>& child, const std::shared_ptr<View>& into);
  void uninstall(const std::shared_ptr<ViewController>& child);
  void placeContent();

  std::shared_ptr<ViewController> content_;
  std::shared_ptr<ViewController> leftMenu_;
  bool menuVisible_ = false;
  ImagePtr backgroundImage_;
  std::shared_ptr<ImageView> backgroundView_;
  std::shared_ptr<View> menuContainer_;
  std::shared_ptr<View> contentContainer_;
  StatusBarStyle menuStatusBarStyle_ = StatusBarStyle::Default;
  bool shadowEnabled_ = false;
  Color shadowColor_ = Color::blackColor();
  Size shadowOffset_{0, 0};
  double shadowOpacity_ = 0.4;
  double shadowRadius_ = 8;
};

}  // namespace ui
