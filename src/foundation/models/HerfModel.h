#pragma once
// What a tap on a control-bar item does: open a URL (type 1), run script in the page
// (type 2) or a native action by identifier (type 3).
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/json/Mapper.h"

namespace foundation {

class HerfModel {
 public:
  // Fails when "type" is present and not one of the numbers 1, 2, 3 (null included).
  static json::Result<HerfModel> fromJSON(const nlohmann::json& object);
  static const json::Table<HerfModel>& jsonTable();
  static std::map<std::string, std::string> JSONKeyPathsByPropertyKey();
  // The JSON numbers 1, 2, 3 -> 1, 2, 3.
  static json::Transformer<std::uint64_t> typeJSONTransformer();

  std::uint64_t type() const { return type_; }
  // The URL, the script, or the native identifier ("search", "login", "slideMenu").
  const json::Value& action() const { return action_; }

  void setType(std::uint64_t v) { type_ = v; }
  void setAction(json::Value v) { action_ = std::move(v); }

 private:
  std::uint64_t type_ = 0;
  json::Value action_;
};

}  // namespace foundation
