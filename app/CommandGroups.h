#pragma once
// The standard commands of the program. A group of commands lives in a file pair of its own
// with a `registerCommands(CommandTable&)` function; adding a group is one line in
// CommandGroups.cpp, adding a command one row in its group.
#include "app/CommandTable.h"

namespace app::command_groups {

// Every standard command, in the order help lists them.
CommandTable standardTable();

}  // namespace app::command_groups
