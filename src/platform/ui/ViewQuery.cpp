#include "platform/ui/ViewQuery.h"

#include <algorithm>

#include "platform/ui/AlertRegistry.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Checkbox.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/SideMenuContainer.h"
#include "platform/ui/StringPicker.h"
#include "platform/ui/Switch.h"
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
  return field.isSecureTextEntry() ? std::string(text::utf16Length(field.text()), '*') : field.text();
}

bool shown(const View& view) { return !view.isHidden() && view.alpha() > 0.01; }

// The first non-empty label text in a subtree, depth first.
std::string firstText(const View& view) {
  if (!shown(view)) return {};
  if (auto* label = dynamic_cast<const Label*>(&view); label && !label->text().empty()) return label->text();
  for (const auto& child : view.subviews())
    if (auto text = firstText(*child); !text.empty()) return text;
  return {};
}

// The control a touch at the middle of `cell` lands on, if any: a cell filled by a button
// passes its touches to the button, not to the row.
std::shared_ptr<Control> controlInTheMiddle(const View& cell) {
  const Rect frame = cell.frameInWindow();
  const Point middle{frame.midX(), frame.midY()};
  std::function<std::shared_ptr<Control>(const View&)> hit = [&](const View& view) -> std::shared_ptr<Control> {
    const auto& children = view.subviews();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      const auto& child = *it;
      if (!shown(*child) || !child->isUserInteractionEnabled() || !child->frameInWindow().contains(middle)) continue;
      if (auto control = std::dynamic_pointer_cast<Control>(child)) return control;
      if (auto inner = hit(*child)) return inner;
    }
    return nullptr;
  };
  return hit(cell);
}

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

bool isSpace(const BarButtonItem& item) {
  return item.systemItem() == BarButtonItem::SystemItem::FixedSpace ||
         item.systemItem() == BarButtonItem::SystemItem::FlexibleSpace;
}

// The title a tab shows: its item's, else its controller's, else that of its stack's root.
std::string tabTitle(const std::shared_ptr<ViewController>& vc) {
  std::string title = vc->tabBarItem()->title();
  if (title.empty()) title = vc->title();
  if (auto* stack = dynamic_cast<NavigationController*>(vc.get());
      title.empty() && stack && !stack->viewControllers().empty())
    title = stack->viewControllers().front()->title();
  return title;
}

std::string screenTitle(ViewController& vc) {
  auto item = vc.navigationItem();
  if (!item->title().empty()) return item->title();
  if (auto view = item->titleView())
    if (auto text = firstText(*view); !text.empty()) return text;
  return vc.title();
}

}  // namespace

// Walks one view subtree, adding its elements and lines to the query.
class ViewQuery::Walker {
 public:
  Walker(ViewQuery& query, Layer layer) : q_(query), layer_(layer) {}

  static Element element(Kind kind, const std::function<void(Element&)>& fill) {
    Element e;
    e.kind = kind;
    fill(e);
    return e;
  }

  Element& add(Element element, std::string& line) {
    element.number = static_cast<int>(q_.elements_.size()) + 1;
    element.layer = layer_;
    q_.elements_.push_back(std::move(element));
    line += "#" + std::to_string(q_.elements_.back().number);
    return q_.elements_.back();
  }
  void line(std::string text) { q_.lines_.push_back("  " + std::move(text)); }

