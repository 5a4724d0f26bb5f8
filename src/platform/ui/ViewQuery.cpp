/*
 * Builds a text picture of what the window shows and lets callers act on it by name or number. The
 * constructor walks from the window's root controller through presentations, tab bars, navigation
 * stacks and side menus down to the controller in front. Walker then writes lines and elements
 * for, in order: its navigation bar, its view tree, its tab bar, the overlays of the containers
 * passed through, the window's overlays, the current string picker and the front alert. Each
 * element records the layer it was found in (Screen, Overlay or Alert), and name lookups search
 * Alert, then Overlay, then Screen. tap, type and pressReturn act on elements, mostly through
 * Driver; refusal explains a failed action either from Driver or from visibleReason.
 */
#include "platform/ui/ViewQuery.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/ui/AlertRegistry.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Checkbox.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/SideMenuContainer.h"
#include "platform/ui/StringPicker.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

std::string quote(const std::string& text) { return "\"" + text + "\""; }

// What a secure field shows: one asterisk per character.
std::string shownText(const TextField& field) {
  // The mask has text::utf16Length(text) asterisks, the same length type() passes to
  // replaceCharacters when it clears the field.
  return field.isSecureTextEntry() ? std::string(text::utf16Length(field.text()), '*') : field.text();
}

// A view at alpha 0.01 or below counts as not shown. Only the view itself is checked; walk and
// firstText return early on a view that is not shown, so its subviews are never reached.
bool shown(const View& view) { return !view.isHidden() && view.alpha() > 0.01; }

// The first non-empty label text in a subtree, depth first.
std::string firstText(const View& view) {
  // A hidden view hides its whole subtree. A label with empty text falls through to its own
  // subviews.
  if (!shown(view)) return {};
  if (auto* label = dynamic_cast<const Label*>(&view); label && !label->text().empty()) return label->text();
  for (const auto& child : view.subviews())
    if (auto text = firstText(*child); !text.empty()) return text;
  return {};
}

// The control a touch at the middle of `cell` lands on, if any: a cell filled by a button
// passes its touches to the button, not to the row.
std::shared_ptr<Control> controlInTheMiddle(const View& cell) {
  // The middle point and every child frame are taken in window coordinates, so views at different
  // depths can be compared.
  const Rect frame = cell.frameInWindow();
  const Point middle{frame.midX(), frame.midY()};
  // A std::function is needed because the lambda calls itself.
  std::function<std::shared_ptr<Control>(const View&)> hit = [&](const View& view) -> std::shared_ptr<Control> {
    const auto& children = view.subviews();
    // Subviews are scanned from last to first, so a later sibling wins over an earlier one at the
    // same point.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      const auto& child = *it;
      // A child that is hidden, takes no touches or does not contain the point is skipped together
      // with its whole subtree.
      if (!shown(*child) || !child->isUserInteractionEnabled() || !child->frameInWindow().contains(middle)) continue;
      // The first control found ends the search. Any other view is searched for a control inside
      // it.
      if (auto control = std::dynamic_pointer_cast<Control>(child)) return control;
      if (auto inner = hit(*child)) return inner;
    }
    return nullptr;
  };
  return hit(cell);
}

// Only these four system items get a word. Every other item gets an empty title, so barItem falls
// back to "image" or shows no title.
std::string systemItemTitle(BarButtonItem::SystemItem item) {
  switch (item) {
    case BarButtonItem::SystemItem::Done:
      return "done";
    case BarButtonItem::SystemItem::Cancel:
      return "cancel";
    case BarButtonItem::SystemItem::Add:
      return "add";
    case BarButtonItem::SystemItem::Search:
      return "search";
    default:
      return {};
  }
}

// Fixed and flexible spaces only take room in the bar, so barItem lists neither.
bool isSpace(const BarButtonItem& item) {
  return item.systemItem() == BarButtonItem::SystemItem::FixedSpace ||
         item.systemItem() == BarButtonItem::SystemItem::FlexibleSpace;
}

// The title a tab shows: its item's, else its controller's, else that of its stack's root.
std::string tabTitle(const std::shared_ptr<ViewController>& vc) {
  // Example: a navigation controller in a tab, with no item title and no title of its own, shows
  // the title of its first (root) controller.
  std::string title = vc->tabBarItem()->title();
  if (title.empty()) title = vc->title();
  if (auto* stack = dynamic_cast<NavigationController*>(vc.get());
      title.empty() && stack && !stack->viewControllers().empty())
    title = stack->viewControllers().front()->title();
  return title;
}

// The title is taken in this order: the navigation item's title, then the first label text in its
// title view, then the controller's own title.
std::string screenTitle(ViewController& vc) {
  auto item = vc.navigationItem();
  if (!item->title().empty()) return item->title();
  if (auto view = item->titleView())
    if (auto text = firstText(*view); !text.empty()) return text;
  return vc.title();
}

// Whether no finger reaches the view: an overlay lies over every spot of it, or it (or a view
// around it) has no size.
bool outOfReach(const View& view) { return Driver::hasNoSize(view) || Driver::coverOf(view); }

