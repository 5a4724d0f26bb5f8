#include "foundation/models/ModulesInfoModel.h"

namespace foundation {

json::Result<ModulesInfoModel> ModulesInfoModel::fromJSON(const nlohmann::json& object) {
  return json::fromJSON<ModulesInfoModel>(object);
}

const json::Table<ModulesInfoModel>& ModulesInfoModel::jsonTable() {
  static const json::Table<ModulesInfoModel> table{"ModulesInfoModel", {
      json::value("css", "css", &ModulesInfoModel::css_),
      json::value("href", "href", &ModulesInfoModel::href_),
      json::value("icon", "icon", &ModulesInfoModel::icon_),
      json::value("text", "text", &ModulesInfoModel::text_),
      json::value("type", "type", &ModulesInfoModel::type_),
  }};
  return table;
}

std::map<std::string, std::string> ModulesInfoModel::JSONKeyPathsByPropertyKey() {
  return json::keyPaths<ModulesInfoModel>();
}

}  // namespace foundation
