#include "platform/ui/Driver.h"

#include "platform/base/Log.h"
#include "platform/ui/AlertRegistry.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace ui {

bool Driver::tap(Control& control) { return control.tap(); }

bool Driver::tap(const std::shared_ptr<Control>& control) { return control && control->tap(); }

bool Driver::tapButton(View& root, const std::string& title) {
  auto button = findButton(root, title);
  if (!button) {
    base::log::warn("no button \"{}\" to tap", title);
    return false;
  }
  return button->tap();
}

bool Driver::tapBarButtonItem(BarButtonItem& item) { return item.press(); }

bool Driver::tapTab(TabBarController& tabs, int index) { return tabs.tapTab(index); }

bool Driver::selectRow(TableView& table, const IndexPath& indexPath) { return table.tapRow(indexPath); }

bool Driver::selectItem(CollectionView& collection, const IndexPath& indexPath) { return collection.tapItem(indexPath); }

bool Driver::type(TextField& field, const std::string& text) {
  if (!field.isTappable()) return false;
  if (!field.becomeFirstResponder()) return false;
  return field.typeText(text) == text::characters(text).size();
}

bool Driver::pressReturn(TextField& field) { return field.pressReturn(); }

bool Driver::tapBack(NavigationController& nav) {
  auto top = nav.topViewController();
  if (!top) return false;
  auto item = top->navigationItem();
  for (auto& left : item->leftBarButtonItems()) {
    if (!left || left->systemItem() == BarButtonItem::SystemItem::FixedSpace ||
        left->systemItem() == BarButtonItem::SystemItem::FlexibleSpace)
      continue;
    return left->press();
  }
  if (nav.viewControllers().size() <= 1 || item->hidesBackButton() || nav.isNavigationBarHidden()) return false;
  return nav.popViewControllerAnimated(true) != nullptr;
}

bool Driver::pressAlertButton(int index) { return AlertRegistry::shared().press(index); }

bool Driver::pressAlertButton(const std::string& title) { return AlertRegistry::shared().pressTitle(title); }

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