// Whether no finger reaches the element (see outOfReach); an alert's buttons are always in front.
bool outOfReach(const ViewQuery::Element& e) {
  using Kind = ViewQuery::Kind;
  // The back button, and bar items without a custom view, have no view of their own, so their
  // reach is judged by the navigation bar. A tab's reach is judged by the tab bar.
  switch (e.kind) {
    case Kind::AlertButton:
      return false;
    case Kind::Back:
      return e.navigation && e.navigation->navigationBar() && outOfReach(*e.navigation->navigationBar());
    case Kind::BarItem:
      if (e.view) return outOfReach(*e.view);
      return e.navigation && e.navigation->navigationBar() && outOfReach(*e.navigation->navigationBar());
    case Kind::Tab:
      return e.tabs && e.tabs->tabBar() && outOfReach(*e.tabs->tabBar());
    default:
      return e.view && outOfReach(*e.view);
  }
}

// The edges are inclusive: two equal rects are within each other.
bool within(const Rect& inner, const Rect& outer) {
  return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
         inner.maxY() <= outer.maxY();
}

// Whether the subview at `index` was put over content its parent already shows: it takes
// touches and lies over the whole of an earlier sibling that takes them (the more overlay over
// a page). Controllers' views and progress overlays (which have their own line) are not.
bool coversEarlierSibling(const std::vector<std::shared_ptr<View>>& children, std::size_t index) {
  // Example: children [content 0,0,320,480; intro 0,0,320,568]. At index 1 the intro holds the
  // content's whole frame, so the result is true. The check uses frame(), not the window frame,
  // because siblings share their parent's coordinates.
  const View& over = *children[index];
  if (!shown(over) || !over.isUserInteractionEnabled() || over.owningController()) return false;
  if (dynamic_cast<const ProgressHUD*>(&over)) return false;
  for (std::size_t i = 0; i < index; ++i) {
    const View& under = *children[i];
    // An earlier sibling with an empty size is ignored, so a zero-size placeholder never makes a
    // later view count as an overlay.
    if (shown(under) && under.isUserInteractionEnabled() && !under.frame().size.isEmpty() &&
        within(under.frame(), over.frame()))
      return true;
  }
  return false;
}

}  // namespace

// Walks one view subtree, adding its elements and lines to the query.
class ViewQuery::Walker {
 public:
  // Every element this walker adds is stamped with layer_. Walkers of one query share q_, so
  // numbering goes on across them.
  Walker(ViewQuery& query, Layer layer) : q_(query), layer_(layer) {}

  // An element for a view, named after it.
  static Element of(Kind kind, const std::shared_ptr<View>& view, std::string title, bool enabled = true) {
    // The name comes from the view and stays empty when there is no view (back buttons, tabs,
    // alert buttons).
    Element e;
    e.kind = kind;
    e.title = std::move(title);
    e.name = view ? view->name() : std::string();
    e.enabled = enabled;
    e.view = view;
    return e;
  }
  static Element of(Kind kind, std::string title, bool enabled = true) {
    return of(kind, nullptr, std::move(title), enabled);
  }

  // Adds the element, numbered unless it is out of reach (an overlay covers it, it has no
  // size); returns "#N", or "-" for one out of reach.
  std::string add(Element element) {
    // Alert elements are never judged out of reach. Elements out of reach get number 0 but still
    // go into elements_, so find's fallback can return them and a tap can then say why it failed.
    // Example: three elements where the second is covered are shown as #1, - and #2.
    element.layer = layer_;
    const bool covered = layer_ != Layer::Alert && outOfReach(element);
    element.number = covered ? 0 : ++q_.numbered_;
    q_.elements_.push_back(std::move(element));
    return covered ? "-" : "#" + std::to_string(q_.elements_.back().number);
  }
  // Element lines are indented two spaces under the head line ("screen:", "overlay ..."). Alert
  // and picker lines are pushed without it.
  void line(std::string text) { q_.lines_.push_back("  " + std::move(text)); }

  // " name" when the view has one.
  static std::string nameOf(const View& view) { return view.name().empty() ? std::string() : " " + view.name(); }

