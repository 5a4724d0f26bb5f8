#pragma once
// The headless view: a node of the interface tree that keeps its state (frame, look, subviews,
// layout rules) so that tests and the program can read what a screen shows.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/LayoutConstraint.h"

namespace ui {

class Image;
class ViewController;
class Window;

enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center, Top, Bottom, Left, Right };

class View : public std::enable_shared_from_this<View> {
 public:
  View();
  explicit View(const Rect& frame);
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // The class name shown in dumps ("View", "Button", or a subclass's own name).
  virtual std::string kind() const;
  // Extra text for dumps (label texts, button titles, image names); empty when nothing to add.
  virtual std::string describe() const;
  // Whether dumps list this subview (parts that describe() already covers are left out).
  virtual bool dumpsSubview(const View& child) const { return true; }

  // Geometry. The frame is in the superview's coordinates; bounds start at the content offset.
  const Rect& frame() const { return frame_; }
  virtual void setFrame(const Rect& frame);
  virtual Rect bounds() const;
  Point center() const { return {frame_.midX(), frame_.midY()}; }
  void setCenter(Point c);
  // The frame in the window's (root's) coordinates.
  Rect frameInWindow() const;

  // Look.
  bool isHidden() const { return hidden_; }
  virtual void setHidden(bool h) { hidden_ = h; }
  double alpha() const { return alpha_; }
  void setAlpha(double a) { alpha_ = a; }
  const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<Color> c) { backgroundColor_ = c; }
  const std::shared_ptr<Image>& backgroundImage() const { return backgroundImage_; }
  void setBackgroundImage(std::shared_ptr<Image> image) { backgroundImage_ = std::move(image); }
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double r) { cornerRadius_ = r; }
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double w) { borderWidth_ = w; }
  const std::optional<Color>& borderColor() const { return borderColor_; }
  void setBorderColor(std::optional<Color> c) { borderColor_ = c; }
  bool clipsToBounds() const { return clipsToBounds_; }
  void setClipsToBounds(bool c) { clipsToBounds_ = c; }
  const std::optional<Color>& tintColor() const { return tintColor_; }
  void setTintColor(std::optional<Color> c) { tintColor_ = c; }
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode m) { contentMode_ = m; }
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool e) { userInteractionEnabled_ = e; }
  int tag() const { return tag_; }
  void setTag(int t) { tag_ = t; }
  // Accessibility / debug name, used by dumps and by the driver's look-ups.
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }

  // Whether this view and every ancestor are visible (not hidden, alpha above zero).
  bool isVisibleInTree() const;

  // Tree.
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  void addSubview(const std::shared_ptr<View>& view);
  // Inserts at `index` (clamped to the number of subviews); index 0 is the backmost.
  void insertSubview(const std::shared_ptr<View>& view, std::size_t index);
  void insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
  void insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
  void removeFromSuperview();
  void bringSubviewToFront(const std::shared_ptr<View>& view);
  void sendSubviewToBack(const std::shared_ptr<View>& view);
  // The superview; empty when there is none (or while the superview is still being built).
  std::shared_ptr<View> superview() const;
  View* superviewPtr() const { return superview_; }
  bool isDescendantOf(const View* ancestor) const;
  // First view of the subtree (this one included) with the tag, depth first.
  std::shared_ptr<View> viewWithTag(int tag);
  // The window this view is in, if any.
  Window* window() const;

  // The controller whose root view this is (set by the controller when it loads its view).
  ViewController* owningController() const { return controller_; }
  void setOwningController(ViewController* c) { controller_ = c; }

  // Layout.
  // Called by layoutIfNeeded() after the rules held by this view are resolved.
  virtual void layoutSubviews() {}
  void setNeedsLayout() { needsLayout_ = true; }
  bool needsLayout() const { return needsLayout_; }
  // Resolves the rules held by this view, runs layoutSubviews(), then lays out the subviews.
  void layoutIfNeeded();
  virtual Size sizeThatFits(Size size) const { return frame_.size; }
  void sizeToFit();
  bool translatesAutoresizingMaskIntoConstraints() const { return translatesMask_; }
  void setTranslatesAutoresizingMaskIntoConstraints(bool t) { translatesMask_ = t; }
  const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return constraints_; }
  void addConstraint(const std::shared_ptr<LayoutConstraint>& c);
  void addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& cs);
  void removeConstraint(const std::shared_ptr<LayoutConstraint>& c);
  void removeConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& cs);

  // First responder (text input focus); one for the process.
  virtual bool canBecomeFirstResponder() const { return false; }
  virtual bool becomeFirstResponder();
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;
  static std::shared_ptr<View> currentFirstResponder();
  // Ends editing in this view's subtree; returns whether a responder resigned.
  bool endEditing();

  // Typed cast of shared_from_this() for subclasses that act as delegates of their parts.
  template <typename T>
  std::shared_ptr<T> sharedAs() {
    return std::dynamic_pointer_cast<T>(weak_from_this().lock());
  }

 protected:
  virtual void willMoveToSuperview(View* newSuperview) {}
  virtual void didMoveToSuperview() {}
  virtual void didAddSubview(View* subview) {}
  virtual void willRemoveSubview(View* subview) {}

 private:
  void detachChild(View* child);
  void resolveConstraints();

  Rect frame_;
  bool hidden_ = false;
  double alpha_ = 1;
  std::optional<Color> backgroundColor_;
  std::shared_ptr<Image> backgroundImage_;
  double cornerRadius_ = 0;
  double borderWidth_ = 0;
  std::optional<Color> borderColor_;
  std::optional<Color> tintColor_;
  bool clipsToBounds_ = false;
  ContentMode contentMode_ = ContentMode::ScaleToFill;
  bool userInteractionEnabled_ = true;
  int tag_ = 0;
  std::string name_;
  bool translatesMask_ = true;
  bool needsLayout_ = true;

  // The parent is a plain back pointer: the parent owns its children and clears this pointer
  // when it lets a child go or is destroyed, so it never dangles. It is not a weak_ptr so that
  // views can build their subviews in their constructors.
  View* superview_ = nullptr;
  ViewController* controller_ = nullptr;
  std::vector<std::shared_ptr<View>> subviews_;
  std::vector<std::shared_ptr<LayoutConstraint>> constraints_;
};

// Demangled class name of an object without namespaces ("ui::Button" -> "Button").
std::string className(const std::type_info& type);

}  // namespace ui
