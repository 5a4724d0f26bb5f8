#include "foundation/models/ModulesInfoModel.h"

namespace foundation {

namespace {

// `type` keeps whether the key was there: "type": null is the null value, which the side
// menu tells apart from no type, and it is written back as it came.
json::Binding<ModulesInfoModel> typeBinding() {
  json::Binding<ModulesInfoModel> b{"type", "type", true, {}, {}};
  b.read = [](ModulesInfoModel& m, const nlohmann::json& in, json::Error&) {
    m.setType(json::Value(in));
    return true;
  };
  b.write = [](const ModulesInfoModel& m, nlohmann::json& out) {
    if (m.typeIsNull() || !m.type().isNil()) out["type"] = m.type().raw();
  };
  return b;
}

}  // namespace

json::Result<ModulesInfoModel> ModulesInfoModel::fromJSON(const nlohmann::json& object) {
  return json::fromJSON<ModulesInfoModel>(object);
}

const json::Table<ModulesInfoModel>& ModulesInfoModel::jsonTable() {
  static const json::Table<ModulesInfoModel> table{"ModulesInfoModel", {
      json::value("css", "css", &ModulesInfoModel::css_),
      json::value("href", "href", &ModulesInfoModel::href_),
      json::value("icon", "icon", &ModulesInfoModel::icon_),
      json::value("text", "text", &ModulesInfoModel::text_),
      typeBinding(),
  }};
  return table;
}

std::map<std::string, std::string> ModulesInfoModel::JSONKeyPathsByPropertyKey() {
  return json::keyPaths<ModulesInfoModel>();
}

}  // namespace foundation