  // Kinds are tested in a fixed order, and the general Control branch comes after the specific
  // ones. Only the last branch walks a view's subviews. Tables and collections walk their own, and
  // every other matched view is treated as a leaf. inCell stops plain labels and read-only text
  // from being repeated, because the row or item title already shows them.
  void walk(const std::shared_ptr<View>& view, bool inCell) {
    if (!view || !shown(*view)) return;
    // collect lists the picker shown by StringPicker::current() on its own line.
    if (dynamic_cast<StringPicker*>(view.get())) return;  // described on its own
    if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(view)) {
      // A HUD that is shown as a view but reports that it is not visible gives no line.
      if (!hud->isVisible()) return;
      // A HUD with an indicator view is reported as progress, and one without as a toast. It gets
      // a line but no element number.
      std::string text = hud->indicatorView() ? "progress" : "toast";
      if (!hud->text().empty()) text += " " + quote(hud->text());
      line(text);
    } else if (auto field = std::dynamic_pointer_cast<TextField>(view)) {
      // The placeholder becomes the title, so the field can be found by its placeholder text.
      std::string text = add(of(Kind::Field, field, field->placeholder(), field->isEnabled())) + " field" +
                         nameOf(*field) + " placeholder=" + quote(field->placeholder()) +
                         " text=" + quote(shownText(*field));
      if (field->isSecureTextEntry()) text += " secure";
      if (field->isEditing()) text += " editing";
      if (!field->isEnabled()) text += " disabled";
      line(text);
    } else if (auto area = std::dynamic_pointer_cast<TextView>(view)) {
      // Only an editable text view is an element. A read-only one is a plain "text" line outside
      // cells and nothing inside them.
      if (area->isEditable()) {
        std::string text =
            add(of(Kind::Field, area, "")) + " text area" + nameOf(*area) + " text=" + quote(area->text());
        if (area->isFirstResponder()) text += " editing";
        line(text);
      } else if (!inCell && !area->text().empty()) {
        line("text " + quote(area->text()));
      }
    } else if (auto bar = std::dynamic_pointer_cast<SearchBar>(view)) {
      std::string text = add(of(Kind::SearchField, bar, bar->placeholder())) + " search" + nameOf(*bar) +
                         " placeholder=" + quote(bar->placeholder()) + " text=" + quote(bar->text());
      if (bar->isFirstResponder()) text += " editing";
      line(text);
    } else if (auto box = std::dynamic_pointer_cast<Checkbox>(view)) {
      std::string text = add(of(Kind::Checkbox, box, box->title(), box->isEnabled())) + " checkbox" + nameOf(*box) +
                         (box->isChecked() ? " [x]" : " [ ]");
      if (!box->title().empty()) text += " " + quote(box->title());
      if (!box->isEnabled()) text += " disabled";
      line(text);
    } else if (auto toggle = std::dynamic_pointer_cast<Switch>(view)) {
      std::string text = add(of(Kind::Switch, toggle, "", toggle->isEnabled())) + " switch" + nameOf(*toggle) +
                         (toggle->isOn() ? " on" : " off");
      if (!toggle->isEnabled()) text += " disabled";
      line(text);
    } else if (auto segments = std::dynamic_pointer_cast<SegmentedControl>(view)) {
      // Each segment is its own element carrying its index, and the selected one is marked with "
      // *".
      std::string text = "segments" + nameOf(*segments) + ":";
      for (int i = 0; i < segments->numberOfSegments(); ++i) {
        const std::string title = segments->titleForSegmentAtIndex(i);
        auto e = of(Kind::Segment, segments, title, segments->isEnabled());
        e.index = i;
        text += (i ? "  " : " ") + add(std::move(e)) + " " + quote(title);
        if (i == segments->selectedSegmentIndex()) text += " *";
      }
      line(text);
    } else if (auto button = std::dynamic_pointer_cast<Button>(view)) {
      // A button with no current title gets an empty title. It then shows "image" when it has an
      // image.
      const std::string title = button->currentTitle().value_or("");
      std::string text = add(of(Kind::Button, button, title, button->isEnabled())) + " button" + nameOf(*button);
      if (!title.empty())
        text += " " + quote(title);
      else if (button->currentImage())
        text += " image";
      if (!button->isEnabled()) text += " disabled";
      if (button->isSelected()) text += " selected";
      line(text);
    } else if (auto control = std::dynamic_pointer_cast<Control>(view)) {
      // A control of its own kind is named by the text it shows (a tap-to-reload cover).
      const std::string title = firstText(*control);
      std::string text =
          add(of(Kind::Control, control, title, control->isEnabled())) + " " + control->kind() + nameOf(*control);
      if (!title.empty()) text += " " + quote(title);
      if (auto d = control->describe(); !d.empty()) text += " " + d;
      if (!control->isEnabled()) text += " disabled";
      line(text);
    } else if (auto table = std::dynamic_pointer_cast<TableView>(view)) {
      walkTable(table);
    } else if (auto collection = std::dynamic_pointer_cast<CollectionView>(view)) {
      walkCollection(collection);
    } else if (auto label = std::dynamic_pointer_cast<Label>(view)) {
      // Labels inside cells are skipped because the row or item line already carries their text.
      if (!inCell && !label->text().empty()) line("label" + nameOf(*label) + " " + quote(label->text()));
    } else {
      // The link reader, when set, is asked about every plain view. Its links are listed before
      // that view's children.
      if (q_.links_) links(view);
      const auto& children = view->subviews();
      for (std::size_t i = 0; i < children.size(); ++i) {
        // Covers are looked for only on the Screen layer. The overlay walker adds its elements in
        // the Overlay layer, so they are found before the screen's.
        if (layer_ == Layer::Screen && coversEarlierSibling(children, i)) {
          // Put over the content: a layer of its own, in front of the screen.
          Walker over(q_, Layer::Overlay);
          // The covering view gets its own "overlay" head line and is walked by a walker stamping
          // Layer::Overlay.
          q_.overlay(over, children[i]);
        } else {
          walk(children[i], inCell);
        }
      }
    }
  }

  // The links the view shows (a web view's page).
  void links(const std::shared_ptr<View>& view) {
    // Each link becomes an element that keeps its target and follow callback. tap calls that
    // callback.
    for (auto& link : q_.links_(*view)) {
      auto e = of(Kind::Link, view, link.text);
      e.target = link.target;
      e.follow = std::move(link.follow);
      line(add(std::move(e)) + " link " + quote(link.text) + " -> " + link.target);
    }
  }

  // The table is walked in this order: header view, then visible rows in the order
  // indexPathsForVisibleRows gives, then the remaining subviews. Cells, the header and the
  // background view are skipped in that last pass.
  void walkTable(const std::shared_ptr<TableView>& table) {
    walk(table->tableHeaderView(), false);
    for (const auto& path : table->indexPathsForVisibleRows()) {
      auto cell = table->cellForRowAtIndexPath(path);
      if (!cell || !shown(*cell)) continue;
      // A row filled by a control passes its touches to the control; list that alone.
      if (!controlInTheMiddle(*cell)) {
        std::string title = cell->textLabel()->text();
        if (title.empty()) title = firstText(*cell->contentView());
        // A row counts as enabled exactly when the table allows selection.
        auto e = of(Kind::Row, cell, title, table->allowsSelection());
        e.table = table;
        e.path = path;
        std::string text =
            add(std::move(e)) + " row " + std::to_string(path.section) + "." + std::to_string(path.row) + nameOf(*cell);
        if (!title.empty()) text += " " + quote(title);
        if (auto detail = cell->detailTextLabel(); detail && !detail->text().empty() && shown(*detail))
          text += " detail=" + quote(detail->text());
        if (cell->accessoryType() == TableViewCell::AccessoryType::Checkmark) text += " checked";
        if (cell->isSelected()) text += " selected";
        line(text);
      }
      // Controls in the row (a switch as its accessory, a button in its content).
      for (const auto& child : cell->subviews()) walk(child, true);
    }
    for (const auto& child : table->subviews()) {
      if (child == table->tableHeaderView() || child == table->backgroundView()) continue;
      // Cells were already listed through indexPathsForVisibleRows, so skipping them here avoids
      // listing a row twice.
      if (dynamic_cast<TableViewCell*>(child.get())) continue;
      walk(child, false);
    }
  }

  void walkCollection(const std::shared_ptr<CollectionView>& collection) {
    // Every path in every section is asked for a cell, not just the visible ones. Paths whose cell
    // is null or not shown are skipped.
    for (int section = 0; section < collection->numberOfSections(); ++section) {
      for (int row = 0; row < collection->numberOfItemsInSection(section); ++row) {
        const auto path = IndexPath::forItem(row, section);
        auto cell = collection->cellForItemAtIndexPath(path);
        if (!cell || !shown(*cell)) continue;
        if (!controlInTheMiddle(*cell)) {
          const std::string title = firstText(*cell);
          auto e = of(Kind::Item, cell, title, collection->allowsSelection());
          e.collection = collection;
          e.path = path;
          std::string text =
              add(std::move(e)) + " item " + std::to_string(section) + "." + std::to_string(row) + nameOf(*cell);
          if (!title.empty()) text += " " + quote(title);
          if (cell->isSelected()) text += " selected";
          line(text);
        }
        // The item's subviews are walked with inCell set, so controls inside it are listed but its
        // labels are not.
        for (const auto& child : cell->subviews()) walk(child, true);
      }
    }
  }

  void navigationBar(const std::shared_ptr<NavigationController>& nav, ViewController& top) {
    auto item = top.navigationItem();
    std::string entries;
    // A back button needs a previous screen. It also needs the item not to hide it, and either no
    // left items or left items that supplement it.
    const bool notRoot = nav->viewControllers().size() > 1;
    if (notRoot && !item->hidesBackButton() &&
        (item->leftBarButtonItems().empty() || item->leftItemsSupplementBackButton())) {
      // The back button shows the previous screen's back item, else its title.
      const auto& stack = nav->viewControllers();
      // stack[size - 2] is the screen under the top one. notRoot guarantees the stack holds at
      // least two controllers.
      auto& previous = *stack[stack.size() - 2];
      auto backItem = previous.navigationItem()->backBarButtonItem();
      // Example: when the previous screen's back item is titled "Back", the button shows "Back".
      // Without a back item it shows the previous screen's title.
      auto e = of(Kind::Back, backItem ? backItem->title() : screenTitle(previous));
      e.navigation = nav;
      entries += " " + add(e) + " back" + (e.title.empty() ? "" : " " + quote(e.title));
    }
    for (const auto* side : {&item->leftBarButtonItems(), &item->rightBarButtonItems()})
      for (const auto& bar : *side) entries += barItem(bar);
    // A back entry starts with one space and bar items start with two. When the first entry is a
    // bar item, one space is dropped so the line reads "nav bar "T": #1 ...".
    if (entries.rfind("  ", 0) == 0) entries.erase(0, 1);
    line("nav bar " + quote(screenTitle(top)) + (entries.empty() ? "" : ":" + entries));
    // A search bar or buttons in the title's place (its label is the title shown above).
    if (auto titleView = item->titleView()) walk(titleView, true);
  }

  // "  #N name "title"" for an item a finger can touch, empty for spaces and hidden views.
  std::string barItem(const std::shared_ptr<BarButtonItem>& bar) {
    // Null items, spaces and items whose custom view is hidden add nothing to the bar line.
    if (!bar || isSpace(*bar)) return {};
    auto view = bar->customView();
    if (view && !shown(*view)) return {};
    // When there is no custom view, the element's view is null, and outOfReach judges the item by
    // the navigation bar.
    auto e = of(Kind::BarItem, view, bar->title(), bar->isEnabled());
    e.item = bar;
    // A custom button's current title replaces the item's title even when it is empty. The system
    // item's word then fills an empty title.
    if (auto button = std::dynamic_pointer_cast<Button>(view)) e.title = button->currentTitle().value_or("");
    // An item backed by a control is enabled only when both the item and the control are.
    if (auto control = std::dynamic_pointer_cast<Control>(view)) e.enabled = e.enabled && control->isEnabled();
    if (e.title.empty()) e.title = systemItemTitle(bar->systemItem());
    std::string text = "  " + add(e) + (e.name.empty() ? "" : " " + e.name);
    if (!e.title.empty())
      text += " " + quote(e.title);
    else if (bar->image() || view)
      text += " image";
    if (!e.enabled) text += " disabled";
    return text;
  }

  void tabBar(const std::shared_ptr<TabBarController>& tabs) {
    std::string text = "tab bar:";
    const auto& list = tabs->viewControllers();
    // There is one element per tab controller, carrying its index for Driver::tapTab. The selected
    // tab gets " *" and a badge is shown quoted.
    for (std::size_t i = 0; i < list.size(); ++i) {
      auto item = list[i]->tabBarItem();
      auto e = of(Kind::Tab, tabTitle(list[i]), item->isEnabled());
      e.tabs = tabs;
      e.index = static_cast<int>(i);
      text += (i ? "  " : " ") + add(e) + " " + quote(e.title);
      if (static_cast<int>(i) == tabs->selectedIndex()) text += " *";
      if (item->badgeValue()) text += " badge=" + quote(*item->badgeValue());
      if (!item->isEnabled()) text += " disabled";
    }
    line(text);
  }

  // Title and message are always quoted, even when empty. Buttons are numbered in the Alert layer,
  // so they are never marked out of reach.
  void alert(const AlertView& alert, std::size_t behind) {
    std::string text = "alert " + quote(alert.title()) + " " + quote(alert.message()) + ":";
    for (int i = 0; i < alert.numberOfButtons(); ++i) {
      auto e = of(Kind::AlertButton, alert.buttonTitleAtIndex(i));
      e.index = i;
      text += (i ? "  " : " ") + add(e) + " [" + std::to_string(i) + "] " + quote(e.title);
    }
    // behind is the number of registered alerts other than the front one.
    if (behind > 0) text += "  (" + std::to_string(behind) + " more behind)";
    // The alert line is a head line with no indent.
    q_.lines_.push_back(text);
  }

 private:
  // q_ is a reference, so a walker must not outlive its query.
  ViewQuery& q_;
  Layer layer_;
};

