/*
 * Keeps a title text and colour that may be set before the view exists, and builds the navigation
 * title label from them in viewDidLoad. From then on, each change is pushed to the label as well.
 */
#include "shell/web/RootWebViewController.h"

#include "platform/ui/NavigationItem.h"
#include "platform/web/WebView.h"

namespace shell {

std::shared_ptr<RootWebViewController> RootWebViewController::initWithURLRequest(const net::HttpRequest& request) {
  return std::make_shared<RootWebViewController>(request);
}

std::shared_ptr<RootWebViewController> RootWebViewController::initWithURL(const std::string& url) {
  return initWithURLRequest(web::WebView::requestWithURL(url));
}

std::shared_ptr<RootWebViewController> RootWebViewController::initWithAddress(const std::string& address) {
  return initWithURL(address);
}

void RootWebViewController::viewDidLoad() {
  UIWebViewController::viewDidLoad();
  titleLabel_ = std::make_shared<ui::Label>(ui::Rect());
  titleLabel_->setBackgroundColor(ui::Color::clear());
  // Values set before the view loaded apply here; no colour means black.
  titleLabel_->setTextColor(titleColorAbout_.value_or(ui::Color::blackColor()));
  titleLabel_->setFont(ui::Font::system(kTitleFontSize));
  titleLabel_->setText(titleAbout_);
  navigationItem()->setTitleView(titleLabel_);
  // Goes through setTitle so the new label is sized to fit the remembered text.
  setTitle(titleAbout_);
}

void RootWebViewController::setTitle(const std::string& title) {
  // A copy: the argument may be titleAbout_ itself.
  std::string text = title;
  if (titleLabel_) {
    titleLabel_->setText(text);
    titleLabel_->sizeToFit();
  }
  titleAbout_ = std::move(text);
}

void RootWebViewController::setTitleColor(const std::optional<ui::Color>& colour) {
  // Before the label exists, only the colour is stored, for viewDidLoad to use.
  if (titleLabel_) titleLabel_->setTextColor(colour.value_or(ui::Color::blackColor()));
  titleColorAbout_ = colour;
}

}  // namespace shell