  void walk(const std::shared_ptr<View>& view, bool inCell) {
    if (!view || !shown(*view)) return;
    if (dynamic_cast<StringPicker*>(view.get())) return;  // described on its own
    if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(view)) {
      if (!hud->isVisible()) return;
      std::string text = hud->indicatorView() ? "progress" : "toast";
      if (!hud->text().empty()) text += " " + quote(hud->text());
      line(text);
      return;
    }
    if (auto field = std::dynamic_pointer_cast<TextField>(view)) {
      std::string text;
      add(element(Kind::Field,
                  [&](Element& e) {
                    e.title = field->placeholder();
                    e.name = field->name();
                    e.enabled = field->isEnabled();
                    e.view = field;
                  }),
          text);
      text += " field";
      if (!field->name().empty()) text += " " + field->name();
      text += " placeholder=" + quote(field->placeholder());
      text += " text=" + quote(shownText(*field));
      if (field->isSecureTextEntry()) text += " secure";
      if (field->isEditing()) text += " editing";
      if (!field->isEnabled()) text += " disabled";
      line(text);
      return;
    }
    if (auto area = std::dynamic_pointer_cast<TextView>(view); area && area->isEditable()) {
      std::string text;
      add(element(Kind::Field,
                  [&](Element& e) {
                    e.name = area->name();
                    e.view = area;
                  }),
          text);
      text += " text area";
      if (!area->name().empty()) text += " " + area->name();
      text += " text=" + quote(area->text());
      if (area->isFirstResponder()) text += " editing";
      line(text);
      return;
    }
    if (auto bar = std::dynamic_pointer_cast<SearchBar>(view)) {
      std::string text;
      add(element(Kind::SearchField,
                  [&](Element& e) {
                    e.title = bar->placeholder();
                    e.name = bar->name();
                    e.view = bar;
                  }),
          text);
      text += " search";
      if (!bar->name().empty()) text += " " + bar->name();
      text += " placeholder=" + quote(bar->placeholder()) + " text=" + quote(bar->text());
      if (bar->isFirstResponder()) text += " editing";
      line(text);
      return;
    }
    if (auto box = std::dynamic_pointer_cast<Checkbox>(view)) {
      std::string text;
      add(element(Kind::Checkbox,
                  [&](Element& e) {
                    e.title = box->title();
                    e.name = box->name();
                    e.enabled = box->isEnabled();
                    e.view = box;
                  }),
          text);
      text += " checkbox";
      if (!box->name().empty()) text += " " + box->name();
      text += box->isChecked() ? " [x]" : " [ ]";
      if (!box->title().empty()) text += " " + quote(box->title());
      if (!box->isEnabled()) text += " disabled";
      line(text);
      return;
    }
    if (auto toggle = std::dynamic_pointer_cast<Switch>(view)) {
      std::string text;
      add(element(Kind::Switch,
                  [&](Element& e) {
                    e.name = toggle->name();
                    e.enabled = toggle->isEnabled();
                    e.view = toggle;
                  }),
          text);
      text += " switch";
      if (!toggle->name().empty()) text += " " + toggle->name();
      text += toggle->isOn() ? " on" : " off";
      if (!toggle->isEnabled()) text += " disabled";
      line(text);
      return;
    }
    if (auto segments = std::dynamic_pointer_cast<SegmentedControl>(view)) {
      std::string text = "segments";
      if (!segments->name().empty()) text += " " + segments->name();
      text += ":";
      for (int i = 0; i < segments->numberOfSegments(); ++i) {
        text += " ";
        add(element(Kind::Segment,
                    [&](Element& e) {
                      e.title = segments->titleForSegmentAtIndex(i);
                      e.name = segments->name();
                      e.enabled = segments->isEnabled();
                      e.view = segments;
                      e.index = i;
                    }),
            text);
        text += " " + quote(segments->titleForSegmentAtIndex(i));
        if (i == segments->selectedSegmentIndex()) text += " *";
      }
      line(text);
      return;
    }
    if (auto button = std::dynamic_pointer_cast<Button>(view)) {
      std::string text;
      const std::string title = button->currentTitle().value_or("");
      add(element(Kind::Button,
                  [&](Element& e) {
                    e.title = title;
                    e.name = button->name();
                    e.enabled = button->isEnabled();
                    e.view = button;
                  }),
          text);
      text += " button";
      if (!button->name().empty()) text += " " + button->name();
      if (!title.empty())
        text += " " + quote(title);
      else if (button->currentImage())
        text += " image";
      if (!button->isEnabled()) text += " disabled";
      if (button->isSelected()) text += " selected";
      line(text);
      return;
    }
    if (auto control = std::dynamic_pointer_cast<Control>(view)) {
      std::string text;
      add(element(Kind::Control,
                  [&](Element& e) {
                    e.name = control->name();
                    e.enabled = control->isEnabled();
                    e.view = control;
                  }),
          text);
      text += " " + control->kind();
      if (!control->name().empty()) text += " " + control->name();
      if (auto d = control->describe(); !d.empty()) text += " " + d;
      if (!control->isEnabled()) text += " disabled";
      line(text);
      return;
    }
    if (auto table = std::dynamic_pointer_cast<TableView>(view)) {
      walkTable(table);
      return;
    }
    if (auto collection = std::dynamic_pointer_cast<CollectionView>(view)) {
      walkCollection(collection);
      return;
    }
    if (auto label = std::dynamic_pointer_cast<Label>(view)) {
      if (!inCell && !label->text().empty())
        line("label" + (label->name().empty() ? std::string() : " " + label->name()) + " " + quote(label->text()));
      return;
    }
    if (auto area = std::dynamic_pointer_cast<TextView>(view)) {
      if (!inCell && !area->text().empty()) line("text " + quote(area->text()));
      return;
    }
    for (const auto& child : view->subviews()) walk(child, inCell);
  }

  void walkTable(const std::shared_ptr<TableView>& table) {
    walk(table->tableHeaderView(), false);
    for (const auto& path : table->indexPathsForVisibleRows()) {
      auto cell = table->cellForRowAtIndexPath(path);
      if (!cell || !shown(*cell)) continue;
      std::string title = cell->textLabel()->text();
      if (title.empty()) title = firstText(*cell->contentView());
      if (controlInTheMiddle(*cell)) {
        for (const auto& child : cell->subviews()) walk(child, true);
        continue;
      }
      std::string text;
      add(element(Kind::Row,
                  [&](Element& e) {
                    e.title = title;
                    e.name = cell->name();
                    e.enabled = table->allowsSelection();
                    e.view = cell;
                    e.table = table;
                    e.path = path;
                  }),
          text);
      text += " row " + std::to_string(path.section) + "." + std::to_string(path.row);
      if (!cell->name().empty()) text += " " + cell->name();
      if (!title.empty()) text += " " + quote(title);
      if (auto detail = cell->detailTextLabel(); detail && !detail->text().empty() && !detail->isHidden())
        text += " detail=" + quote(detail->text());
      if (cell->accessoryType() == TableViewCell::AccessoryType::Checkmark) text += " checked";
      if (cell->isSelected()) text += " selected";
      line(text);
      // Controls in the row (a switch as its accessory, a button in its content).
      for (const auto& child : cell->subviews()) walk(child, true);
    }
    for (const auto& child : table->subviews()) {
      if (child == table->tableHeaderView() || dynamic_cast<TableViewCell*>(child.get())) continue;
      if (child == table->backgroundView()) continue;
      walk(child, false);
    }
  }

  void walkCollection(const std::shared_ptr<CollectionView>& collection) {
    for (int section = 0; section < collection->numberOfSections(); ++section) {
      for (int row = 0; row < collection->numberOfItemsInSection(section); ++row) {
        const auto path = IndexPath::forItem(row, section);
        auto cell = collection->cellForItemAtIndexPath(path);
        if (!cell || !shown(*cell)) continue;
        const std::string title = firstText(*cell);
        if (controlInTheMiddle(*cell)) {
          for (const auto& child : cell->subviews()) walk(child, true);
          continue;
        }
        std::string text;
        add(element(Kind::Item,
                    [&](Element& e) {
                      e.title = title;
                      e.name = cell->name();
                      e.enabled = collection->allowsSelection();
                      e.view = cell;
                      e.collection = collection;
                      e.path = path;
                    }),
            text);
        text += " item " + std::to_string(section) + "." + std::to_string(row);
        if (!cell->name().empty()) text += " " + cell->name();
        if (!title.empty()) text += " " + quote(title);
        if (cell->isSelected()) text += " selected";
        line(text);
        for (const auto& child : cell->subviews()) walk(child, true);
      }
    }
  }

  void navigationBar(const std::shared_ptr<NavigationController>& nav, ViewController& top) {
    auto item = top.navigationItem();
    std::string text = "nav bar " + quote(screenTitle(top));
    std::string entries;
    auto addItem = [&](const std::shared_ptr<BarButtonItem>& bar) {
      if (!bar || isSpace(*bar)) return;
      std::string title = bar->title();
      std::string name;
      bool enabled = bar->isEnabled();
      if (auto view = bar->customView()) {
        name = view->name();
        if (auto button = std::dynamic_pointer_cast<Button>(view)) title = button->currentTitle().value_or("");
        if (auto control = std::dynamic_pointer_cast<Control>(view)) enabled = enabled && control->isEnabled();
        if (!shown(*view)) return;
      }
      if (title.empty()) title = systemItemTitle(bar->systemItem());
      entries += entries.empty() ? " " : "  ";
      add(element(Kind::BarItem,
                  [&](Element& e) {
                    e.title = title;
                    e.name = name;
                    e.enabled = enabled;
                    e.item = bar;
                  }),
          entries);
      if (!name.empty()) entries += " " + name;
      if (!title.empty())
        entries += " " + quote(title);
      else if (bar->image() || bar->customView())
        entries += " image";
      if (!enabled) entries += " disabled";
    };
    const bool notRoot = nav->viewControllers().size() > 1;
    const bool showsBack = notRoot && !item->hidesBackButton() &&
                           (item->leftBarButtonItems().empty() || item->leftItemsSupplementBackButton());
    if (showsBack) {
      // The back button shows the previous screen's back item, else its title.
      const auto& stack = nav->viewControllers();
      auto& previous = *stack[stack.size() - 2];
      std::string title = previous.navigationItem()->backBarButtonItem()
                              ? previous.navigationItem()->backBarButtonItem()->title()
                              : screenTitle(previous);
      entries += entries.empty() ? " " : "  ";
      add(element(Kind::Back,
                  [&](Element& e) {
                    e.title = title;
                    e.navigation = nav;
                  }),
          entries);
      entries += " back";
      if (!title.empty()) entries += " " + quote(title);
    }
    for (const auto& bar : item->leftBarButtonItems()) addItem(bar);
    for (const auto& bar : item->rightBarButtonItems()) addItem(bar);
    line(text + (entries.empty() ? "" : ":" + entries));
  }

  void tabBar(const std::shared_ptr<TabBarController>& tabs) {
    std::string text = "tab bar:";
    const std::size_t head = text.size();
    const auto& list = tabs->viewControllers();
    for (std::size_t i = 0; i < list.size(); ++i) {
      auto item = list[i]->tabBarItem();
      const std::string title = tabTitle(list[i]);
      text += text.size() == head ? " " : "  ";
      add(element(Kind::Tab,
                  [&](Element& e) {
                    e.title = title;
                    e.enabled = item->isEnabled();
                    e.tabs = tabs;
                    e.index = static_cast<int>(i);
                  }),
          text);
      text += " " + quote(title);
      if (static_cast<int>(i) == tabs->selectedIndex()) text += " *";
      if (item->badgeValue()) text += " badge=" + quote(*item->badgeValue());
      if (!item->isEnabled()) text += " disabled";
    }
    line(text);
  }

 private:
  ViewQuery& q_;
  Layer layer_;
};

