#include "platform/ui/Driver.h"

#include <array>
#include <optional>

#include "platform/base/Log.h"
#include "platform/ui/AlertRegistry.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/IntroPager.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SideMenuContainer.h"
#include "platform/ui/StringPicker.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

std::string& refusalSlot() {
  static std::string slot;
  return slot;
}

bool refused(std::string why) {
  refusalSlot() = "refused: " + std::move(why);
  base::log::debug("{}", refusalSlot());
  return false;
}

bool done(bool ok, const char* fallback) {
  if (ok) refusalSlot().clear();
  else if (refusalSlot().empty()) refused(fallback);
  return ok;
}

std::string quote(const std::string& s) { return "\"" + s + "\""; }

// How a person would name the view: its text, else what it is.
std::string nameOf(const View& view) {
  if (auto* b = dynamic_cast<const Button*>(&view)) {
    if (auto t = b->currentTitle(); t && !t->empty()) return quote(*t);
  }
  if (auto* l = dynamic_cast<const Label*>(&view); l && !l->text().empty()) return quote(l->text());
  if (auto* f = dynamic_cast<const TextField*>(&view)) {
    if (!f->placeholder().empty()) return "the field " + quote(f->placeholder());
    return "the field";
  }
  if (!view.name().empty()) return "#" + view.name();
  if (dynamic_cast<const Control*>(&view)) return "the control";
  return "the " + view.kind();
}

// What a view lying over the target is, for the refusal.
std::string coverName(const View& view) {
  if (dynamic_cast<const IntroPager*>(&view)) return "the intro pages";
  std::string n = view.kind();
  if (!view.name().empty()) n += " #" + view.name();
  return "a " + n;
}

// A tab bar whose controller does not show it now (a pushed page hides it) stays in the tree
// but is not on screen: it covers nothing and takes no touch.
bool barHiddenByController(const View& v) {
  if (!dynamic_cast<const TabBar*>(&v) || !v.superviewPtr()) return false;
  auto* tabs = dynamic_cast<const TabBarController*>(v.superviewPtr()->owningController());
  return tabs && tabs->keepsBarOffScreen(v);
}

bool shown(const View& v) { return !v.isHidden() && v.alpha() > 0.01 && !barHiddenByController(v); }

bool sizeless(const View& v) { return v.frame().size.isEmpty(); }

// The navigation bar in `window` that shows `view` as a bar item's view or the title view of its
// top page: such views are held by their items, not by the bar.
std::shared_ptr<View> barShowing(const View& view, View& node) {
  if (auto* nav = dynamic_cast<NavigationController*>(node.owningController())) {
    if (auto top = nav->topViewController(); top && nav->navigationBar()) {
      auto item = top->navigationItem();
      bool found = item->titleView().get() == &view;
      for (const auto* items : {&item->leftBarButtonItems(), &item->rightBarButtonItems()})
        for (const auto& i : *items)
          if (i && i->customView().get() == &view) found = true;
      if (found && nav->navigationBar()->isDescendantOf(&node)) return nav->navigationBar();
    }
  }
  for (const auto& child : node.subviews()) {
    if (auto bar = barShowing(view, *child)) return bar;
  }
  return nullptr;
}

// Whether `over` takes a touch at `point` (window coordinates).
bool takesTouch(const View& over, Point point) {
  if (!shown(over) || !over.isUserInteractionEnabled()) return false;
  const Rect frame = over.frameInWindow();
  if (auto* hud = dynamic_cast<const ProgressHUD*>(&over)) {
    // The overlay answers in its covered view's coordinates, where its own frame lies.
    return hud->takesTouchAt(Point{point.x - frame.minX() + hud->frame().minX(),
                                   point.y - frame.minY() + hud->frame().minY()});
  }
  return frame.contains(point);
}

// The first view lying over `point` above the chain (the target, then its ancestors).
const View* coverAt(const std::vector<const View*>& chain, Point point) {
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    const View* child = chain[i];
    const View* parent = chain[i + 1];
    if (child->superviewPtr() != parent) continue;  // a bar item and its bar
    const auto& siblings = parent->subviews();
    // Later siblings are in front; the frontmost one decides.
    for (auto it = siblings.rbegin(); it != siblings.rend(); ++it) {
      if (it->get() == child) break;
      if (takesTouch(**it, point)) return it->get();
    }
  }
  return nullptr;
}

