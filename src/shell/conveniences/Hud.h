#pragma once
// Progress overlays and toasts on any view controller, with the application's common look:
// dark, centred overlays for work in progress and a dark toast at the bottom centre that
// goes away after 1.5 s on the main loop's clock.
#include <memory>
#include <string>

#include "platform/ui/ProgressHUD.h"

namespace ui {
class View;
class ViewController;
}  // namespace ui

namespace shell::hud {

// How long a toast (and HUDDismissAfterWithText) stays up.
inline constexpr double kToastSeconds = 1.5;

// A dark toast with the text, bottom centre, 20 points above the view's bottom.
void toastWithText(ui::ViewController& controller, const std::string& text);

// Dark, centred overlays with the default activity indicator, blocking every touch in the
// view; they stay until HUDDismiss.
void HUD(ui::ViewController& controller);
void HUDWithText(ui::ViewController& controller, const std::string& text);
// As HUDWithText, dismissed after 1.5 s.
void HUDDismissAfterWithText(ui::ViewController& controller, const std::string& text);

void HUDWithStlye(ui::ViewController& controller, ui::ProgressHUD::Style style);
void HUDWithStlye(ui::ViewController& controller, ui::ProgressHUD::Style style,
                  const std::string& text);
void HUDWithStlye(ui::ViewController& controller, ui::ProgressHUD::Style style,
                  const std::string& text, ui::ProgressHUD::Position position);
// Shows the overlay, then returns it.
std::shared_ptr<ui::ProgressHUD> HUDWithStlye(ui::ViewController& controller,
                                              ui::ProgressHUD::Style style, const std::string& text,
                                              ui::ProgressHUD::Position position,
                                              ui::ProgressHUD::InteractionType interaction);
// Builds the overlay with the given indicator (nullptr: text only) and no margins, and returns
// it WITHOUT showing it: the caller finishes its set-up and shows it.
std::shared_ptr<ui::ProgressHUD> HUDWithStlye(ui::ViewController& controller,
                                              ui::ProgressHUD::Style style, const std::string& text,
                                              ui::ProgressHUD::Position position,
                                              ui::ProgressHUD::InteractionType interaction,
                                              std::shared_ptr<ui::View> indicatorView);

// Dismisses, animated, every progress overlay in the controller's view (toasts included).
void HUDDismiss(ui::ViewController& controller);

}  // namespace shell::hud
