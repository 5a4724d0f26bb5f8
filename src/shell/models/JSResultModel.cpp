/*
 * Maps the bridge's result object with the table-driven JSON mapper. It reads three keys into
 * `json::Value` fields of the same names and tests the target text for two values.
 */
#include "shell/models/JSResultModel.h"

namespace shell {

json::Result<JSResultModel> JSResultModel::fromJSON(const nlohmann::json& object) {
  return json::fromJSON<JSResultModel>(object);
}

const json::Table<JSResultModel>& JSResultModel::jsonTable() {
  static const json::Table<JSResultModel> table{"JSResultModel", {
      json::value("url", "url", &JSResultModel::url_),
      json::value("target", "target", &JSResultModel::target_),
      json::value("content", "content", &JSResultModel::content_),
  }};
  return table;
}

std::map<std::string, std::string> JSResultModel::JSONKeyPathsByPropertyKey() {
  return json::keyPaths<JSResultModel>();
}

// Both tests compare the whole text exactly, with case counting.
bool JSResultModel::isNewOpenTab() const { return target_.text() == "blank"; }

bool JSResultModel::isRefresNode() const { return target_.text() == "refreshNode"; }

}  // namespace shell
