#pragma once
// The views that control-bar models build for a page: the bottom bar of a bar, and the
// centre button, side buttons and bottom buttons of its items, with their tap actions.
#include <memory>
#include <optional>
#include <string>

#include "foundation/models/ControlsBarModel.h"
#include "foundation/models/ControlsItemModel.h"
#include "platform/json/Value.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"

namespace shell {

class BottomBarView;
class BottomButtonItem;
class UIWebViewController;

namespace controls_items {

inline constexpr double kButtonSide = 44;

// What an item builds: a view (the centre button, a bottom button), a bar button item (a
// side button of a top bar), or nothing.
struct ControlsItemView {
  std::shared_ptr<ui::View> view;
  std::shared_ptr<ui::BarButtonItem> barItem;
  bool empty() const { return !view && !barItem; }
};

// Position 2: the bar's bottom bar view with its buttons; any other position: nothing.
std::shared_ptr<ui::View> newControlsBarWithWebViewController(const std::shared_ptr<foundation::ControlsBarModel>& bar,
                                                              const std::shared_ptr<UIWebViewController>& controller);
std::shared_ptr<BottomBarView> bottomBarWithWebViewController(const std::shared_ptr<foundation::ControlsBarModel>& bar,
                                                              const std::shared_ptr<UIWebViewController>& controller);

// Position 1: the item's top-bar button; 2: its bottom button; anything else: nothing.
ControlsItemView controlsItemWithBarPostion(const std::shared_ptr<foundation::ControlsItemModel>& item,
                                            std::uint64_t position,
                                            const std::shared_ptr<UIWebViewController>& controller);
// Index 2: the centre button for type 3, nothing for other types; any other index: a side
// button.
ControlsItemView topButtonItemWithController(const std::shared_ptr<foundation::ControlsItemModel>& item,
                                             const std::shared_ptr<UIWebViewController>& controller);
// The 44 x 44 centre button, which takes its icon's width once the icon arrives.
std::shared_ptr<ui::Button> centreButtonWithController(const std::shared_ptr<foundation::ControlsItemModel>& item,
                                                       const std::shared_ptr<UIWebViewController>& controller);
// A side button `withd` wide (44 when 0) and 44 high, which takes its image's width once the
// image arrives; a tap runs the item's action on the page while the page lives.
std::shared_ptr<ui::BarButtonItem> customRightBarItemWithImageURL(
    const std::shared_ptr<foundation::ControlsItemModel>& item, const json::Value& imageURL, const json::Value& title,
    double withd, const std::optional<ui::Color>& background, const std::shared_ptr<UIWebViewController>& controller);
// Type 3: a bottom button whose tap runs actionHandlerWithController; any other type: nothing.
std::shared_ptr<BottomButtonItem> bottomButtonItemWithController(
    const std::shared_ptr<foundation::ControlsItemModel>& item, const std::shared_ptr<UIWebViewController>& controller);
// A bottom button's tap: type 1 opens the URL in a new page, type 2 runs the script, type 3
// runs the native action as a top-bar item would; anything else does nothing.
void actionHandlerWithController(const foundation::ControlsItemModel& item,
                                 const std::shared_ptr<UIWebViewController>& controller);

// The skin's title colour for bar buttons (`top_text_color`); nothing without a skin value.
std::optional<ui::Color> topTextColor();

}  // namespace controls_items
}  // namespace shell
