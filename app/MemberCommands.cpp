#include "app/MemberCommands.h"

#include "app/CommandRunner.h"
#include "app/ShellReport.h"
#include "platform/services/ShareClient.h"
#include "platform/ui/AlertRegistry.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace app::member_commands {

namespace {

using Arguments = CommandTable::Arguments;

constexpr std::size_t kMaxPayloadBytes = 16 * 1024;
constexpr int kMaxPayloadDepth = 16;

// The controller on top of the current navigation stack.
std::shared_ptr<ui::ViewController> topScreen(CommandRunner& runner) {
  auto nav = currentNavigationController(runner.window());
  return nav ? nav->topViewController() : nullptr;
}

// A person cannot reach the screen while an alert or the share sheet is in front.
bool screenReachable(CommandRunner& runner, const Arguments& args) {
  if (ui::AlertRegistry::shared().frontAlert()) {
    runner.fail(args, "an alert is in front; answer it first");
    return false;
  }
  if (services::ShareClient::shared().showingSheet()) {
    runner.fail(args, "the share sheet is in front; close it first");
    return false;
  }
  return true;
}

void push(CommandRunner& runner, const Arguments& args) {
  std::string error;
  auto payload = parsePayload(args.text(), error);
  if (!payload) {
    runner.fail(args, error);
    return;
  }
  ui::Application::shared().deliverRemoteNotification(*payload);
  runner.settle();
}

void shareClose(CommandRunner& runner, const Arguments& args) {
  if (!services::ShareClient::shared().showingSheet()) {
    runner.fail(args, "no share sheet is showing");
    return;
  }
  services::ShareClient::shared().dismissSheet();
  runner.settle();
}

void selectRow(CommandRunner& runner, const Arguments& args) {
  auto first = parseInteger(args.word(0));
  auto second = args.size() > 1 ? parseInteger(args.word(1)) : std::optional<long>(0);
  if (!first || !second || args.size() > 2) {
    runner.fail(args, "expected a row number (or a section and a row)");
    return;
  }
  const long section = args.size() > 1 ? *first : 0;
  const long row = args.size() > 1 ? *second : *first;
  if (!screenReachable(runner, args)) return;
  auto screen = std::dynamic_pointer_cast<ui::TableViewController>(topScreen(runner));
  if (!screen) {
    runner.fail(args, "the screen on top has no rows");
    return;
  }
  if (!ui::Driver::selectRow(*screen->tableView(), ui::IndexPath::forRow(static_cast<int>(row), static_cast<int>(section)))) {
    runner.fail(args, "row " + std::to_string(row) + " of section " + std::to_string(section) + " cannot be tapped");
    return;
  }
  runner.settle();
}

void tapButton(CommandRunner& runner, const Arguments& args) {
  const std::string title = args.rest(0);
  if (title.empty()) {
    runner.fail(args, "expected a button title");
    return;
  }
  if (!screenReachable(runner, args)) return;
  auto screen = topScreen(runner);
  if (!screen || !ui::Driver::tapButton(*screen->view(), title)) {
    runner.fail(args, "no button \"" + title + "\" can be tapped");
    return;
  }
  runner.settle();
}

void tapBarItem(CommandRunner& runner, const Arguments& args) {
  const std::string title = args.rest(0);
  if (title.empty()) {
    runner.fail(args, "expected a bar item title");
    return;
  }
  if (!screenReachable(runner, args)) return;
  auto screen = topScreen(runner);
  if (screen) {
    auto item = screen->navigationItem();
    for (const auto* items : {&item->rightBarButtonItems(), &item->leftBarButtonItems()})
      for (const auto& each : *items)
        if (each && each->title() == title) {
          if (!ui::Driver::tapBarButtonItem(*each)) break;
          runner.settle();
          return;
        }
  }
  runner.fail(args, "no bar item \"" + title + "\" can be tapped");
}

void typeInto(CommandRunner& runner, const Arguments& args) {
  if (args.size() < 1) {
    runner.fail(args, "expected a field name and a text");
    return;
  }
  if (!screenReachable(runner, args)) return;
  auto screen = topScreen(runner);
  auto field = screen ? std::dynamic_pointer_cast<ui::TextField>(ui::Driver::findViewNamed(*screen->view(), args.word(0)))
                      : nullptr;
  if (!field) {
    runner.fail(args, "no field \"" + args.word(0) + "\"");
    return;
  }
  field->setText("");
  const std::string text = args.rest(1);
  if (!text.empty() && !ui::Driver::type(*field, text)) {
    runner.fail(args, "the field \"" + args.word(0) + "\" takes no typing");
    return;
  }
  runner.settle();
}

}  // namespace

std::optional<nlohmann::json> parsePayload(const std::string& text, std::string& error) {
  if (text.empty()) {
    error = "expected a JSON object";
    return std::nullopt;
  }
  if (text.size() > kMaxPayloadBytes) {
    error = "the payload is larger than " + std::to_string(kMaxPayloadBytes) + " bytes";
    return std::nullopt;
  }
  // Nesting is measured before parsing, outside strings, so no deep input reaches the parser.
  int depth = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '{' || c == '[') {
      if (++depth > kMaxPayloadDepth) {
        error = "the payload nests deeper than " + std::to_string(kMaxPayloadDepth) + " levels";
        return std::nullopt;
      }
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  auto payload = nlohmann::json::parse(text, nullptr, false);
  if (payload.is_discarded() || !payload.is_object()) {
    error = "expected a JSON object";
    return std::nullopt;
  }
  return payload;
}

void registerCommands(CommandTable& table) {
  table.add({"push", "JSON", "a push notification with this payload arrives", push});
  table.add({"share-close", "", "close the share sheet", shareClose});
  table.add({"select-row", "[SECTION] N", "the row N (from 0) of the table on the top screen", selectRow});
  table.add({"tap-button", "TITLE", "the button with this title on the top screen", tapButton});
  table.add({"tap-bar-item", "TITLE", "the navigation bar item with this title", tapBarItem});
  table.add({"type-into", "FIELD TEXT", "replace the text of the named field on the top screen", typeInto});
}

}  // namespace app::member_commands