namespace {

// A container's own view that holds the content controllers' views (not an overlay).
bool isContentHolder(ViewController& container, const View& child) {
  // Only a side menu has content holders: its menu and content container views. Every other
  // container has none.
  if (auto* menu = dynamic_cast<SideMenuContainer*>(&container))
    return &child == menu->menuContainerView().get() || &child == menu->contentContainerView().get();
  return false;
}

// Whether a subview of a container's view is something the container put over its content,
// not its content, its bars or its background.
bool isOverlay(ViewController& container, const View& child) {
  // Controller views and content holders are content. Pickers are described separately. Navigation
  // bars, tab bars and the side menu's background image are part of the container. Any other
  // subview is an overlay.
  if (child.owningController() || isContentHolder(container, child)) return false;
  if (dynamic_cast<StringPicker const*>(&child)) return false;
  if (auto* nav = dynamic_cast<NavigationController*>(&container); nav && &child == nav->navigationBar().get())
    return false;
  if (auto* tabs = dynamic_cast<TabBarController*>(&container); tabs && &child == tabs->tabBar().get()) return false;
  if (auto* menu = dynamic_cast<SideMenuContainer*>(&container); menu && &child == menu->backgroundImageView().get())
    return false;
  return true;
}

}  // namespace

// The query is a snapshot taken at construction. Later changes to the screen need a new ViewQuery,
// which is what scrollToFind builds after every scroll.
ViewQuery::ViewQuery(const std::shared_ptr<Window>& window, LinkReader links) : links_(std::move(links)) {
  collect(window);
}

