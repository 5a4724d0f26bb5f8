/*
 * Renders a window, controller or view tree as indented text, two spaces per level, with each
 * element on one line passed through shown. appendController writes a heading and then expands
 * containers. For a navigation controller it lists its bar and stack, opening only the top entry.
 * For a tab bar controller it lists its bar and tabs, opening only the selected one. Other
 * controllers list their children. Each controller then gets the contents of its loaded view and
 * any presented controller. appendView recurses into subviews but skips the children of hidden
 * views, silent views and views owned by other controllers, so every view appears under its own
 * controller. dumpTree adds ownerless window overlays and the registered alerts.
 */
#include "platform/ui/TreeDump.h"

#include "platform/base/Log.h"
#include "platform/ui/AlertRegistry.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// One line of the dump: what it carries from outside (titles, texts, page values) shows
// with secrets masked and cannot break the line, so a reader can trust one line per element.
std::string shown(const std::string& line) { return base::log::shownLine(line) + "\n"; }

// Two spaces per level: indent 3 gives six spaces.
std::string pad(int indent) { return std::string(static_cast<std::size_t>(indent) * 2, ' '); }

std::string items(const NavigationItem::Items& list) {
  std::string s = "[";
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) s += ", ";
    // An empty entry in the list shows as "-".
    s += list[i] ? list[i]->describe() : "-";
  }
  return s + "]";
}

std::string heading(const ViewController& vc) {
  std::string s = vc.kind();
  // The title and description are added only when non-empty, so no stray spaces appear.
  if (!vc.title().empty()) s += " \"" + vc.title() + "\"";
  auto d = vc.describe();
  if (!d.empty()) s += " " + d;
  return s;
}

std::string navigationItemLine(ViewController& vc, bool isRoot) {
  auto item = vc.navigationItem();
  std::string s = "navigationItem";
  if (!item->title().empty()) s += " title=\"" + item->title() + "\"";
  if (auto tv = item->titleView()) {
    s += " titleView=[" + tv->kind();
    auto d = tv->describe();
    if (!d.empty()) s += " " + d;
    s += "]";
  }
  if (!item->leftBarButtonItems().empty()) s += " left=" + items(item->leftBarButtonItems());
  else if (!isRoot && !item->hidesBackButton()) s += " back";
  if (!item->rightBarButtonItems().empty()) s += " right=" + items(item->rightBarButtonItems());
  return s;
}

// A view that says nothing and holds nothing (an empty label, an image view without an image).
bool silent(const View& v) {
  // Any view with subviews counts as saying something, even an empty label.
  if (!v.subviews().empty()) return false;
  if (auto* label = dynamic_cast<const Label*>(&v)) return label->text().empty();
  if (auto* image = dynamic_cast<const ImageView*>(&v))
    return !image->displayedImage() && image->animationImages().empty();
  // Leaf views of any other kind are always listed.
  return false;
}

void appendView(std::string& out, const View& view, int indent, const ViewController* owner) {
  std::string line = pad(indent) + view.kind() + " " + view.frame().toString();
  if (!view.name().empty()) line += " #" + view.name();
  if (view.isHidden()) line += " hidden";
  // Alpha is shown only when below 1, so fully opaque views stay quiet.
  if (view.alpha() < 1) line += " alpha=" + formatNumber(view.alpha());
  if (view.backgroundImage()) line += " background=" + describeImage(view.backgroundImage());
  auto d = view.describe();
  if (!d.empty()) line += " " + d;
  // Where a scrolled view shows its content (a tap scrolls to what it touches).
  if (auto* scroll = dynamic_cast<const ScrollView*>(&view); scroll && scroll->contentOffset() != Point{})
    line += " offset=(" + formatNumber(scroll->contentOffset().x) + "," + formatNumber(scroll->contentOffset().y) + ")";
  out += shown(line);
  // A hidden view gets its own line, but its subtree is left out.
  if (view.isHidden()) return;
  for (auto& child : view.subviews()) {
    // dumpsSubview lets a parent keep its own internal children out of the dump.
    if (!view.dumpsSubview(*child) || silent(*child)) continue;
    // The views of other controllers are shown under those controllers.
    if (child->owningController() && child->owningController() != owner) continue;
    appendView(out, *child, indent + 1, owner);
  }
}

