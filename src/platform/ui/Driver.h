#pragma once
// What a person does, for tests and the program: taps, typing, selection, alert presses, picker
// choices, swipes, and look-ups of views by text or name. Every action answers whether it could
// be done; a refused one leaves its reason in lastRefusal().
//
// A touch reaches a view only as it would reach it on a screen: the view is in the key window
// (or is an item shown by a navigation bar there), it and every ancestor are shown (not hidden,
// alpha above 0.01) and take touches, a control is enabled, no later sibling of it or of an
// ancestor that takes touches lies over it (a progress overlay by its interaction type), it
// and every view around it have a size (a bar laid out 0 points high holds nothing a finger
// can touch), and no alert or picker sheet is showing: those take every touch themselves. A
// tab bar its controller does not show (a pushed page hides it) covers nothing. What lies
// inside a scroll view a person can drag is scrolled into view first (the scroll view's offset
// changes).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/IndexPath.h"

namespace ui {

class BarButtonItem;
class Button;
class CollectionView;
class Control;
class Label;
class NavigationController;
class SideMenuContainer;
class TabBarController;
class TableView;
class TextField;
class View;

enum class SwipeDirection { Left, Right };

class Driver {
 public:
  // Why the last refused action was refused, one line ("refused: an alert "提示" is showing");
  // empty after an action that was done.
  static const std::string& lastRefusal();
  // Why a person could not touch `view` now; empty when they could.
  static std::string refusalFor(const View& view);
  // The view lying over every spot of `view` (or of `area`, in window coordinates) so that a
  // finger cannot reach it (an overlay, the intro pages, a blocking progress overlay); null
  // when some spot of it is open to a touch.
  static const View* coverOf(const View& view, const std::optional<Rect>& area = std::nullopt);
  // Whether `view` or a view around it has no width or no height, so that no touch lands in it.
  static bool hasNoSize(const View& view);
  // Scrolls every scroll view around `view` that a person could drag, innermost first, the
  // least needed to show it, as a person scrolls to what they mean to touch.
  static void scrollIntoView(View& view);

  // Touch down and up inside on a tappable control (scrolled into view first).
  static bool tap(Control& control);
  static bool tap(const std::shared_ptr<Control>& control);
  // The first visible button below `root` whose current title is `title`, tapped.
  static bool tapButton(View& root, const std::string& title);
  static bool tapBarButtonItem(BarButtonItem& item);
  static bool tapTab(TabBarController& tabs, int index);
  static bool selectRow(TableView& table, const IndexPath& indexPath);
  // The side menu's row, as a person chooses it: the menu slides open (it stays as it was when
  // the row is refused) and the row is tapped.
  static bool chooseMenuRow(SideMenuContainer& container, const IndexPath& indexPath);
  static bool selectItem(CollectionView& collection, const IndexPath& indexPath);
  // Focuses the field (as a tap would) and types the text character by character.
  static bool type(TextField& field, const std::string& text);
  static bool pressReturn(TextField& field);
  // The back action of the navigation controller's top page: its first left item with an
  // action or a control (a page's own back button), else the bar's back button.
  static bool tapBack(NavigationController& nav);
  // A button of the front alert, by index or title.
  static bool pressAlertButton(int index);
  static bool pressAlertButton(const std::string& title);
  // The showing picker sheet: turn to `row` and press "done", or press "cancel".
  static bool choosePickerRow(std::size_t row);
  static bool cancelPicker();
  // A swipe across the front intro pager: left shows the next page (past the last page the
  // pager fades out and goes), right the previous one.
  static bool swipe(SwipeDirection direction);

  // Look-ups, depth first, visible views only.
  static std::shared_ptr<Button> findButton(View& root, const std::string& title);
  static std::shared_ptr<Label> findLabel(View& root, const std::string& text);
  static std::shared_ptr<View> findViewNamed(View& root, const std::string& name);
  template <typename T>
  static std::shared_ptr<T> findFirst(View& root);

 private:
  static std::shared_ptr<View> findIf(View& root, const std::function<bool(View&)>& match);
};

template <typename T>
std::shared_ptr<T> Driver::findFirst(View& root) {
  return std::dynamic_pointer_cast<T>(findIf(root, [](View& v) { return dynamic_cast<T*>(&v) != nullptr; }));
}

}  // namespace ui