// A progress HUD already writes its own line in walk, so it gets no "overlay" head line.
void ViewQuery::overlay(Walker& walker, const std::shared_ptr<View>& view) {
  if (!dynamic_cast<ProgressHUD*>(view.get())) {
    std::string head = "overlay " + view->kind();
    if (!view->name().empty()) head += " " + view->name();
    if (auto d = view->describe(); !d.empty()) head += " " + d;
    lines_.push_back(head);
  }
  walker.walk(view, false);
}

void ViewQuery::collect(const std::shared_ptr<Window>& window) {
  // A null window gives a single line and no elements.
  if (!window) {
    lines_.push_back("screen: none (no window)");
    return;
  }
  // Down from the root to the controller in front; a presented controller covers the bars of
  // the controllers under it.
  std::shared_ptr<ViewController> vc = window->rootViewController();
  std::shared_ptr<NavigationController> nav;
  std::shared_ptr<TabBarController> tabs;
  std::vector<std::shared_ptr<ViewController>> containers;  // between the root (or the presented) and the top
  // The depth cap of 64 bounds the descent even if the controllers form a cycle.
  for (int depth = 0; vc && depth < 64; ++depth) {
    std::shared_ptr<ViewController> next;
    // A presented controller covers everything under it. The bars and containers found so far are
    // dropped, so only those above the last presentation remain.
    if (auto presented = vc->presentedViewController()) {
      nav.reset();
      tabs.reset();
      containers.clear();
      next = presented;
    } else if (auto t = std::dynamic_pointer_cast<TabBarController>(vc)) {
      tabs = t;
      next = t->selectedViewController();
    } else if (auto n = std::dynamic_pointer_cast<NavigationController>(vc)) {
      nav = n;
      next = n->topViewController();
    } else if (auto menu = std::dynamic_pointer_cast<SideMenuContainer>(vc)) {
      // The left menu is followed only when it is visible and exists. Otherwise the content
      // controller is followed.
      next = menu->isLeftMenuVisible() && menu->leftMenuViewController() ? menu->leftMenuViewController()
                                                                         : menu->contentViewController();
    }
    // A plain controller, or a container with no child to show, ends the descent and becomes the
    // front controller.
    if (!next) break;
    // A presenter is not kept as a container, because presentations cleared the list. Example: tab
    // bar, then its selected navigation controller, then a detail controller gives containers
    // [tabs, nav] and top_ = detail.
    if (next != vc->presentedViewController()) containers.push_back(vc);
    vc = next;
  }
  top_ = vc;

  Walker screen(*this, Layer::Screen);
  if (top_) {
    std::string head = "screen: " + top_->kind();
    if (auto title = screenTitle(*top_); !title.empty()) head += " " + quote(title);
    lines_.push_back(head);
    // The navigation bar is listed only when the front controller is the stack's top. When another
    // container sits between them, no bar is shown.
    if (nav && !nav->isNavigationBarHidden() && nav->topViewController() == top_) screen.navigationBar(nav, *top_);
    if (top_->isViewLoaded()) screen.walk(top_->view(), false);
    // The tab bar comes after the page, so tab numbers follow the page's numbers.
    if (tabs && tabs->isTabBarShown()) screen.tabBar(tabs);
  } else {
    lines_.push_back("screen: none");
  }

  // Views a container put over the content it shows (intro pages, progress overlays).
  Walker covers(*this, Layer::Overlay);
  for (const auto& container : containers) {
    if (!container->isViewLoaded()) continue;
    // overContent turns true once a content view has been seen. Only overlays after that point lie
    // above the content and are listed. Example: subviews [content, nav bar, intro] list only the
    // intro.
    bool overContent = false;
    for (const auto& child : container->view()->subviews()) {
      if (!isOverlay(*container, *child)) {
        overContent = overContent || child->owningController() || isContentHolder(*container, *child);
        continue;
      }
      if (overContent && shown(*child)) overlay(covers, child);
    }
  }

  // Views put on the window over the root's view.
  auto rootView = window->rootViewController() && window->rootViewController()->isViewLoaded()
                      ? window->rootViewController()->view()
                      : nullptr;
  Walker overlays(*this, Layer::Overlay);
  for (const auto& child : window->subviews()) {
    if (child == rootView || child->owningController() || !shown(*child)) continue;
    // Pickers get the dedicated "picker" line below.
    if (dynamic_cast<StringPicker*>(child.get())) continue;
    overlay(overlays, child);
  }

  // Picker rows are not elements and get no numbers. The trailing hint names the commands that
  // answer the picker.
  if (auto picker = StringPicker::current()) {
    std::string text = "picker";
    if (picker->title()) text += " " + quote(*picker->title());
    text += ":";
    for (std::size_t i = 0; i < picker->rows().size(); ++i) {
      text += (i ? "  [" : " [") + std::to_string(i) + "] " + quote(picker->rows()[i]);
      if (i == picker->selectedIndex()) text += " *";
    }
    lines_.push_back(text + "  (pick N | pick cancel)");
  }

  // Only the front alert is described. The count of others is passed as "more behind".
  if (auto front = AlertRegistry::shared().frontAlert())
    Walker(*this, Layer::Alert).alert(*front, AlertRegistry::shared().alerts().size() - 1);
}

