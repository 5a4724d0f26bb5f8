/*
 * Adds two commands for the outside services. push checks its text as a payload and hands it to
 * the application as a remote notification; share-close dismisses a showing share sheet. Each
 * settles afterwards, so the command's effects have run before the next line.
 */
#include "app/MemberCommands.h"

#include "app/CommandRunner.h"
#include "platform/base/JsonText.h"
#include "platform/services/ShareClient.h"
#include "platform/ui/Application.h"

namespace app::member_commands {

namespace {

using Arguments = CommandTable::Arguments;

constexpr std::size_t kMaxPayloadBytes = 16 * 1024;
constexpr int kMaxPayloadDepth = 16;

void push(CommandRunner& runner, const Arguments& args) {
  std::string error;
  // args.text() is the whole trimmed argument text, so blanks and quotes inside the JSON reach the
  // parser as typed, not split into words.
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

}  // namespace

std::optional<nlohmann::json> parsePayload(const std::string& text, std::string& error) {
  if (text.empty()) {
    error = "expected a JSON object";
    return std::nullopt;
  }
  // Size is checked before depth, so an oversized text is never scanned.
  if (text.size() > kMaxPayloadBytes) {
    error = "the payload is larger than " + std::to_string(kMaxPayloadBytes) + " bytes";
    return std::nullopt;
  }
  // Nesting is measured before parsing, so no deep input reaches the parser.
  if (!base::json_text::withinDepth(std::string_view(text), kMaxPayloadDepth)) {
    error = "the payload nests deeper than " + std::to_string(kMaxPayloadDepth) + " levels";
    return std::nullopt;
  }
  auto payload = base::json_text::parse(text);
  // Valid JSON that is not an object, such as [1] or 3, gets the same message as empty text.
  if (!payload || !payload->is_object()) {
    error = "expected a JSON object";
    return std::nullopt;
  }
  return payload;
}

void registerCommands(CommandTable& table) {
  // Neither row sets whileBusy, so both wait for an idle application first.
  table.add({"push", "JSON", "a push notification with this payload arrives", push});
  table.add({"share-close", "", "close the share sheet", shareClose});
}

}  // namespace app::member_commands
