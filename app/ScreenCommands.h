#pragma once
// Commands that act on what a person sees on the top screen: taps, typing, the keyboard's
// return key, the string picker and alert buttons.
#include "app/CommandTable.h"

namespace app::screen_commands {

void registerCommands(CommandTable& table);

}  // namespace app::screen_commands