std::string coverRefusal(const View&, const View& cover) {
  auto* hud = dynamic_cast<const ProgressHUD*>(&cover);
  return hud->text().empty() ? std::string("a progress overlay blocks touches")
                             : "a progress overlay " + quote(hud->text()) + " blocks touches";
}

// A modal alert or sheet on screen: it takes every touch.
std::optional<std::string> modalInFront() {
  if (auto alert = AlertRegistry::shared().frontAlert(); alert && alert->isVisible()) {
    const std::string& title = alert->title().empty() ? alert->message() : alert->title();
    return "an alert " + quote(title) + " is showing";
  }
  if (StringPicker::current()) return std::string("a picker sheet is showing");
  return std::nullopt;
}

// The chain of views a touch on `view` goes through, the view first, up to its window (through
// the bar that shows it, for a bar item's view); empty when it is in no window.
std::vector<const View*> touchChain(const View& view, const std::shared_ptr<Window>& key) {
  std::vector<const View*> chain;
  for (const View* v = &view; v; v = v->superviewPtr()) chain.push_back(v);
  if (!dynamic_cast<const Window*>(chain.back())) {
    std::shared_ptr<View> bar = key ? barShowing(*chain.back(), *key) : nullptr;
    if (!bar) return {};
    for (const View* v = bar.get(); v; v = v->superviewPtr()) chain.push_back(v);
  }
  return chain;
}

// The first view of the chain with no width or no height: a touch lands inside a view's frame
// and inside the frame of every view around it, so nothing in it takes one.
const View* sizelessIn(const std::vector<const View*>& chain) {
  for (const View* v : chain)
    if (sizeless(*v)) return v;
  return nullptr;
}

// The view lying over every spot of the view (or of `area`, in window coordinates), the one
// over its middle first; null when a person can touch some spot of it.
const View* coverOver(const std::vector<const View*>& chain, const std::optional<Rect>& area) {
  const View& view = *chain.front();
  Rect r = view.frameInWindow();
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    if (chain[i]->superviewPtr() != chain[i + 1]) {
      r = chain[i + 1]->frameInWindow();  // a bar item is touched where its bar is
      break;
    }
  }
  if (area) r = *area;
  const View* firstCover = nullptr;
  std::vector<Point> spots{{r.midX(), r.midY()}};
  for (double fy : {0.125, 0.375, 0.625, 0.875})
    for (double fx : {0.125, 0.375, 0.625, 0.875}) spots.push_back({r.minX() + fx * r.width(), r.minY() + fy * r.height()});
  for (const Point& p : spots) {
    const View* cover = coverAt(chain, p);
    if (!cover) return nullptr;
    if (!firstCover) firstCover = cover;
  }
  return firstCover;
}

std::string refusalAt(const View& view, const std::optional<Rect>& area, const std::string& label = {}) {
  if (auto modal = modalInFront()) return *modal;
  auto nameOf = [&label](const View& v) { return label.empty() ? ui::nameOf(v) : label; };
  auto key = Application::shared().keyWindow();
  const std::vector<const View*> chain = touchChain(view, key);
  if (chain.empty()) return nameOf(view) + " is in no window";
  auto* window = dynamic_cast<const Window*>(chain.back());
  if (!key || key.get() != window) return nameOf(view) + " is not in the key window";
  for (const View* v : chain) {
    if (v->isHidden() || barHiddenByController(*v))
      return nameOf(view) + (v == &view ? " is hidden" : " is inside a hidden " + v->kind());
    if (v->alpha() <= 0.01)
      return nameOf(view) + (v == &view ? " is transparent" : " is inside a transparent " + v->kind());
  }
  if (const View* flat = sizelessIn(chain))
    return nameOf(view) + (flat == &view ? " has no size" : " is inside a " + flat->kind() + " of no size");
  for (const View* v : chain) {
    if (!v->isUserInteractionEnabled())
      return nameOf(view) + (v == &view ? " takes no touches" : " is inside a " + v->kind() + " that takes no touches");
  }
  if (auto* control = dynamic_cast<const Control*>(&view); control && !control->isEnabled())
    return nameOf(view) + " is disabled";
  // A person taps wherever the view shows: it is covered only when every spot of it is.
  const View* cover = coverOver(chain, area);
  if (!cover) return {};
  if (dynamic_cast<const ProgressHUD*>(cover)) return coverRefusal(view, *cover);
  std::string why = nameOf(view) + " is covered by " + coverName(*cover);
  // The way on: a person pages through the intro pages first.
  if (dynamic_cast<const IntroPager*>(cover)) why += " (swipe left to page through them)";
  return why;
}