void appendController(std::string& out, const ViewController& constVc, int indent) {
  // navigationItemLine and the container casts below need a non-const controller.
  auto& vc = const_cast<ViewController&>(constVc);
  out += shown(pad(indent) + heading(vc));
  if (auto* nav = dynamic_cast<NavigationController*>(&vc)) {
    auto& bar = *nav->navigationBar();
    out += shown(pad(indent + 1) + "navigationBar" + (bar.isHidden() ? " hidden " : " ") + bar.describe());
    const auto& stack = nav->viewControllers();
    for (std::size_t i = 0; i < stack.size(); ++i) {
      // With a stack of three, entries 0 and 1 get only a heading and entry 2 is expanded as top.
      bool top = i + 1 == stack.size();
      if (!top) {
        out += shown(pad(indent + 1) + "[" + std::to_string(i) + "] " + heading(*stack[i]));
        continue;
      }
      // The fixed "top" line carries no outside text, so it skips shown.
      out += pad(indent + 1) + "[" + std::to_string(i) + "] top\n";
      // Entry 0 is the root, so it never shows an implied back button.
      out += shown(pad(indent + 2) + navigationItemLine(*stack[i], i == 0));
      appendController(out, *stack[i], indent + 2);
    }
  } else if (auto* tabs = dynamic_cast<TabBarController*>(&vc)) {
    auto& bar = *tabs->tabBar();
    out += shown(pad(indent + 1) + "tabBar" + (tabs->isTabBarShown() ? " " : " hidden ") + bar.describe());
    const auto& list = tabs->viewControllers();
    for (std::size_t i = 0; i < list.size(); ++i) {
      // A selectedIndex that matches no position expands no tab.
      bool selected = static_cast<int>(i) == tabs->selectedIndex();
      auto item = list[i]->tabBarItem();
      // An untitled tab shows its controller's title, or that of the root of its stack.
      std::string title = item->title();
      if (title.empty()) title = list[i]->title();
      // The title falls back from the tab item, to the controller's title, to the title of its
      // stack's root.
      if (auto* stack = dynamic_cast<NavigationController*>(list[i].get()); title.empty() && stack &&
                                                                          !stack->viewControllers().empty())
        title = stack->viewControllers().front()->title();
      std::string line = pad(indent + 1) + "[" + std::to_string(i) + "]" + (selected ? "* " : " ") + "tab \"" +
                         title + "\"";
      if (item->image()) line += " image=" + describeImage(item->image());
      if (item->badgeValue()) line += " badge=\"" + *item->badgeValue() + "\"";
      out += shown(line);
      // Only the selected tab's controller is opened.
      if (selected) appendController(out, *list[i], indent + 2);
    }
  } else {
    for (auto& child : vc.childViewControllers()) appendController(out, *child, indent + 1);
  }
  if (vc.isViewLoaded()) {
    auto view = vc.view();
    // The bars of containers are described above; list what else their views hold.
    bool container = dynamic_cast<NavigationController*>(&vc) || dynamic_cast<TabBarController*>(&vc);
    if (container) {
      for (auto& child : view->subviews()) {
        // Views owned by a controller already appear under that controller through the stack, tab
        // or child recursion above.
        if (child->owningController()) continue;
        if (auto* nav = dynamic_cast<NavigationController*>(&vc); nav && child == nav->navigationBar()) continue;
        // The tab bar is compared by raw pointer, while the navigation bar is compared as a shared
        // pointer.
        if (auto* tabs = dynamic_cast<TabBarController*>(&vc); tabs && child.get() == tabs->tabBar().get()) continue;
        appendView(out, *child, indent + 1, &vc);
      }
    } else {
      // Passing vc as owner makes appendView skip the views of child controllers, which appear
      // under those controllers.
      appendView(out, *view, indent + 1, &vc);
    }
  }
  if (auto presented = vc.presentedViewController()) {
    // A presented controller nests one level under a "presented:" marker.
    out += pad(indent + 1) + "presented:\n";
    appendController(out, *presented, indent + 2);
  }
}

}  // namespace

std::string describeImage(const std::shared_ptr<Image>& image) {
  // An empty image shows as "-".
  if (!image) return "-";
  return image->describe();
}

std::string dumpView(const View& view, int indent) {
  std::string out;
  // The view's own controller becomes the owner, so its children belonging to that controller are
  // listed and those of others are skipped; with no owner, every owned child is skipped.
  appendView(out, view, indent, view.owningController());
  return out;
}

std::string dumpController(const ViewController& controller, int indent) {
  std::string out;
  appendController(out, controller, indent);
  return out;
}

std::string dumpAlerts(int indent) {
  std::string out;
  // Each alert takes one line at the given indent.
  for (auto& alert : AlertRegistry::shared().alerts()) out += shown(pad(indent) + alert->describe());
  return out;
}

std::string dumpTree(const Window& window) {
  std::string head = "Window " + window.frame().toString();
  auto d = window.describe();
  if (!d.empty()) head += " " + d;
  std::string out = shown(head);
  // The root controller starts one level under the window line.
  if (auto root = window.rootViewController()) appendController(out, *root, 1);
  // Views put straight into the window (overlays) that belong to no controller.
  for (auto& child : window.subviews()) {
    if (child->owningController()) continue;
    // Owner is null here, so any owned descendants of an overlay are skipped.
    appendView(out, *child, 1, nullptr);
  }
  auto alerts = dumpAlerts(1);
  // The "Alerts" heading appears only when at least one alert exists.
  if (!alerts.empty()) out += "Alerts\n" + alerts;
  return out;
}

// An empty window pointer gives an empty string.
std::string dumpTree(const std::shared_ptr<Window>& window) { return window ? dumpTree(*window) : std::string(); }

}  // namespace ui
