/*
 * Declares an indicator that starts hidden and is shown while animating. With hidesWhenStopped,
 * which is on by default, it hides again when stopped.
 */
#pragma once
// A spinning activity indicator.
#include "platform/ui/View.h"

namespace ui {

class ActivityIndicatorView : public View {
 public:
  enum class Style { WhiteLarge, White, Gray };

  // Hidden from the start, matching hidesWhenStopped_ true and animating_ false.
  explicit ActivityIndicatorView(Style style = Style::White) : style_(style) { setHidden(true); }

  std::string describe() const override;

  Style style() const { return style_; }
  void setStyle(Style s) { style_ = s; }
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool h);
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }

 private:
  Style style_;
  bool hidesWhenStopped_ = true;
  bool animating_ = false;
};

}  // namespace ui
