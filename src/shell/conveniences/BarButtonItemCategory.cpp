/*
 * Builds bar button items whose custom view is a button, and keeps a side table from each item to
 * its button so callers can reach that button later. The table is keyed by the item's ownership
 * and holds the button only weakly, while the item keeps the button alive through keepWithItem, so
 * an entry lapses with its item. initCustomRightBarItemWithImageURL is the only builder here that
 * records its button in the table. It also runs the item's action on touch and resizes the button
 * once its URL image arrives.
 */
#include "shell/conveniences/BarButtonItemCategory.h"

#include <map>
#include <mutex>

#include "platform/ui/Button.h"
#include "platform/ui/ImageLoading.h"
#include "shell/templates/TemplateUI.h"

namespace shell::bar_button_item_category {

namespace {

constexpr double kSide = 44;

using Key = std::weak_ptr<const ui::BarButtonItem>;

// Every thread that reads or sets a custom button uses this one table; the mutex guards the map.
struct Table {
  std::mutex mutex;
  // The item keeps its button alive; the table only finds it, and lets it go with the item.
  std::map<Key, std::weak_ptr<ui::Button>, std::owner_less<Key>> buttons;
};

Table& table() {
  static Table t;
  return t;
}

}  // namespace

std::shared_ptr<ui::BarButtonItem> setCustomBarItemWithImage(const ui::ImagePtr& image, ui::Control::Handler action) {
  auto button = ui::Button::create(ui::Button::Type::Custom, ui::Rect(0, 0, kSide, kSide));
  button->setBackgroundImage(image, ui::ControlStateNormal);
  if (action) button->addTarget(ui::ControlEventTouchUpInside, std::move(action));
  return ui::BarButtonItem::withCustomView(button);
}

std::shared_ptr<ui::BarButtonItem> initCustomRightBarItemWithImageURL(const std::string& url, const std::string& title,
                                                                      double width,
                                                                      std::optional<ui::Color> background,
                                                                      ActionHandler handler) {
  // A width of 0 means the default side, so a call with width 0 gives a 44 by 44 button; any other
  // width is used as given, and the height is always 44.
  auto button = ui::Button::create(ui::Button::Type::Custom, ui::Rect(0, 0, width == 0 ? kSide : width, kSide));
  if (background) button->setBackgroundColor(background);
  button->setTitle(title, ui::ControlStateNormal);

  auto item = ui::BarButtonItem::withCustomView(button);
  // Records the button so that customButton and modifyCustomButton can reach it from the item.
  setCustomButton(*item, button);
  item->setAction(std::move(handler));

  // The item owns the button, which owns this handler: the item is held weakly.
  std::weak_ptr<ui::BarButtonItem> weakItem = item;
  button->addTarget(ui::ControlEventTouchUpInside, [weakItem](ui::Control&) {
    auto target = weakItem.lock();
    if (!target) return;
    // The action is read at touch time, so a later setAction on the item takes effect without
    // registering the button again.
    auto run = target->action();
    if (run) run(*target);
  });

  // With no URL the button shows only its title and keeps its starting width.
  if (!url.empty()) {
    std::weak_ptr<ui::Button> weakButton = button;
    ui::ImageLoading::setImageForState(button, ui::ControlStateNormal, url, nullptr,
                                       [weakButton](const ui::ImagePtr& image) {
                                         auto b = weakButton.lock();
                                         // A button released before the load ends, or a load that
                                         // gives no image, leaves nothing to do.
                                         if (!b || !image) return;
                                         b->setImage(image, ui::ControlStateNormal);
                                         auto frame = b->frame();
                                         // The button takes the image's width but stays 44 high: a
                                         // 60 by 30 image gives a 60 by 44 button at the same
                                         // origin.
                                         frame.size = {image->size().width, kSide};
                                         b->setFrame(frame);
                                       });
  }
  return item;
}

std::shared_ptr<ui::BarButtonItem> initWithTitle(const std::string& title, ui::BarButtonItem::Style style,
                                                 ActionHandler handler) {
  return ui::BarButtonItem::withTitle(title, style, std::move(handler));
}

void modifyCustomButton(ui::BarButtonItem& item) {
  if (auto button = customButton(item)) button->setImage(TemplateUI::imageNamed("ic_all"), ui::ControlStateNormal);
}

std::shared_ptr<ui::Button> customButton(const ui::BarButtonItem& item) {
  Key key = item.weak_from_this();
  // An item not owned by a shared_ptr has no key, so it never has a button.
  if (key.expired()) return nullptr;
  auto& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.buttons.find(key);
  return it == t.buttons.end() ? nullptr : it->second.lock();
}

void setCustomButton(ui::BarButtonItem& item, const std::shared_ptr<ui::Button>& button) {
  Key key = std::weak_ptr<const ui::BarButtonItem>(item.weak_from_this());
  if (key.expired() || !button) return;
  auto& t = table();
  std::lock_guard lock(t.mutex);
  // Entries of released items are swept on each set, so dead keys do not pile up in the table.
  std::erase_if(t.buttons, [](const auto& e) { return e.first.expired(); });
  // emplace keeps an existing entry, so only an item's first button is stored and tied to it; a
  // second call for the same item changes nothing.
  if (t.buttons.emplace(key, button).second) item.keepWithItem(button);
}

}  // namespace shell::bar_button_item_category