ViewQuery::ViewQuery(const std::shared_ptr<Window>& window) { collect(window); }

void ViewQuery::collect(const std::shared_ptr<Window>& window) {
  if (!window) {
    lines_.push_back("screen: none (no window)");
    return;
  }
  // Down from the root to the controller in front; a presented controller covers the bars of
  // the controllers under it.
  std::shared_ptr<ViewController> vc = window->rootViewController();
  std::shared_ptr<NavigationController> nav;
  std::shared_ptr<TabBarController> tabs;
  for (int depth = 0; vc && depth < 64; ++depth) {
    std::shared_ptr<ViewController> next;
    if (auto presented = vc->presentedViewController()) {
      nav.reset();
      tabs.reset();
      next = presented;
    } else if (auto t = std::dynamic_pointer_cast<TabBarController>(vc)) {
      tabs = t;
      next = t->selectedViewController();
    } else if (auto n = std::dynamic_pointer_cast<NavigationController>(vc)) {
      nav = n;
      next = n->topViewController();
    } else if (auto menu = std::dynamic_pointer_cast<SideMenuContainer>(vc)) {
      next = menu->isLeftMenuVisible() && menu->leftMenuViewController() ? menu->leftMenuViewController()
                                                                         : menu->contentViewController();
    }
    if (!next) break;
    vc = next;
  }
  top_ = vc;

  Walker screen(*this, Layer::Screen);
  if (top_) {
    std::string head = "screen: " + top_->kind();
    if (auto title = screenTitle(*top_); !title.empty()) head += " " + quote(title);
    lines_.push_back(head);
    if (nav && !nav->isNavigationBarHidden() && nav->topViewController() == top_) screen.navigationBar(nav, *top_);
    if (top_->isViewLoaded()) screen.walk(top_->view(), false);
    if (tabs && tabs->isTabBarShown()) screen.tabBar(tabs);
  } else {
    lines_.push_back("screen: none");
  }

  // Views put on the window over the root's view.
  auto rootView = window->rootViewController() && window->rootViewController()->isViewLoaded()
                      ? window->rootViewController()->view()
                      : nullptr;
  Walker overlays(*this, Layer::Overlay);
  for (const auto& child : window->subviews()) {
    if (child == rootView || child->owningController() || !shown(*child)) continue;
    if (dynamic_cast<StringPicker*>(child.get())) continue;
    if (!dynamic_cast<ProgressHUD*>(child.get())) {
      std::string head = "overlay " + child->kind();
      if (!child->name().empty()) head += " " + child->name();
      if (auto d = child->describe(); !d.empty()) head += " " + d;
      lines_.push_back(head);
    }
    overlays.walk(child, false);
  }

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

  const auto& alerts = AlertRegistry::shared().alerts();
  if (auto alert = AlertRegistry::shared().frontAlert()) {
    Walker front(*this, Layer::Alert);
    std::string text = "alert " + quote(alert->title()) + " " + quote(alert->message()) + ":";
    for (int i = 0; i < alert->numberOfButtons(); ++i) {
      text += i ? "  " : " ";
      front.add(Walker::element(Kind::AlertButton,
                                [&](Element& e) {
                                  e.title = alert->buttonTitleAtIndex(i);
                                  e.index = i;
                                }),
                text);
      text += " [" + std::to_string(i) + "] " + quote(alert->buttonTitleAtIndex(i));
    }
    if (alerts.size() > 1) text += "  (" + std::to_string(alerts.size() - 1) + " more behind)";
    lines_.push_back(text);
  }
}

