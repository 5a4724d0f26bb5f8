#pragma once
// Commands for the outside services: a push notification arrives, the share sheet closes.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/CommandTable.h"

namespace app::member_commands {

void registerCommands(CommandTable& table);

// The payload of "push": a JSON object of bounded size and nesting, or nothing with `error`.
std::optional<nlohmann::json> parsePayload(const std::string& text, std::string& error);

}  // namespace app::member_commands
