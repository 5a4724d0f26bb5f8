/*
 * Puts the search page together. viewDidLoad builds a search bar, a results web view below it and
 * the type list, and the page acts as the bar's delegate. The list's select block stores the
 * chosen type, renames the type button and closes the list. A search from the bar loads resultsURL
 * for the field's text and the stored type into the web view.
 */
#include "shell/search/SearchViewController.h"

#include <utility>
#include <vector>

#include "foundation/Config.h"
#include "platform/base/Url.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "shell/templates/TemplateModel.h"

namespace shell {

std::shared_ptr<SearchViewController> SearchViewController::init() {
  auto page = std::make_shared<SearchViewController>();
  page->setHidesBottomBarWhenPushed(true);
  return page;
}

void SearchViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  initUIData();
}

std::string SearchViewController::resultsURL(const std::string& keyword, unsigned type) {
  const auto& config = foundation::Config::sharedConfig();
  // A list rather than a map, so the fields keep this order in the URL.
  const std::vector<std::pair<std::string, std::string>> fields{
      {"type", std::to_string(type + 1)}, {"keyword", keyword}, {"appid", config.appid()}};
  // The index is sent one higher, so index 0 sends type=1. kRoute already holds a query, so the
  // fields follow after "&".
  return config.hostURL() + kRoute + "&" + base::url::queryString(fields);
}

void SearchViewController::initUIData() {
  auto root = view();
  const auto bounds = root->bounds();

  // The outline takes the navigation bar's look: a pattern of its background image.
  RoundedView::LineColor lineColor;
  // Without a navigation controller or a bar image, the line colour stays default-constructed.
  if (auto nav = navigationController())
    if (auto image = nav->navigationBar()->barBackgroundImage()) lineColor.patternImage = image;

  searchBar_ = QDSearchBar::initWithFrame(ui::Rect(0, 0, bounds.width(), 44), lineColor);
  searchBar_->setName("searchBar");
  TemplateModel::searchBackgroundWithController(*this).applyTo(*searchBar_);
  searchBar_->setDelegate(std::dynamic_pointer_cast<QDSearchBarDelegate>(shared_from_this()));
  searchBar_->setPlacehoder(kPlaceholder);
  root->addSubview(searchBar_);

  const auto barFrame = searchBar_->frame();
  // Placed below the bar and 44 shorter than the space left under it: with bounds 600 high, the
  // web view is 512 high.
  webView_ = std::make_shared<web::WebView>(
      ui::Rect(0, barFrame.maxY(), bounds.width(), bounds.height() - barFrame.height() - 44));
  webView_->setName("resultsWebView");
  webView_->setBackgroundColor(ui::Color::white(0.5));
  root->addSubview(webView_);

  // Starts closed and is added last, so when open it lies over the web view.
  popView_ = QDPopView::initWithFrame(QDPopView::kClosedFrame);
  popView_->setName("typeList");
  popView_->setBackgroundColor(ui::Color::whiteColor());
  std::weak_ptr<SearchViewController> weakPage = std::dynamic_pointer_cast<SearchViewController>(shared_from_this());
  std::weak_ptr<QDSearchBar> weakBar = searchBar_;
  std::weak_ptr<QDPopView> weakPop = popView_;
  // All three are captured weakly, because the page owns the list that holds this block.
  popView_->setSelectBlock([weakPage, weakBar, weakPop](const std::string& name, std::size_t index) {
    if (auto page = weakPage.lock()) page->setType(static_cast<unsigned>(index));
    if (auto bar = weakBar.lock()) bar->changeSelectName(name);
    if (auto pop = weakPop.lock()) pop->showOrHidePopView();
  });
  root->addSubview(popView_);
}

void SearchViewController::reloadWebViewRequest() {
  webView_->loadRequest(web::WebView::requestWithURL(resultsURL(searchBar_->text(), type_)));
}

// TextDidChange and the editing notices are never claimed, so the bar never sends them here.
bool SearchViewController::respondsToOperation(Operation operation) const {
  switch (operation) {
    case Operation::ShouldBeginEditing:
    case Operation::SearchButtonClicked:
    case Operation::SelectedAction:
      return true;
    default:
      return false;
  }
}

bool SearchViewController::searchBarShouldBeginEditing(QDSearchBar&) {
  // Starting to type closes the list, including one that is still opening.
  if (popView_ && popView_->isOpen()) popView_->showOrHidePopView();
  return true;
}

void SearchViewController::searchBarSearchButtonClicked(QDSearchBar& searchBar) {
  // Loads before editing ends, using the field's current text and the stored type.
  reloadWebViewRequest();
  searchBar.resignFirstResponder();
}

void SearchViewController::searchBarSelectedAction(QDSearchBar&, ui::Button&) {
  if (popView_) popView_->showOrHidePopView();
}

}  // namespace shell