const ViewQuery::Element* ViewQuery::byNumber(int number) const {
  // Real numbers start at 1. Out-of-reach elements carry 0, so numbers below 1 never match.
  if (number < 1) return nullptr;
  for (const auto& e : elements_)
    if (e.number == number) return &e;
  return nullptr;
}

namespace {

// The lists (tables) a person sees under `view`.
void shownLists(const std::shared_ptr<View>& view, std::vector<std::shared_ptr<TableView>>& lists, int depth = 0) {
  // The walk goes depth first and stops at hidden views and at depth 64. Outer tables come before
  // tables nested in them.
  if (!view || !shown(*view) || depth > 64) return;
  if (auto table = std::dynamic_pointer_cast<TableView>(view)) lists.push_back(table);
  for (const auto& child : view->subviews()) shownLists(child, lists, depth + 1);
}

bool isNumber(const std::string& text) {
  // Examples: "#12" is a number. "#" and "#1a" are not.
  return text.size() > 1 && text[0] == '#' && text.find_first_not_of("0123456789", 1) == std::string::npos;
}

}  // namespace

bool ViewQuery::scrollToFind(const std::shared_ptr<Window>& window, const std::string& text,
                             const std::function<bool(const Element&)>& accept, const LinkReader& links) {
  // A list holds far fewer screens than this; a bound all the same.
  constexpr int kMaxScreens = 10000;
  // The current screen is searched first, without scrolling.
  ViewQuery query(window, links);
  if (query.find(text, accept)) return true;
  // "#N" references are never searched by scrolling, since each new query numbers its elements
  // afresh.
  if (isNumber(text) || !query.topController() || !query.topController()->isViewLoaded()) return false;
  std::vector<std::shared_ptr<TableView>> lists;
  shownLists(query.topController()->view(), lists);
  for (const auto& table : lists) {
    // Tables that cannot scroll, that page, or that Driver would refuse to touch are skipped.
    if (!table->isScrollEnabled() || table->isPagingEnabled() || !Driver::refusalFor(*table).empty()) continue;
    const double screen = table->frame().height();
    // last is the largest offset. Example: a frame of 500, content of 2000 and no inset give last
    // = 1500, and the steps visit y = 0, 375, 750, 1125 and 1500, then stop.
    const double last = table->contentSize().height + table->contentInset().bottom - screen;
    if (screen <= 0 || last <= 0) continue;
    const Point start = table->contentOffset();
    // A swipe moves most of a screen, keeping a few rows of the last one in sight.
    for (int step = 0; step < kMaxScreens; ++step) {
      const double y = std::min(last, step * screen * 0.75);
      table->setContentOffset(Point{start.x, y}, true);
      // A fresh query is built after every scroll. On success the table is left scrolled to where
      // the element shows.
      if (ViewQuery(window, links).find(text, accept)) return true;
      if (y >= last) break;
    }
    // After a miss, the table is scrolled back to where it started before the next table is tried.
    table->setContentOffset(start, true);
  }
  return false;
}

