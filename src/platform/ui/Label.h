#pragma once
// A text label.
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

enum class TextAlignment { Left, Center, Right, Justified, Natural };

class Label : public View {
 public:
  // Like the platform's, it takes no touches unless told to: touches go to the views beneath.
  Label() { setUserInteractionEnabled(false); }
  explicit Label(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

  std::string describe() const override;

  const std::string& text() const { return text_; }
  void setText(std::string t) { text_ = std::move(t); }
  const Color& textColor() const { return textColor_; }
  void setTextColor(Color c) { textColor_ = c; }
  const Font& font() const { return font_; }
  void setFont(Font f) { font_ = std::move(f); }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; }
  int numberOfLines() const { return lines_; }
  void setNumberOfLines(int n) { lines_ = n; }

  // An estimate of the text's size: there is no font rasteriser, so a wide (CJK) character is
  // as wide as the font size and other characters 0.55 of it; a line is 1.2 font sizes high.
  Size sizeThatFits(Size size) const override;

 private:
  std::string text_;
  Color textColor_ = Color::blackColor();
  Font font_ = Font::system(17);
  TextAlignment alignment_ = TextAlignment::Natural;
  int lines_ = 1;
};

// Text helpers shared by the text views.
namespace text {
// Length in UTF-16 code units (what the platform's text ranges count).
std::size_t utf16Length(const std::string& utf8);
// Byte offset in `utf8` of the UTF-16 offset `units` (clamped to the text's end).
std::size_t byteOffsetOfUtf16(const std::string& utf8, std::size_t units);
// The text split into UTF-8 encoded characters (code points).
std::vector<std::string> characters(const std::string& utf8);
}  // namespace text

}  // namespace ui