// Whether a person could scroll the scroll view now: it scrolls by drags (not by pages) and a
// finger reaches it.
bool scrollable(const ScrollView& scroll) {
  return scroll.isScrollEnabled() && !scroll.isPagingEnabled() && refusalAt(scroll, std::nullopt).empty();
}

bool reach(const View& view, const std::optional<Rect>& area = std::nullopt, const std::string& label = {}) {
  auto why = refusalAt(view, area, label);
  if (why.empty()) return true;
  return refused(std::move(why));
}

// The front intro pager of the key window.
std::shared_ptr<IntroPager> frontPager(View& node) {
  if (!shown(node)) return nullptr;
  const auto& subs = node.subviews();
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
    if (auto found = frontPager(**it)) return found;
  }
  if (auto* pager = dynamic_cast<IntroPager*>(&node); pager && pager->isShown())
    return std::static_pointer_cast<IntroPager>(node.shared_from_this());
  return nullptr;
}

// Why the showing picker sheet cannot be touched: an alert in front of it, or a view put over
// it later (the share sheet).
std::optional<std::string> pickerRefusal(const StringPicker& picker) {
  if (auto alert = AlertRegistry::shared().frontAlert(); alert && alert->isVisible()) return modalInFront();
  if (const View* cover = Driver::coverOf(picker)) return "the picker sheet is covered by " + coverName(*cover);
  return std::nullopt;
}

}  // namespace

const std::string& Driver::lastRefusal() { return refusalSlot(); }

const View* Driver::coverOf(const View& view, const std::optional<Rect>& area) {
  const std::vector<const View*> chain = touchChain(view, Application::shared().keyWindow());
  return chain.empty() ? nullptr : coverOver(chain, area);
}

bool Driver::hasNoSize(const View& view) {
  const std::vector<const View*> chain = touchChain(view, Application::shared().keyWindow());
  return chain.empty() ? sizeless(view) : sizelessIn(chain) != nullptr;
}

void Driver::scrollIntoView(View& view) {
  for (View* v = view.superviewPtr(); v; v = v->superviewPtr()) {
    auto* scroll = dynamic_cast<ScrollView*>(v);
    if (!scroll) continue;
    if (!scrollable(*scroll)) return;  // a person cannot scroll it: the view stays where it is
    // The view's place in the scroll view's content.
    const Rect inWindow = view.frameInWindow();
    const Rect scrollInWindow = scroll->frameInWindow();
    const Point offset = scroll->contentOffset();
    scroll->scrollRectToVisible(Rect(inWindow.minX() - scrollInWindow.minX() + offset.x,
                                     inWindow.minY() - scrollInWindow.minY() + offset.y, inWindow.width(),
                                     inWindow.height()),
                                true);
  }
}

std::string Driver::refusalFor(const View& view) {
  auto why = refusalAt(view, std::nullopt);
  return why.empty() ? why : "refused: " + why;
}

bool Driver::tap(Control& control) {
  refusalSlot().clear();
  scrollIntoView(control);
  if (!reach(control)) return false;
  return done(control.tap(), "the control did not take the tap");
}

bool Driver::tap(const std::shared_ptr<Control>& control) {
  if (!control) return refused("there is no control to tap");
  return tap(*control);
}

bool Driver::tapButton(View& root, const std::string& title) {
  auto button = findButton(root, title);
  if (!button) {
    base::log::warn("no button \"{}\" to tap", title);
    return refused("no button " + quote(title) + " to tap");
  }
  return tap(*button);
}

