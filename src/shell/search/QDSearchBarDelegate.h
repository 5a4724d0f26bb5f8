#pragma once
// What the search bar tells its owner. Every operation is optional: the bar asks
// respondsToOperation() before it sends one, and takes the documented default otherwise.
#include <string>

namespace ui {
class Button;
}

namespace shell {

class QDSearchBar;

class QDSearchBarDelegate {
 public:
  enum class Operation {
    SelectedAction,
    TextDidChange,
    ShouldBeginEditing,
    TextDidBeginEditing,
    TextDidEndEditing,
    SearchButtonClicked,
  };

  virtual ~QDSearchBarDelegate() = default;

  // Whether the delegate answers the operation; nothing is sent for one it does not answer.
  virtual bool respondsToOperation(Operation operation) const { return false; }

  virtual void searchBarSelectedAction(QDSearchBar& searchBar, ui::Button& button) {}
  virtual void searchBarTextDidChange(QDSearchBar& searchBar, const std::string& text) {}
  virtual bool searchBarShouldBeginEditing(QDSearchBar& searchBar) { return true; }
  virtual void searchBarTextDidBeginEditing(QDSearchBar& searchBar) {}
  virtual void searchBarTextDidEndEditing(QDSearchBar& searchBar) {}
  virtual void searchBarSearchButtonClicked(QDSearchBar& searchBar) {}
};

}  // namespace shell
