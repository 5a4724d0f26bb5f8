/*
 * A row of equal-width buttons, one per title, whose selected look follows a set of indexes and a
 * mode. `initWithTitles` rebuilds the buttons and stores the handler. Each touch goes through
 * `segmentButtonPressed`, which updates `selected_` according to the mode and then calls the
 * handler with the position. Every change of mode or selection goes through `updateButtons`, which
 * derives each button's selected flag again from `selected_`. Skin images come in two kinds: the
 * first button uses the left images and every other button the right ones.
 */
#include "shell/messages/QDSegmentedButton.h"

#include <algorithm>

#include "platform/ui/ImageLoading.h"
#include "shell/conveniences/SkinImage.h"
#include "shell/templates/TemplateModel.h"

namespace shell {

QDSegmentedButton::QDSegmentedButton(const ui::Rect& frame) : ui::View(frame) { initData(); }

std::shared_ptr<QDSegmentedButton> QDSegmentedButton::initWithFrame(const ui::Rect& frame) {
  return std::make_shared<QDSegmentedButton>(frame);
}

void QDSegmentedButton::initData() {
  setBackgroundColor(ui::Color::clear());
  mode_ = 0;
  selected_.clear();
}

std::string QDSegmentedButton::describe() const {
  std::string out = "mode=" + std::to_string(mode_) + " selected=[";
  bool first = true;
  for (auto index : selected_) {
    out += (first ? "" : ",") + std::to_string(index);
    first = false;
  }
  return out + "]";
}

void QDSegmentedButton::initWithTitles(const std::vector<std::string>& titles, ActionHandler handler) {
  // Calling again removes the earlier buttons first, so the titles can be replaced.
  for (auto& button : buttonAry_) button->removeFromSuperview();
  buttonAry_.clear();
  const double W = frame().width();
  const double H = frame().height();
  // With no titles, `n` is 1 only so the division stays defined; no button is made. For example, a
  // frame of 300 by 36 with two titles gives buttons at x 0 and 150, each 150 wide and 34 high at
  // y 1.
  const double n = titles.empty() ? 1 : static_cast<double>(titles.size());
  std::weak_ptr<QDSegmentedButton> weak = sharedAs<QDSegmentedButton>();
  for (std::size_t i = 0; i < titles.size(); ++i) {
    auto button = ui::Button::create(ui::Button::Type::Custom,
                                     ui::Rect(static_cast<double>(i) * W / n, 1, W / n, H - 2));
    button->setName("segment" + std::to_string(i));
    button->setTitleColor(ui::Color::whiteColor());
    TemplateModel::modifyMessageWithButton(*button);
    button->setTitle(titles[i]);
    button->titleLabel()->setFont(ui::Font::boldSystem(18));
    button->setTag(static_cast<int>(i));
    setImageWithButton(button, i);
    button->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
      if (auto self = weak.lock()) self->segmentButtonPressed(sender);
    });
    addSubview(button);
    buttonAry_.push_back(button);
  }
  // `setSelectedIndex` does not call the handler, so storing it first changes nothing for this
  // first selection.
  handler_ = std::move(handler);
  setSelectedIndex(0);
}

void QDSegmentedButton::segmentButtonPressed(ui::View& sender) {
  // The position is found by pointer identity in `buttonAry_`, not by the button's tag.
  auto it = std::find_if(buttonAry_.begin(), buttonAry_.end(), [&sender](const auto& b) { return b.get() == &sender; });
  if (it == buttonAry_.end()) return;  // not one of this switch's segments
  const auto position = static_cast<std::size_t>(it - buttonAry_.begin());
  if (mode_ == 2) {
    Indexes next = selected_;
    // `erase` returns 0 when the index is absent, so the segment toggles. From {0}, pressing 1
    // gives {0,1} and pressing 0 gives {}.
    if (!next.erase(position)) next.insert(position);
    setSelectedIndexes(next);
  } else {
    setSelectedIndex(position);
  }
  // The handler runs in every mode after the selection has changed, also when the pressed segment
  // was already selected.
  if (handler_) handler_(position);
}

void QDSegmentedButton::setQdSegmentedButtonMode(unsigned mode) {
  mode_ = mode;
  updateButtons();
}

void QDSegmentedButton::setSelectedIndexes(const Indexes& indexes) {
  selected_ = indexes;
  updateButtons();
}

void QDSegmentedButton::setSelectedIndex(std::size_t index) {
  selected_ = Indexes{index};
  updateButtons();
}

void QDSegmentedButton::updateButtons() {
  if (buttonAry_.empty()) return;
  for (auto& button : buttonAry_) button->setSelected(false);
  // Mode 1 shows every segment deselected but keeps `selected_`, so switching back to another mode
  // shows the selection again.
  if (mode_ == 1) return;
  for (auto index : selected_)
    if (index < buttonAry_.size()) buttonAry_[index]->setSelected(true);
}

void QDSegmentedButton::setImageWithButton(const std::shared_ptr<ui::Button>& button, std::size_t index) {
  if (!button) return;
  using foundation::ResourceModel;
  const bool left = index == 0;
  const std::string normal = skin_image::url(left ? &ResourceModel::segmented_left : &ResourceModel::segmented_right);
  const std::string down =
      skin_image::url(left ? &ResourceModel::segmented_left_down : &ResourceModel::segmented_right_down);
  using State = ui::ControlState;
  // The down image is set for highlighted, selected and both together, so a pressed selected
  // segment keeps the down look. An empty URL leaves those states without an image.
  if (!down.empty())
    for (auto state : {static_cast<std::uint32_t>(ui::ControlStateHighlighted),
                       static_cast<std::uint32_t>(ui::ControlStateSelected),
                       static_cast<std::uint32_t>(ui::ControlStateSelected | ui::ControlStateHighlighted)})
      ui::ImageLoading::setBackgroundImageForState(button, static_cast<State>(state), down);
  if (!normal.empty()) ui::ImageLoading::setBackgroundImageForState(button, ui::ControlStateNormal, normal);
}

}  // namespace shell
