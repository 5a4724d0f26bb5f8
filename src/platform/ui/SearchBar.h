#pragma once
// A search field in a bar (minimal): text, placeholder, delegate.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"

namespace ui {

class Image;
class SearchBar;

class SearchBarDelegate {
 public:
  virtual ~SearchBarDelegate() = default;
  virtual bool searchBarShouldBeginEditing(SearchBar& bar) { return true; }
  virtual void searchBarTextDidBeginEditing(SearchBar& bar) {}
  virtual void searchBarTextDidEndEditing(SearchBar& bar) {}
  virtual void textDidChange(SearchBar& bar, const std::string& text) {}
  virtual void searchBarSearchButtonClicked(SearchBar& bar) {}
  virtual void searchBarCancelButtonClicked(SearchBar& bar) {}
};

class SearchBar : public View {
 public:
  using View::View;

  std::string describe() const override;

  const std::string& text() const { return text_; }
  // By code: no delegate call.
  void setText(std::string t) { text_ = std::move(t); }
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string p) { placeholder_ = std::move(p); }
  bool showsCancelButton() const { return showsCancel_; }
  void setShowsCancelButton(bool s) { showsCancel_ = s; }
  const std::optional<Color>& barTintColor() const { return barTint_; }
  void setBarTintColor(std::optional<Color> c) { barTint_ = c; }
  const std::shared_ptr<Image>& barBackgroundImage() const { return barImage_; }
  void setBarBackgroundImage(std::shared_ptr<Image> i) { barImage_ = std::move(i); }
  void setDelegate(std::weak_ptr<SearchBarDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }

  bool canBecomeFirstResponder() const override { return true; }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;

  // A user's typing at the end of the text; tells the delegate of the change.
  bool typeText(const std::string& text);
  // The keyboard's search key and the bar's cancel button.
  void pressSearch();
  void pressCancel();

 private:
  std::string text_;
  std::string placeholder_;
  bool showsCancel_ = false;
  std::optional<Color> barTint_;
  std::shared_ptr<Image> barImage_;
  std::weak_ptr<SearchBarDelegate> delegate_;
};

}  // namespace ui