const ViewQuery::Element* ViewQuery::byNumber(int number) const {
  if (number < 1 || number > static_cast<int>(elements_.size())) return nullptr;
  return &elements_[static_cast<std::size_t>(number - 1)];
}

const ViewQuery::Element* ViewQuery::find(const std::string& text,
                                          const std::function<bool(const Element&)>& accept) const {
  if (text.size() > 1 && text[0] == '#') {
    const std::string rest = text.substr(1);
    if (rest.find_first_not_of("0123456789") == std::string::npos && rest.size() < 9) {
      const Element* e = byNumber(std::stoi(rest));
      return e && (!accept || accept(*e)) ? e : nullptr;
    }
  }
  const std::string name = !text.empty() && text[0] == '#' ? text.substr(1) : text;
  for (Layer layer : {Layer::Alert, Layer::Overlay, Layer::Screen}) {
    for (const auto& e : elements_) {
      if (e.layer != layer || (accept && !accept(e))) continue;
      if ((!text.empty() && e.title == text) || (!name.empty() && e.name == name)) return &e;
    }
  }
  return nullptr;
}

std::string ViewQuery::describe() const {
  std::string out;
  for (const auto& line : lines_) out += line + "\n";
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
  }
  return "element";
}

std::string ViewQuery::label(const Element& element) {
  if (!element.title.empty() && !element.name.empty()) return quote(element.title) + " (" + element.name + ")";
  if (!element.title.empty()) return quote(element.title);
  if (!element.name.empty()) return element.name;
  return "#" + std::to_string(element.number);
}

