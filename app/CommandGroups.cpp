/*
 * Fills one table from the shell, screen and member groups in turn; a later group's row of the
 * same name replaces an earlier one.
 */
#include "app/CommandGroups.h"

#include "app/MemberCommands.h"
#include "app/ScreenCommands.h"
#include "app/ShellCommands.h"

namespace app::command_groups {

CommandTable standardTable() {
  CommandTable table;
  shell_commands::registerCommands(table);
  screen_commands::registerCommands(table);
  member_commands::registerCommands(table);
  return table;
}

}  // namespace app::command_groups