bool Driver::tapBarButtonItem(BarButtonItem& item) {
  refusalSlot().clear();
  if (auto custom = item.customView()) {
    if (!reach(*custom)) return false;
  } else {
    // An item drawn by the bar: the bar showing it must be reachable.
    auto key = Application::shared().keyWindow();
    std::shared_ptr<View> bar;
    std::function<void(View&)> find = [&](View& node) {
      if (bar) return;
      if (auto* nav = dynamic_cast<NavigationController*>(node.owningController())) {
        if (auto top = nav->topViewController()) {
          auto ni = top->navigationItem();
          for (const auto* items : {&ni->leftBarButtonItems(), &ni->rightBarButtonItems()})
            for (const auto& i : *items)
              if (i.get() == &item) bar = nav->navigationBar();
        }
      }
      for (const auto& child : node.subviews()) find(*child);
    };
    if (key) find(*key);
    if (!bar) return refused("the bar item is on no bar in the window");
    if (!reach(*bar)) return false;
  }
  if (!item.isEnabled()) return refused("the bar item is disabled");
  return done(item.press(), "the bar item has no action");
}

bool Driver::tapTab(TabBarController& tabs, int index) {
  refusalSlot().clear();
  auto bar = tabs.tabBar();
  const int count = static_cast<int>(tabs.viewControllers().size());
  if (index < 0 || index >= count) return refused("no tab " + std::to_string(index));
  if (!tabs.isTabBarShown()) return refused("the tab bar is hidden");
  // The tab's own part of the bar.
  Rect area = bar->frameInWindow();
  const double w = area.width() / count;
  area = Rect(area.minX() + w * index, area.minY(), w, area.height());
  if (!reach(*bar, area, "tab " + std::to_string(index))) return false;
  return done(tabs.tapTab(index), "the tab bar kept its selection");
}

bool Driver::selectRow(TableView& table, const IndexPath& indexPath) {
  refusalSlot().clear();
  // A row off the screen is scrolled to first, as a person would.
  if (scrollable(table)) table.scrollRectToVisible(table.rectForRowAtIndexPath(indexPath), true);
  auto cell = table.cellForRowAtIndexPath(indexPath);
  if (cell && cell->isDescendantOf(&table)) {
    if (!reach(*cell)) return false;
  } else if (!reach(table)) {
    return false;
  }
  return done(table.tapRow(indexPath), "the row cannot be selected");
}

bool Driver::chooseMenuRow(SideMenuContainer& container, const IndexPath& indexPath) {
  refusalSlot().clear();
  // A person slides the menu open over the page and taps the row: the screen must take touches.
  if (!reach(*container.view(), std::nullopt, "the side menu")) return false;
  auto menu = container.leftMenuViewController();
  auto table = menu ? findFirst<TableView>(*menu->view()) : nullptr;
  if (!table) return refused("the side menu has no rows");
  const bool wasOpen = container.isLeftMenuVisible();
  container.presentLeftMenuViewController();
  if (selectRow(*table, indexPath)) return true;
  if (!wasOpen) container.hideMenuViewController();
  return false;
}

bool Driver::selectItem(CollectionView& collection, const IndexPath& indexPath) {
  refusalSlot().clear();
  if (auto frame = collection.frameForItemAtIndexPath(indexPath); frame && scrollable(collection))
    collection.scrollRectToVisible(*frame, true);
  auto cell = collection.cellForItemAtIndexPath(indexPath);
  if (cell && cell->isDescendantOf(&collection)) {
    if (!reach(*cell)) return false;
  } else if (!reach(collection)) {
    return false;
  }
  return done(collection.tapItem(indexPath), "the item cannot be selected");
}

bool Driver::type(TextField& field, const std::string& text) {
  refusalSlot().clear();
  scrollIntoView(field);
  if (!reach(field)) return false;
  if (!field.isTappable()) return refused(nameOf(field) + " cannot be focused");
  if (!field.becomeFirstResponder()) return refused(nameOf(field) + " does not take the focus");
  const auto typed = field.typeText(text);
  if (typed != text::characters(text).size())
    return refused(nameOf(field) + " took " + std::to_string(typed) + " of " +
                   std::to_string(text::characters(text).size()) + " characters");
  return done(true, "");
}

