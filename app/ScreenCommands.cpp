#include "app/ScreenCommands.h"

#include "app/CommandRunner.h"
#include "platform/ui/AlertRegistry.h"
#include "platform/ui/Driver.h"

namespace app::screen_commands {

namespace {

using Arguments = CommandTable::Arguments;

void alert(CommandRunner& runner, const Arguments& args) {
  auto index = parseInteger(args.text());
  if (!index) {
    runner.fail(args, "expected a button number, got \"" + args.text() + "\"");
    return;
  }
  if (!ui::Driver::pressAlertButton(static_cast<int>(*index))) {
    runner.fail(args, "no alert button " + std::to_string(*index));
    return;
  }
  runner.settle();
}

}  // namespace

void registerCommands(CommandTable& table) {
  table.add({"alert", "N", "the button N (from 0) of the alert in front", alert});
  table.add({"press", "N", "the old name of alert", alert});
}

}  // namespace app::screen_commands