const ViewQuery::Element* ViewQuery::find(const std::string& text,
                                          const std::function<bool(const Element&)>& accept) const {
  // "#N" with fewer than 9 digits is looked up by number, which keeps std::stoi inside int range.
  // Longer digit strings fall through to name matching.
  if (text.size() > 1 && text[0] == '#') {
    const std::string rest = text.substr(1);
    if (rest.find_first_not_of("0123456789") == std::string::npos && rest.size() < 9) {
      const Element* e = byNumber(std::stoi(rest));
      return e && (!accept || accept(*e)) ? e : nullptr;
    }
  }
  const auto named = candidates(text, accept);
  // candidates returns only numbered elements, from the front-most layer with a match, so the
  // first one is taken.
  if (!named.empty()) return named.front();
  // None a finger reaches: the front-most, so that a tap on it says why it cannot be made.
  const std::string name = !text.empty() && text[0] == '#' ? text.substr(1) : text;
  for (Layer layer : {Layer::Alert, Layer::Overlay, Layer::Screen}) {
    for (const auto& e : elements_) {
      if (e.layer != layer || (accept && !accept(e))) continue;
      if ((!text.empty() && e.title == text) || (!name.empty() && e.name == name)) return &e;
    }
  }
  return nullptr;
}

std::vector<const ViewQuery::Element*> ViewQuery::candidates(const std::string& text,
                                                            const std::function<bool(const Element&)>& accept) const {
  std::vector<const Element*> out;
  // Number references are answered only by find.
  if (isNumber(text)) return out;
  // A leading "#" is stripped for name matching only. Example: "#save" matches an element named
  // "save", while titles must equal the full text exactly.
  const std::string name = !text.empty() && text[0] == '#' ? text.substr(1) : text;
  for (Layer layer : {Layer::Alert, Layer::Overlay, Layer::Screen}) {
    for (const auto& e : elements_) {
      if (e.layer != layer || e.number == 0 || (accept && !accept(e))) continue;
      if ((!text.empty() && e.title == text) || (!name.empty() && e.name == name)) out.push_back(&e);
    }
    // The search stops at the first layer with any match, so a match on the screen is never mixed
    // with one in an alert. Every match in that layer is returned.
    if (!out.empty()) break;
  }
  return out;
}

std::string ViewQuery::describe() const {
  std::string out;
  // Lines carry page texts and link targets: masked and kept one line each.
  for (const auto& line : lines_) out += base::log::shownLine(line) + "\n";
  return out;
}

const char* ViewQuery::kindName(Kind kind) {
  switch (kind) {
    case Kind::Back:
      return "back button";
    case Kind::BarItem:
      return "bar item";
    case Kind::Tab:
      return "tab";
    case Kind::Button:
      return "button";
    case Kind::Field:
      return "field";
    case Kind::SearchField:
      return "search field";
    case Kind::Checkbox:
      return "checkbox";
    case Kind::Switch:
      return "switch";
    case Kind::Segment:
      return "segment";
    case Kind::Control:
      return "control";
    case Kind::Row:
      return "row";
    case Kind::Item:
      return "item";
    case Kind::AlertButton:
      return "alert button";
    case Kind::Link:
      return "link";
  }
  // Every listed kind returns above. This covers a value outside them.
  return "element";
}

std::string ViewQuery::label(const Element& element) {
  // Example: title "OK" and name "ok" give "\"OK\" (ok)". An element with neither, numbered 0,
  // gives "(covered)".
  if (!element.title.empty() && !element.name.empty()) return quote(element.title) + " (" + element.name + ")";
  if (!element.title.empty()) return quote(element.title);
  if (!element.name.empty()) return element.name;
  return element.number > 0 ? "#" + std::to_string(element.number) : std::string("(covered)");
}

std::string ViewQuery::labels(const std::function<bool(const Element&)>& accept, std::size_t limit) const {
  std::string out;
  std::size_t count = 0;
  // Elements are listed front layer first and include ones out of reach. When limit elements are
  // listed and more remain, ", ..." ends the text.
  for (Layer layer : {Layer::Alert, Layer::Overlay, Layer::Screen}) {
    for (const auto& e : elements_) {
      if (e.layer != layer || (accept && !accept(e))) continue;
      if (count++ == limit) return out + ", ...";
      out += (out.empty() ? "" : ", ") + label(e);
    }
  }
  return out;
}

namespace {

// Whether the action on the element goes through the Driver (which records its refusals).
bool drivenThroughDriver(const ViewQuery::Element& e) {
  using Kind = ViewQuery::Kind;
  // Switches, segments, search fields, links and text views (a Field that is not a TextField) are
  // acted on directly, not through Driver. refusal therefore asks Driver::refusalFor about their
  // view instead of reading Driver::lastRefusal.
  switch (e.kind) {
    case Kind::Switch:
    case Kind::Segment:
    case Kind::SearchField:
    case Kind::Link:
      return false;
    case Kind::Field:
      return std::dynamic_pointer_cast<TextField>(e.view) != nullptr;
    default:
      return true;
  }
}

// For the actions the Driver does not make itself: whether a finger reaches the view.
bool reachable(const std::shared_ptr<View>& view) { return view && Driver::refusalFor(*view).empty(); }

}  // namespace

