#pragma once
// The back button of pushed pages: a 44 by 44 point button showing the skin's back image,
// which pops the page. Root pages of a navigation stack get none.
namespace ui {
class ViewController;
}

namespace shell::back_item {

inline constexpr double kBackButtonSide = 44;

// Gives the controller's navigation item the spacer and a back button, unless the controller
// is the first of its navigation controller's stack. The image comes from the skin's
// `back_button` URL; until it arrives (or without a URL) the button is an invisible area that
// still pops the page.
void installBackItem(ui::ViewController& controller);
// Pops the controller's navigation stack, animated, unless the controller is its root.
void _backHandler(ui::ViewController& controller);

}  // namespace shell::back_item
