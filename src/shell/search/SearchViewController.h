#pragma once
// The search page: the search bar, the type list under its type button, and a plain web view
// with the backend's results for the keyword and type. No page bridge, bars or session here.
#include <memory>
#include <string>

#include "platform/web/WebView.h"
#include "shell/base/BaseViewController.h"
#include "shell/search/QDPopView.h"
#include "shell/search/QDSearchBar.h"
#include "shell/search/QDSearchBarDelegate.h"

namespace shell {

class SearchViewController : public BaseViewController, public QDSearchBarDelegate {
 public:
  static constexpr const char* kTitle = "搜索";
  static constexpr const char* kPlaceholder = "查找你想要的产品、商铺";
  static constexpr const char* kRoute = "index.php?m=search&c=index&a=search";

  // A new page that hides the bottom bar when pushed.
  static std::shared_ptr<SearchViewController> init();

  std::string kind() const override { return "SearchViewController"; }
  void viewDidLoad() override;

  // The results URL for a keyword and a type index (0 product, 1 shop, 2 news) on the
  // configured backend: the keyword is escaped as a query value, so it cannot add fields.
  static std::string resultsURL(const std::string& keyword, unsigned type);

  void initUIData();
  void reloadWebViewRequest();

  unsigned type() const { return type_; }
  void setType(unsigned type) { type_ = type; }

  const std::shared_ptr<QDSearchBar>& aSearchBar() const { return searchBar_; }
  const std::shared_ptr<QDPopView>& popView() const { return popView_; }
  const std::shared_ptr<web::WebView>& aWebView() const { return webView_; }

  bool respondsToOperation(Operation operation) const override;
  bool searchBarShouldBeginEditing(QDSearchBar& searchBar) override;
  void searchBarSearchButtonClicked(QDSearchBar& searchBar) override;
  void searchBarSelectedAction(QDSearchBar& searchBar, ui::Button& button) override;

 private:
  std::shared_ptr<QDSearchBar> searchBar_;
  std::shared_ptr<QDPopView> popView_;
  std::shared_ptr<web::WebView> webView_;
  unsigned type_ = 0;
};

}  // namespace shell
