/*
 * Shows progress overlays on a view controller's view through the platform ProgressHUD. makeHud
 * builds and configures an overlay, and showHud also shows it in the controller's view. The public
 * calls differ only in the style, text, position and touch handling they pass, defaulting to dark,
 * centred and blocking every touch. The six-argument HUDWithStlye builds an overlay without
 * showing it. toastWithText uses that builder to adjust the insets before showing the toast and
 * dismissing it after kToastSeconds.
 */
#include "shell/conveniences/Hud.h"

#include "platform/ui/ViewController.h"

namespace shell::hud {

using Style = ui::ProgressHUD::Style;
using Position = ui::ProgressHUD::Position;
using Interaction = ui::ProgressHUD::InteractionType;

namespace {

// Every overlay but the indicator-less one starts from the HUD's own default indicator.
std::shared_ptr<ui::ProgressHUD> makeHud(Style style, const std::string& text, Position position,
                                         Interaction interaction) {
  auto hud = ui::ProgressHUD::create(style);
  hud->setText(text);
  hud->setPosition(position);
  hud->setInteractionType(interaction);
  return hud;
}

std::shared_ptr<ui::ProgressHUD> showHud(ui::ViewController& controller, Style style,
                                         const std::string& text, Position position,
                                         Interaction interaction) {
  auto hud = makeHud(style, text, position, interaction);
  hud->showInView(controller.view());
  return hud;
}

}  // namespace

void toastWithText(ui::ViewController& controller, const std::string& text) {
  auto hud = HUDWithStlye(controller, Style::Dark, text, Position::BottomCenter,
                          Interaction::BlockAllTouches, nullptr);
  // The insets are set on the built but unshown overlay, then it is shown: 8 points of padding all
  // round, and the margins that keep the toast 20 points from the view's bottom.
  hud->setContentInsets({8, 8, 8, 8});
  hud->setMarginInsets({0, 20, 20, 20});
  hud->showInView(controller.view());
  // The delay is started only after showing, so the toast stays up for the full 1.5 s.
  hud->dismissAfterDelay(kToastSeconds);
}

void HUD(ui::ViewController& controller) {
  // Empty text gives an overlay with only the indicator; nothing is returned, so only HUDDismiss
  // removes it.
  showHud(controller, Style::Dark, "", Position::Center, Interaction::BlockAllTouches);
}

void HUDWithText(ui::ViewController& controller, const std::string& text) {
  showHud(controller, Style::Dark, text, Position::Center, Interaction::BlockAllTouches);
}

void HUDDismissAfterWithText(ui::ViewController& controller, const std::string& text) {
  auto hud = showHud(controller, Style::Dark, text, Position::Center, Interaction::BlockAllTouches);
  hud->dismissAfterDelay(kToastSeconds);
}

void HUDWithStlye(ui::ViewController& controller, Style style) {
  showHud(controller, style, "", Position::Center, Interaction::BlockAllTouches);
}

void HUDWithStlye(ui::ViewController& controller, Style style, const std::string& text) {
  showHud(controller, style, text, Position::Center, Interaction::BlockAllTouches);
}

void HUDWithStlye(ui::ViewController& controller, Style style, const std::string& text,
                  Position position) {
  showHud(controller, style, text, position, Interaction::BlockAllTouches);
}

std::shared_ptr<ui::ProgressHUD> HUDWithStlye(ui::ViewController& controller, Style style,
                                              const std::string& text, Position position,
                                              Interaction interaction) {
  return showHud(controller, style, text, position, interaction);
}

std::shared_ptr<ui::ProgressHUD> HUDWithStlye(ui::ViewController& controller, Style style,
                                              const std::string& text, Position position,
                                              Interaction interaction,
                                              std::shared_ptr<ui::View> indicatorView) {
  auto hud = makeHud(style, text, position, interaction);
  hud->setIndicatorView(std::move(indicatorView));
  // Margins are cleared here; a caller that wants space, as toastWithText does, sets its own
  // before showing.
  hud->setMarginInsets({0, 0, 0, 0});
  return hud;
}

void HUDDismiss(ui::ViewController& controller) {
  // Passing true animates the removal, and every overlay in the view goes, whichever call made it.
  ui::ProgressHUD::dismissAllInView(*controller.view(), true);
}

}  // namespace shell::hud
