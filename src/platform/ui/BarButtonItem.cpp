/*
 * Builds bar items through static factories that each fill one kind of content on a
 * default-constructed item, and gives them a tap and a one-line dump. fixedSpace reuses
 * withSystemItem and then sets the width, so the spacer carries no action. press and describe both
 * look at the custom view first: a control there takes the tap in place of the item's own action,
 * and the view is shown in brackets with its kind, description and frame.
 */
#include "platform/ui/BarButtonItem.h"

#include "platform/ui/Control.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/TreeDump.h"
#include "platform/ui/View.h"

namespace ui {

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view) {
  auto item = std::make_shared<BarButtonItem>();
  item->customView_ = std::move(view);
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(std::string title, Style style, Action action) {
  auto item = std::make_shared<BarButtonItem>();
  item->title_ = std::move(title);
  item->style_ = style;
  item->action_ = std::move(action);
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(std::shared_ptr<Image> image, Style style, Action action) {
  auto item = std::make_shared<BarButtonItem>();
  item->image_ = std::move(image);
  item->style_ = style;
  item->action_ = std::move(action);
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withSystemItem(SystemItem system, Action action) {
  auto item = std::make_shared<BarButtonItem>();
  item->systemItem_ = system;
  item->action_ = std::move(action);
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::fixedSpace(double width) {
  auto item = withSystemItem(SystemItem::FixedSpace);
  item->width_ = width;
  return item;
}

bool BarButtonItem::press() {
  if (!enabled_) return false;
  // A custom view that is a Control takes the tap even when the item also has an action, and the
  // control's own tap result is returned.
  if (auto control = std::dynamic_pointer_cast<Control>(customView_)) return control->tap();
  if (!action_) return false;
  // A strong reference to the item and a copy of the action let the action drop the item or
  // replace action_ without destroying the function while it runs.
  auto keep = weak_from_this().lock();
  auto action = action_;  // the action may replace itself
  action(*this);
  return true;
}

std::string BarButtonItem::describe() const {
  // Spacers are described by kind alone: title, view and enabled state are not shown for them.
  switch (systemItem_) {
    case SystemItem::FixedSpace: return "space(" + formatNumber(width_) + ")";
    case SystemItem::FlexibleSpace: return "flexible-space";
    default: break;
  }
  std::string s;
  if (customView_) {
    s = "[" + customView_->kind();
    auto d = customView_->describe();
    if (!d.empty()) s += " " + d;
    s += " " + customView_->frame().toString() + "]";
  } else if (!title_.empty()) {
    s = "\"" + title_ + "\"";
  } else if (image_) {
    s = "image=" + describeImage(image_);
  } else {
    s = "item";
  }
  if (!enabled_) s += " disabled";
  return s;
}

}  // namespace ui
