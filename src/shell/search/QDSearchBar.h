#pragma once
// The search page's bar: the type button, the keyword field in its outline, the search icon
// that turns into a clear button while editing, and (templates other than 1) a text button
// "搜索". It reports to its delegate only what the delegate answers.
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "shell/search/QDSearchBarDelegate.h"
#include "shell/search/RoundedView.h"

namespace shell {

class QDSearchBar : public ui::View, public ui::TextFieldDelegate {
 public:
  static constexpr const char* kSearchTitle = "搜索";
  static constexpr const char* kDefaultTypeTitle = "产品";

  explicit QDSearchBar(const ui::Rect& frame);
  ~QDSearchBar() override;

  // The bar with its parts built for the current template, outlined in `lineColor`.
  static std::shared_ptr<QDSearchBar> initWithFrame(const ui::Rect& frame, const RoundedView::LineColor& lineColor);
  // Outlined in the default red (0.79, 0.25, 0.28).
  static std::shared_ptr<QDSearchBar> initWithFrame(const ui::Rect& frame);
  // At x 10, y 20, 300 × 40.
  static std::shared_ptr<QDSearchBar> init();

  std::string kind() const override { return "QDSearchBar"; }
  std::string describe() const override;

  const std::shared_ptr<ui::Button>& leftButton() const { return leftButton_; }
  const std::shared_ptr<ui::TextField>& searchField() const { return searchField_; }
  const std::shared_ptr<ui::Button>& searchButton() const { return searchButton_; }
  // The text button "搜索"; nullptr for template 1.
  const std::shared_ptr<ui::Button>& textSearchButton() const { return textButton_; }
  const std::shared_ptr<RoundedView>& roundedView() const { return rounded_; }

  bool isClear() const { return isClear_; }
  void setDelegate(std::weak_ptr<QDSearchBarDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<QDSearchBarDelegate> delegate() const { return delegate_.lock(); }

  // Forwarded to the keyword field.
  std::string text() const { return searchField_ ? searchField_->text() : std::string(); }
  void setText(const std::string& text);
  std::string placehoder() const { return searchField_ ? searchField_->placeholder() : std::string(); }
  void setPlacehoder(const std::string& placeholder);

  void changeSelectName(const std::string& name);
  void didSelectWithLeftButton(ui::Button& button);
  void textChanged();

  bool isFirstResponder() const;
  bool becomeFirstResponder() override;
  // Ends the field's editing; always true.
  bool resignFirstResponder() override;

  // Text field answers.
  bool textFieldShouldBeginEditing(ui::TextField& field) override;
  void textFieldDidBeginEditing(ui::TextField& field) override;
  void textFieldDidEndEditing(ui::TextField& field) override;
  bool textFieldShouldReturn(ui::TextField& field) override;

 private:
  void setDefaultsWithColor(const RoundedView::LineColor& lineColor);
  void secondTemplate();
  void searchButtonTapped();
  void showSearchButtonImage(const std::string& url);
  // The delegate when it answers `operation`, else nullptr.
  std::shared_ptr<QDSearchBarDelegate> answering(QDSearchBarDelegate::Operation operation) const;

  std::shared_ptr<RoundedView> rounded_;
  std::shared_ptr<ui::Button> leftButton_;
  std::shared_ptr<ui::TextField> searchField_;
  std::shared_ptr<ui::Button> searchButton_;
  std::shared_ptr<ui::Button> textButton_;
  bool isClear_ = false;
  std::weak_ptr<QDSearchBarDelegate> delegate_;
};

}  // namespace shell
