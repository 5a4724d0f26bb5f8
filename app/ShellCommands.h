#pragma once
// Commands on the application as a whole: the tree, tabs and menu rows, links, the back
// button, time, system URLs and device tokens, help and quit.
#include "app/CommandTable.h"

namespace app::shell_commands {

void registerCommands(CommandTable& table);

}  // namespace app::shell_commands