bool ViewQuery::tap(const Element& element) {
  switch (element.kind) {
    case Kind::Back:
      return element.navigation && Driver::tapBack(*element.navigation);
    case Kind::BarItem:
      return element.item && Driver::tapBarButtonItem(*element.item);
    case Kind::Tab:
      return element.tabs && Driver::tapTab(*element.tabs, element.index);
    case Kind::Button:
    case Kind::Checkbox:
    case Kind::Control:
      // Buttons, checkboxes and general controls all take the same tap on the view cast to
      // Control.
      return Driver::tap(std::dynamic_pointer_cast<Control>(element.view));
    case Kind::Switch: {
      auto toggle = std::dynamic_pointer_cast<Switch>(element.view);
      // The switch flips only when a finger reaches it. The result is what toggle() returns.
      return reachable(toggle) && toggle->toggle();
    }
    case Kind::Segment: {
      auto segments = std::dynamic_pointer_cast<SegmentedControl>(element.view);
      return reachable(segments) && segments->tapSegment(element.index);
    }
    case Kind::Field:
      // The touch lands even when the screen then declines editing (and shows a picker instead).
      if (auto field = std::dynamic_pointer_cast<TextField>(element.view)) {
        if (!Driver::tap(*field)) return false;
        field->becomeFirstResponder();
        return true;
      }
      // A TextView registered as a Field continues here and is treated like a search field.
      [[fallthrough]];
    case Kind::SearchField:
      // The result reports that the view is reachable. becomeFirstResponder's own result is not
      // checked.
      if (!reachable(element.view)) return false;
      element.view->becomeFirstResponder();
      return true;
    case Kind::Row:
      return element.table && Driver::selectRow(*element.table, element.path);
    case Kind::Item:
      return element.collection && Driver::selectItem(*element.collection, element.path);
    case Kind::AlertButton:
      // Only the button index is passed.
      return Driver::pressAlertButton(element.index);
    case Kind::Link:
      // The page follows it; what the page then does (load, refuse, act natively) is its own.
      if (!reachable(element.view) || !element.follow) return false;
      element.follow();
      return true;
  }
  return false;
}

long ViewQuery::type(const Element& element, const std::string& typed) {
  // total is the number of text::characters in typed. It is what a text view or search bar reports
  // after a full success.
  const long total = static_cast<long>(text::characters(typed).size());
  if (auto field = std::dynamic_pointer_cast<TextField>(element.view)) {
    // A finger on the field first, then select all and delete, then the keys.
    if (!Driver::tap(*field)) return kRefused;
    if (!field->becomeFirstResponder()) return kNotEditable;
    // The range covers the whole text in UTF-16 units, so everything is deleted.
    if (!field->text().empty()) field->replaceCharacters(TextRange{0, text::utf16Length(field->text())}, "");
    // Empty input only clears the field and returns 0. Otherwise the count is whatever typeText
    // reports.
    return typed.empty() ? 0 : static_cast<long>(field->typeText(typed));
  }
  // Views that are not TextFields can be typed into only when the element is a field or a search
  // field.
  if (element.kind != Kind::Field && element.kind != Kind::SearchField) return kRefused;
  if (!reachable(element.view)) return kRefused;
  if (!element.view->becomeFirstResponder()) return kNotEditable;
  if (auto area = std::dynamic_pointer_cast<TextView>(element.view)) {
    // A text view is cleared directly. Its result is all-or-nothing: total when typeText succeeds,
    // 0 when it fails.
    area->setText("");
    return typed.empty() || area->typeText(typed) ? total : 0;
  }
  if (auto bar = std::dynamic_pointer_cast<SearchBar>(element.view)) {
    if (!bar->text().empty()) {
      // The bar's clear button.
      bar->setText("");
      if (auto d = bar->delegate()) d->textDidChange(*bar, "");
    }
    return typed.empty() || bar->typeText(typed) ? total : 0;
  }
  return kRefused;
}

bool ViewQuery::pressReturn() {
  // This acts on whatever view is first responder, not on an element. A tap or type must have made
  // the view responder first.
  auto responder = View::currentFirstResponder();
  if (auto field = std::dynamic_pointer_cast<TextField>(responder)) return Driver::pressReturn(*field);
  if (auto bar = std::dynamic_pointer_cast<SearchBar>(responder); bar && reachable(bar)) {
    bar->pressSearch();
    return true;
  }
  return false;
}

std::string ViewQuery::refusal(const Element& element) {
  // Actions that go through Driver read Driver::lastRefusal, so this belongs right after the
  // failed action. Other actions ask Driver about the element's view.
  std::string why = drivenThroughDriver(element) ? Driver::lastRefusal()
                    : element.view              ? Driver::refusalFor(*element.view)
                                                : std::string();
  if (why.empty()) {
    // When neither gives a reason, the element's state is checked. The text is "refused" alone
    // when even that finds nothing.
    why = visibleReason(element);
    why = "refused" + (why.empty() ? std::string() : ": " + why);
  }
  return why;
}

std::string ViewQuery::visibleReason(const Element& element) {
  // The checks run in order: disabled first, then hidden in the tree, then any view from the
  // element up to the root that takes no touches. Example: an enabled button inside a container
  // with interaction off gives "it does not take touches".
  if (!element.enabled) return "it is disabled";
  if (element.view) {
    if (!element.view->isVisibleInTree()) return "it is hidden";
    for (const View* v = element.view.get(); v; v = v->superviewPtr())
      if (!v->isUserInteractionEnabled()) return "it does not take touches";
  }
  return {};
}

}  // namespace ui
