#pragma once
// Bar button items made of custom buttons, with block actions. Kept for screens that want a
// custom item; the shell's own pages build theirs through the control bars.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"

namespace ui {
class Button;
}

namespace shell::bar_button_item_category {

using ActionHandler = std::function<void(ui::BarButtonItem& item)>;

// A 44 x 44 custom button with the image as normal background, running `action` on touch up
// inside, as the custom view of a new item.
std::shared_ptr<ui::BarButtonItem> setCustomBarItemWithImage(const ui::ImagePtr& image, ui::Control::Handler action);
// A custom button `width` wide (44 when 0) and 44 high, with the background colour when given
// and the title; its image comes from the URL and, when it arrives, the button takes the
// image's width. The item keeps the button as `customButton` and runs `handler` with itself
// on touch up inside.
std::shared_ptr<ui::BarButtonItem> initCustomRightBarItemWithImageURL(const std::string& url, const std::string& title,
                                                                      double width,
                                                                      std::optional<ui::Color> background,
                                                                      ActionHandler handler);
// A plain titled item running `handler` with itself.
std::shared_ptr<ui::BarButtonItem> initWithTitle(const std::string& title, ui::BarButtonItem::Style style,
                                                 ActionHandler handler);
// Sets the normal image of the item's custom button to the template image "ic_all".
void modifyCustomButton(ui::BarButtonItem& item);

// The button inside the item; set once (a later set keeps the first).
std::shared_ptr<ui::Button> customButton(const ui::BarButtonItem& item);
void setCustomButton(ui::BarButtonItem& item, const std::shared_ptr<ui::Button>& button);

}  // namespace shell::bar_button_item_category