std::string ViewQuery::labels(const std::function<bool(const Element&)>& accept, std::size_t limit) const {
  std::string out;
  std::size_t count = 0;
  for (Layer layer : {Layer::Alert, Layer::Overlay, Layer::Screen}) {
    for (const auto& e : elements_) {
      if (e.layer != layer || (accept && !accept(e))) continue;
      if (count++ == limit) return out + ", ...";
      out += (out.empty() ? "" : ", ") + label(e);
    }
  }
  return out;
}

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
      return Driver::tap(std::dynamic_pointer_cast<Control>(element.view));
    case Kind::Switch: {
      auto toggle = std::dynamic_pointer_cast<Switch>(element.view);
      return toggle && toggle->toggle();
    }
    case Kind::Segment: {
      auto segments = std::dynamic_pointer_cast<SegmentedControl>(element.view);
      return segments && segments->isTappable() && segments->tapSegment(element.index);
    }
    case Kind::Field:
      if (auto field = std::dynamic_pointer_cast<TextField>(element.view)) return Driver::type(*field, "");
      if (auto area = std::dynamic_pointer_cast<TextView>(element.view))
        return area->isVisibleInTree() && area->becomeFirstResponder();
      return false;
    case Kind::SearchField:
      return element.view && element.view->isVisibleInTree() && element.view->becomeFirstResponder();
    case Kind::Row:
      return element.table && Driver::selectRow(*element.table, element.path);
    case Kind::Item:
      return element.collection && Driver::selectItem(*element.collection, element.path);
    case Kind::AlertButton:
      return Driver::pressAlertButton(element.index);
  }
  return false;
}

