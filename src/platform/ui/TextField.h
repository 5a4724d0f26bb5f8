#pragma once
// A one-line text input with a delegate that may refuse editing, changes and return.
#include <memory>
#include <string>

#include "platform/base/Log.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"

namespace ui {

class TextField;

// A range of text in UTF-16 code units, as the platform counts.
struct TextRange {
  std::size_t location = 0;
  std::size_t length = 0;
};

enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, EmailAddress, DecimalPad };
enum class ReturnKeyType { Default, Go, Next, Search, Send, Done };

class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField& field) { return true; }
  virtual void textFieldDidBeginEditing(TextField& field) {}
  virtual bool textFieldShouldEndEditing(TextField& field) { return true; }
  virtual void textFieldDidEndEditing(TextField& field) {}
  virtual bool textFieldShouldChangeCharacters(TextField& field, TextRange range, const std::string& replacement) {
    return true;
  }
  virtual bool textFieldShouldClear(TextField& field) { return true; }
  virtual bool textFieldShouldReturn(TextField& field) { return true; }
};

class TextField : public Control {
 public:
  using Control::Control;

  std::string describe() const override;

  const std::string& text() const { return text_; }
  // Sets the text by code: no delegate is asked and no event is sent.
  void setText(std::string t) {
    text_ = std::move(t);
    textChanged();
  }
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string p) { placeholder_ = std::move(p); }
  const Font& font() const { return font_; }
  void setFont(Font f) { font_ = std::move(f); }
  const Color& textColor() const { return textColor_; }
  void setTextColor(Color c) { textColor_ = c; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; }
  KeyboardType keyboardType() const { return keyboard_; }
  void setKeyboardType(KeyboardType k) { keyboard_ = k; }
  ReturnKeyType returnKeyType() const { return returnKey_; }
  void setReturnKeyType(ReturnKeyType r) { returnKey_ = r; }
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool s) {
    secure_ = s;
    textChanged();
  }
  const std::shared_ptr<View>& leftView() const { return leftView_; }
  void setLeftView(std::shared_ptr<View> v) { leftView_ = std::move(v); }
  const std::shared_ptr<View>& rightView() const { return rightView_; }
  void setRightView(std::shared_ptr<View> v) { rightView_ = std::move(v); }
  bool clearsOnBeginEditing() const { return clearsOnBegin_; }
  void setClearsOnBeginEditing(bool c) { clearsOnBegin_ = c; }

  void setDelegate(std::weak_ptr<TextFieldDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }

  bool isEditing() const { return editing_; }
  bool canBecomeFirstResponder() const override { return isEnabled(); }
  // Asks the delegate, then starts editing (editing-did-begin).
  bool becomeFirstResponder() override;
  // Asks the delegate, then ends editing (editing-did-end).
  bool resignFirstResponder() override;

  // A user's typing: replaces `range` with `replacement` when the delegate agrees, then sends
  // editing-changed. Starts editing first when needed. Returns whether the text changed.
  bool replaceCharacters(TextRange range, const std::string& replacement);
  // Types each character at the end, as a keyboard would. Returns the number accepted.
  std::size_t typeText(const std::string& text);
  // The return key: asks the delegate, then sends editing-did-end-on-exit.
  bool pressReturn();

 private:
  // The text of a secure field is a live secret of the log while the field holds it.
  void textChanged();

  std::string text_;
  std::string placeholder_;
  Font font_ = Font::system(17);
  Color textColor_ = Color::blackColor();
  TextAlignment alignment_ = TextAlignment::Natural;
  KeyboardType keyboard_ = KeyboardType::Default;
  ReturnKeyType returnKey_ = ReturnKeyType::Default;
  bool secure_ = false;
  bool clearsOnBegin_ = false;
  bool editing_ = false;
  std::shared_ptr<View> leftView_, rightView_;
  std::weak_ptr<TextFieldDelegate> delegate_;
  base::log::LiveSecret secret_;
};

}  // namespace ui
