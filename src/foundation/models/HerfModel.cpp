/*
 * Maps a tap action: its kind goes through a fixed number table, and its URL, script or identifier
 * is kept as a raw value.
 */
#include "foundation/models/HerfModel.h"

namespace foundation {

json::Result<HerfModel> HerfModel::fromJSON(const nlohmann::json& object) {
  return json::fromJSON<HerfModel>(object);
}

const json::Table<HerfModel>& HerfModel::jsonTable() {
  static const json::Table<HerfModel> table{"HerfModel", {
      json::transformed("type", "type", &HerfModel::type_, typeJSONTransformer()),
      json::value("action", "action", &HerfModel::action_),
  }};
  return table;
}

std::map<std::string, std::string> HerfModel::JSONKeyPathsByPropertyKey() {
  return json::keyPaths<HerfModel>();
}

json::Transformer<std::uint64_t> HerfModel::typeJSONTransformer() {
  // Only the JSON numbers 1 to 3 match; a text "1" fails the action.
  return json::valueMapping<std::uint64_t>({{1, 1}, {2, 2}, {3, 3}});
}

}  // namespace foundation