long ViewQuery::type(const Element& element, const std::string& typed) {
  const long total = static_cast<long>(text::characters(typed).size());
  if (auto field = std::dynamic_pointer_cast<TextField>(element.view)) {
    // A finger on the field first, then select all and delete, then the keys.
    if (!Driver::type(*field, "")) return -1;
    if (!field->text().empty()) field->replaceCharacters(TextRange{0, text::utf16Length(field->text())}, "");
    return typed.empty() ? 0 : static_cast<long>(field->typeText(typed));
  }
  if (auto area = std::dynamic_pointer_cast<TextView>(element.view)) {
    if (!area->isVisibleInTree() || !area->becomeFirstResponder()) return -1;
    area->setText("");
    return typed.empty() || area->typeText(typed) ? total : 0;
  }
  if (auto bar = std::dynamic_pointer_cast<SearchBar>(element.view)) {
    if (!bar->isVisibleInTree() || !bar->becomeFirstResponder()) return -1;
    if (!bar->text().empty()) {
      // The bar's clear button.
      bar->setText("");
      if (auto d = bar->delegate()) d->textDidChange(*bar, "");
    }
    return typed.empty() || bar->typeText(typed) ? total : 0;
  }
  return -1;
}

bool ViewQuery::pressReturn() {
  auto responder = View::currentFirstResponder();
  if (auto field = std::dynamic_pointer_cast<TextField>(responder)) return Driver::pressReturn(*field);
  if (auto bar = std::dynamic_pointer_cast<SearchBar>(responder)) {
    bar->pressSearch();
    return true;
  }
  return false;
}

std::string ViewQuery::visibleReason(const Element& element) {
  if (!element.enabled) return "it is disabled";
  if (element.view) {
    if (!element.view->isVisibleInTree()) return "it is hidden";
    for (const View* v = element.view.get(); v; v = v->superviewPtr())
      if (!v->isUserInteractionEnabled()) return "it does not take touches";
  }
  return {};
}

}  // namespace ui
