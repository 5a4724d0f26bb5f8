#pragma once
// Commands that act on what a person sees on the top screen: taps, typing, the keyboard's
// return key, the string picker and alert buttons.
#include <memory>
#include <string>

#include "app/CommandTable.h"

namespace ui {
class View;
class Window;
}  // namespace ui

namespace app::screen_commands {

void registerCommands(CommandTable& table);

// For a touch refused because something lies over `target` (a sheet, an overlay): " — elements
// here: ..." with what a finger can tap instead; empty when nothing covers it.
std::string tappableInstead(const std::shared_ptr<ui::Window>& window, const ui::View& target);

}  // namespace app::screen_commands
