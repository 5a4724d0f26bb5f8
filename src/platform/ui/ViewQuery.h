#pragma once
// What a person sees on a window now: the top screen (the front-most presented or pushed
// controller) with its navigation bar and the tab bar under it, the overlays on the window and
// over the screen's content, the string picker and the front alert. Lists every element a
// finger could touch, numbered from 1 in the order describe() prints them (an element an
// overlay covers is listed without a number), finds elements by title, placeholder or view
// name (front layers first), and touches them through the Driver.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"

namespace ui {

class BarButtonItem;
class CollectionView;
class NavigationController;
class TabBarController;
class TableView;
class View;
class ViewController;
class Window;

class ViewQuery {
 public:
  enum class Kind {
    Back,     // the navigation bar's back button
    BarItem,  // a navigation bar item
    Tab,      // a tab of the tab bar
    Button,
    Field,        // a text field
    SearchField,  // a search bar
    Checkbox,
    Switch,
    Segment,      // one segment of a segmented control
    Control,      // any other control
    Row,          // a table row
    Item,         // a collection item
    AlertButton,  // a button of the front alert
    Link,         // a link of a page a view shows
  };
  // Layers, back to front; look-ups search the front ones first.
  enum class Layer { Screen = 0, Overlay = 1, Alert = 2 };

  struct Element {
    int number = 0;  // as tree prints it: #1, #2, ...; 0 for an element an overlay covers
    Kind kind = Kind::Control;
    Layer layer = Layer::Screen;
    std::string title;  // the title, a field's placeholder, a row's text
    std::string name;   // the view's name (outlet name), if any
    bool enabled = true;
    // What a tap goes to, by kind.
    std::shared_ptr<View> view;  // controls, fields, search bars, cells
    std::shared_ptr<BarButtonItem> item;
    std::shared_ptr<NavigationController> navigation;
    std::shared_ptr<TabBarController> tabs;
    std::shared_ptr<TableView> table;
    std::shared_ptr<CollectionView> collection;
    IndexPath path;
    int index = 0;  // tab, segment or alert button index
    std::string target;           // where a link leads, as shown
    std::function<void()> follow;  // follows a link
  };

  // A link a view shows (a web view, its page's links) and how a person's tap follows it.
  struct PageLink {
    std::string text;
    std::string target;  // as shown (secrets masked)
    std::function<void()> follow;
  };
  // The links a view shows; empty for views that show none.
  using LinkReader = std::function<std::vector<PageLink>(View& view)>;

  explicit ViewQuery(const std::shared_ptr<Window>& window, LinkReader links = {});

  // The controller whose screen is in front (empty without a window or root).
  const std::shared_ptr<ViewController>& topController() const { return top_; }
  const std::vector<Element>& elements() const { return elements_; }

  // The element numbered `number`, or null.
  const Element* byNumber(int number) const;
  // Scrolls the lists of the top screen that a person could drag, a screenful at a time from
  // the top, until the element `text` (as find() takes it) shows; true when it does, the lists
  // left where it showed. False with every list back where it was.
  static bool scrollToFind(const std::shared_ptr<Window>& window, const std::string& text,
                           const std::function<bool(const Element&)>& accept = {}, const LinkReader& links = {});
  // The element `text` names ("#N" is a number, "#name" a name, else a title or a name), among
  // those `accept` takes (all when empty): the first of candidates(), else (when a finger
  // reaches none) the front-most one, so that a tap says why it cannot be made; null when
  // there is none.
  const Element* find(const std::string& text, const std::function<bool(const Element&)>& accept = {}) const;
  // The numbered elements whose title or name is `text` in the front-most layer that has any;
  // more than one means the text names no single element (as strict locators of browser test
  // tools refuse it). Empty for "#N".
  std::vector<const Element*> candidates(const std::string& text,
                                         const std::function<bool(const Element&)>& accept = {}) const;

  // The screen as a person reads it, one element or text per line.
  std::string describe() const;

  // How messages name an element: its title in quotes, its name, or both.
  static std::string label(const Element& element);
  // The labels of the elements `accept` takes, front layers first, comma separated and cut
  // short after `limit` of them.
  std::string labels(const std::function<bool(const Element&)>& accept = {}, std::size_t limit = 24) const;
  static const char* kindName(Kind kind);

  // A person's tap on the element; a text field or search bar begins editing. False when the
  // tap is refused.
  static bool tap(const Element& element);
  // Empties a text field or search bar and types `text` into it, as a person would after a
  // tap. Returns the number of characters the field took (a delegate may refuse some), or
  // kRefused when the element is no field or the tap is refused, or kNotEditable when the
  // screen does not let the field begin editing.
  static constexpr long kRefused = -1;
  static constexpr long kNotEditable = -2;
  static long type(const Element& element, const std::string& text);
  // The keyboard's return (or search) key for the field being edited; false when no field is
  // being edited or it refuses.
  static bool pressReturn();
  // Why the last tap or typing on the element was refused, one line ("refused: an alert
  // "提示" is showing"), from the Driver's hit-testing.
  static std::string refusal(const Element& element);
  // A short reason a tap on the element cannot be made, from what the element shows (disabled,
  // hidden); empty when nothing shows a reason.
  static std::string visibleReason(const Element& element);

 private:
  class Walker;
  friend class Walker;

  void collect(const std::shared_ptr<Window>& window);
  // An overlay's heading line (progress overlays have their own line), then its elements.
  void overlay(Walker& walker, const std::shared_ptr<View>& view);

  LinkReader links_;
  std::shared_ptr<ViewController> top_;
  std::vector<Element> elements_;
  int numbered_ = 0;
  std::vector<std::string> lines_;
};

}  // namespace ui
