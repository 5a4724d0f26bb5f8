#pragma once
// A multi-line text input (minimal).
#include <functional>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace ui {

class TextView : public ScrollView {
 public:
  using ScrollView::ScrollView;

  std::string describe() const override;

  const std::string& text() const { return text_; }
  void setText(std::string t) { text_ = std::move(t); }
  const Font& font() const { return font_; }
  void setFont(Font f) { font_ = std::move(f); }
  const Color& textColor() const { return textColor_; }
  void setTextColor(Color c) { textColor_ = c; }
  bool isEditable() const { return editable_; }
  void setEditable(bool e) { editable_ = e; }
  // Called after a user's typing changed the text.
  void setOnChange(std::function<void(TextView&)> f) { onChange_ = std::move(f); }

  bool canBecomeFirstResponder() const override { return editable_; }
  // A user's typing at the end of the text; false when not editable.
  bool typeText(const std::string& text);

 private:
  std::string text_;
  Font font_ = Font::system(12);
  Color textColor_ = Color::blackColor();
  bool editable_ = true;
  std::function<void(TextView&)> onChange_;
};

}  // namespace ui
