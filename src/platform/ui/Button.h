/*
 * Declares a Control subclass whose per-state appearance lives in four maps and is pushed into a
 * label and image view it owns. The overrides of setFrame and of the enabled, selected and
 * highlighted setters re-run refresh after Control applies the change, and the inset setters do
 * the same. dumpsSubview hides the two internal subviews, so a dump shows the button as the single
 * line from describe.
 */
#pragma once
// A button: title, title colour, image and background image per state, and its two subviews.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {

class Image;

class Button : public Control {
 public:
  enum class Type { Custom, System };

  explicit Button(Type type = Type::Custom);
  Button(Type type, const Rect& frame);
  static std::shared_ptr<Button> create(Type type = Type::Custom, const Rect& frame = {});

  std::string describe() const override;
  bool dumpsSubview(const View& child) const override {
    return &child != titleLabel_.get() && &child != imageView_.get();
  }

  Type buttonType() const { return type_; }

  // Per-state values; a state without its own value shows the normal state's.
  void setTitle(std::optional<std::string> title, ControlState state = ControlStateNormal);
  // Returns nullopt only when the state itself, its disabled, highlighted or selected bits and the
  // normal state all lack an entry.
  std::optional<std::string> titleForState(ControlState state) const;
  void setTitleColor(std::optional<Color> color, ControlState state = ControlStateNormal);
  std::optional<Color> titleColorForState(ControlState state) const;
  // A null image, like a nullopt title or colour, erases the state's entry so that state falls
  // back to other entries again.
  void setImage(std::shared_ptr<Image> image, ControlState state = ControlStateNormal);
  std::shared_ptr<Image> imageForState(ControlState state) const;
  void setBackgroundImage(std::shared_ptr<Image> image, ControlState state = ControlStateNormal);
  std::shared_ptr<Image> backgroundImageForState(ControlState state) const;

  // Values of the current state.
  std::optional<std::string> currentTitle() const { return titleForState(state()); }
  std::optional<Color> currentTitleColor() const { return titleColorForState(state()); }
  // Null when no state in the fallback chain has an image.
  std::shared_ptr<Image> currentImage() const { return imageForState(state()); }
  std::shared_ptr<Image> currentBackgroundImage() const { return backgroundImageForState(state()); }

  // The label and image view showing the current state (kept in step with it).
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

  const EdgeInsets& contentEdgeInsets() const { return contentInsets_; }
  // Changing any inset re-lays out both subviews at once through refresh.
  void setContentEdgeInsets(EdgeInsets i) { contentInsets_ = i; refresh(); }
  const EdgeInsets& titleEdgeInsets() const { return titleInsets_; }
  void setTitleEdgeInsets(EdgeInsets i) { titleInsets_ = i; refresh(); }
  const EdgeInsets& imageEdgeInsets() const { return imageInsets_; }
  void setImageEdgeInsets(EdgeInsets i) { imageInsets_ = i; refresh(); }

  void setFrame(const Rect& frame) override;
  void setEnabled(bool e) override;
  void setSelected(bool s) override;
  void setHighlighted(bool h) override;

  // Sends the actions of the events (the button's own name for sendActionsForControlEvents).
  void sendActions(std::uint32_t events) { sendActionsForControlEvents(events); }

 private:
  void refresh();
  template <typename T>
  static std::optional<T> lookup(const std::map<std::uint32_t, T>& m, ControlState state);

  Type type_;
  // Keys are ControlState bit sets, so a combined state can hold its own entry apart from its
  // single bits.
  std::map<std::uint32_t, std::string> titles_;
  std::map<std::uint32_t, Color> titleColors_;
  std::map<std::uint32_t, std::shared_ptr<Image>> images_;
  std::map<std::uint32_t, std::shared_ptr<Image>> backgroundImages_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> imageView_;
  EdgeInsets contentInsets_, titleInsets_, imageInsets_;
};

}  // namespace ui