bool Driver::pressReturn(TextField& field) {
  refusalSlot().clear();
  if (auto modal = modalInFront()) return refused(*modal);
  if (!field.isFirstResponder()) return refused(nameOf(field) + " is not being edited");
  // The keyboard sits over the window's content: a sheet over the whole window covers it too.
  if (const View* cover = coverOf(field)) return refused(nameOf(field) + " is covered by " + coverName(*cover));
  return done(field.pressReturn(), "the field did not take the return key");
}

bool Driver::tapBack(NavigationController& nav) {
  refusalSlot().clear();
  auto top = nav.topViewController();
  if (!top) return refused("the navigation stack is empty");
  auto item = top->navigationItem();
  for (auto& left : item->leftBarButtonItems()) {
    if (!left || left->systemItem() == BarButtonItem::SystemItem::FixedSpace ||
        left->systemItem() == BarButtonItem::SystemItem::FlexibleSpace)
      continue;
    return tapBarButtonItem(*left);
  }
  if (nav.viewControllers().size() <= 1 || item->hidesBackButton() || nav.isNavigationBarHidden())
    return refused("there is no back button");
  if (!reach(*nav.navigationBar())) return false;
  return done(nav.popViewControllerAnimated(true) != nullptr, "the page did not go back");
}

bool Driver::pressAlertButton(int index) {
  refusalSlot().clear();
  auto alert = AlertRegistry::shared().frontAlert();
  if (!alert) return refused("no alert is showing");
  if (index < 0 || index >= alert->numberOfButtons())
    return refused("the alert has no button " + std::to_string(index));
  return done(AlertRegistry::shared().press(index), "the alert did not take the press");
}

bool Driver::pressAlertButton(const std::string& title) {
  refusalSlot().clear();
  auto alert = AlertRegistry::shared().frontAlert();
  if (!alert) return refused("no alert is showing");
  return done(AlertRegistry::shared().pressTitle(title), ("the alert has no button " + quote(title)).c_str());
}

bool Driver::choosePickerRow(std::size_t row) {
  refusalSlot().clear();
  auto picker = StringPicker::current();
  if (!picker) return refused("no picker sheet is showing");
  if (auto why = pickerRefusal(*picker)) return refused(*why);
  if (row >= picker->rows().size()) return refused("the picker has no row " + std::to_string(row));
  picker->pick(row);
  return done(true, "");
}

bool Driver::cancelPicker() {
  refusalSlot().clear();
  auto picker = StringPicker::current();
  if (!picker) return refused("no picker sheet is showing");
  if (auto why = pickerRefusal(*picker)) return refused(*why);
  picker->cancel();
  return done(true, "");
}

bool Driver::swipe(SwipeDirection direction) {
  refusalSlot().clear();
  auto key = Application::shared().keyWindow();
  auto pager = key ? frontPager(*key) : nullptr;
  if (!pager) return refused("there is nothing to swipe");
  if (!reach(*pager)) return false;
  if (pager->isFadingOut()) return refused("the intro pages are going away");
  if (direction == SwipeDirection::Left) {
    pager->nextPage();
  } else {
    if (pager->currentPage() == 0) return refused("the intro pages are on their first page");
    pager->previousPage();
  }
  return done(true, "");
}

std::shared_ptr<View> Driver::findIf(View& root, const std::function<bool(View&)>& match) {
  if (root.isHidden()) return nullptr;
  if (match(root)) return root.weak_from_this().lock();
  for (auto& child : root.subviews()) {
    if (auto found = findIf(*child, match)) return found;
  }
  return nullptr;
}

std::shared_ptr<Button> Driver::findButton(View& root, const std::string& title) {
  return std::dynamic_pointer_cast<Button>(findIf(root, [&](View& v) {
    auto* b = dynamic_cast<Button*>(&v);
    return b && b->currentTitle().value_or("") == title;
  }));
}

std::shared_ptr<Label> Driver::findLabel(View& root, const std::string& text) {
  return std::dynamic_pointer_cast<Label>(findIf(root, [&](View& v) {
    auto* l = dynamic_cast<Label*>(&v);
    return l && l->text() == text;
  }));
}

std::shared_ptr<View> Driver::findViewNamed(View& root, const std::string& name) {
  return findIf(root, [&](View& v) { return v.name() == name; });
}

}  // namespace ui
