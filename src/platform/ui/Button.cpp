/*
 * Keeps per-state titles, colours and images in maps keyed by ControlState bits and mirrors the
 * current state's values into the title label and image view. Every setter and every state or
 * frame change calls refresh, the one place the subviews are updated, so a setter that skips it
 * leaves them stale. lookup resolves a state without its own entry by trying its single bits, then
 * the normal state.
 */
#include "platform/ui/Button.h"

#include <algorithm>

#include "platform/ui/TreeDump.h"

namespace ui {

Button::Button(Type type) : Button(type, Rect()) {}

Button::Button(Type type, const Rect& frame)
    : Control(frame), type_(type), titleLabel_(std::make_shared<Label>()), imageView_(std::make_shared<ImageView>()) {
  // System buttons get a 15-point font and a blue normal title colour, custom ones 17 points and
  // white; the colour is stored as the normal-state entry, so setTitleColor can replace or erase
  // it.
  titleLabel_->setFont(Font::system(type == Type::System ? 15 : 17));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  if (type == Type::System) titleColors_[ControlStateNormal] = Color::rgba(0, 122 / 255.0, 1);
  else titleColors_[ControlStateNormal] = Color::whiteColor();
  addSubview(imageView_);
  addSubview(titleLabel_);
  // Runs once after both subviews are added so they start with the normal-state values and frames.
  refresh();
}

std::shared_ptr<Button> Button::create(Type type, const Rect& frame) { return std::make_shared<Button>(type, frame); }

template <typename T>
std::optional<T> Button::lookup(const std::map<std::uint32_t, T>& m, ControlState state) {
  auto it = m.find(state);
  if (it != m.end()) return it->second;
  // A combined state falls back to its most telling single bit, then to normal.
  for (std::uint32_t bit : {std::uint32_t(ControlStateDisabled), std::uint32_t(ControlStateHighlighted),
                            std::uint32_t(ControlStateSelected)}) {
    if (state & bit) {
      it = m.find(bit);
      if (it != m.end()) return it->second;
    }
  }
  it = m.find(ControlStateNormal);
  if (it != m.end()) return it->second;
  return std::nullopt;
}

void Button::setTitle(std::optional<std::string> title, ControlState state) {
  if (title) titles_[state] = *title;
  else titles_.erase(state);
  refresh();
}

std::optional<std::string> Button::titleForState(ControlState state) const { return lookup(titles_, state); }

void Button::setTitleColor(std::optional<Color> color, ControlState state) {
  if (color) titleColors_[state] = *color;
  else titleColors_.erase(state);
  refresh();
}

std::optional<Color> Button::titleColorForState(ControlState state) const { return lookup(titleColors_, state); }

void Button::setImage(std::shared_ptr<Image> image, ControlState state) {
  if (image) images_[state] = std::move(image);
  else images_.erase(state);
  refresh();
}

std::shared_ptr<Image> Button::imageForState(ControlState state) const {
  return lookup(images_, state).value_or(nullptr);
}

void Button::setBackgroundImage(std::shared_ptr<Image> image, ControlState state) {
  if (image) backgroundImages_[state] = std::move(image);
  else backgroundImages_.erase(state);
  refresh();
}

std::shared_ptr<Image> Button::backgroundImageForState(ControlState state) const {
  return lookup(backgroundImages_, state).value_or(nullptr);
}

void Button::setFrame(const Rect& frame) {
  Control::setFrame(frame);
  refresh();
}

void Button::setEnabled(bool e) {
  Control::setEnabled(e);
  refresh();
}
void Button::setSelected(bool s) {
  Control::setSelected(s);
  refresh();
}
void Button::setHighlighted(bool h) {
  Control::setHighlighted(h);
  refresh();
}

void Button::refresh() {
  titleLabel_->setText(currentTitle().value_or(""));
  // When no colour is found the label keeps whatever colour it last had.
  if (auto c = currentTitleColor()) titleLabel_->setTextColor(*c);
  imageView_->setImage(currentImage());
  // Hiding follows content, so an empty title string hides the label just as a missing title does.
  titleLabel_->setHidden(titleLabel_->text().empty());
  imageView_->setHidden(imageView_->image() == nullptr);
  Rect b = bounds();
  // Each subview fills the bounds less the content insets and its own insets, clamped at zero:
  // with bounds at origin 0 and width 100, content left and right 10 and title left 5, the label
  // starts at x 15 and is 75 wide.
  titleLabel_->setFrame(Rect(b.x() + contentInsets_.left + titleInsets_.left, b.y() + contentInsets_.top + titleInsets_.top,
                             std::max(0.0, b.width() - contentInsets_.left - contentInsets_.right - titleInsets_.left - titleInsets_.right),
                             std::max(0.0, b.height() - contentInsets_.top - contentInsets_.bottom - titleInsets_.top - titleInsets_.bottom)));
  imageView_->setFrame(Rect(b.x() + contentInsets_.left + imageInsets_.left, b.y() + contentInsets_.top + imageInsets_.top,
                            std::max(0.0, b.width() - contentInsets_.left - contentInsets_.right - imageInsets_.left - imageInsets_.right),
                            std::max(0.0, b.height() - contentInsets_.top - contentInsets_.bottom - imageInsets_.top - imageInsets_.bottom)));
}

std::string Button::describe() const {
  std::string s;
  // Parts are joined by single spaces and an empty title is left out, so an image-only button's
  // line starts with "image=".
  if (auto t = currentTitle(); t && !t->empty()) s += "\"" + *t + "\"";
  if (auto i = currentImage()) s += (s.empty() ? "" : " ") + std::string("image=") + describeImage(i);
  if (auto b = currentBackgroundImage()) s += (s.empty() ? "" : " ") + std::string("background=") + describeImage(b);
  if (!isEnabled()) s += " disabled";
  if (isSelected()) s += " selected";
  return s;
}

}  // namespace ui
