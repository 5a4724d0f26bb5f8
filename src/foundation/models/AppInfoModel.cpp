/*
 * Maps the backend's portal description onto AppInfoModel through one static key table. fromJSON
 * hands the object to the generic mapper, and JSONKeyPathsByPropertyKey reports the same table's
 * property-to-key pairs. The transformer methods supply the conversions for the three entries that
 * are not kept as raw values: "modules" becomes a list of ModulesInfoModel, "res" a nested
 * ResourceModel, and "menueffect" a number from a fixed text mapping.
 */
#include "foundation/models/AppInfoModel.h"

namespace foundation {

json::Result<AppInfoModel> AppInfoModel::fromJSON(const nlohmann::json& object) {
  return json::fromJSON<AppInfoModel>(object);
}

const json::Table<AppInfoModel>& AppInfoModel::jsonTable() {
  using M = AppInfoModel;
  // Built once, on the first call, and shared by every later parse. Each entry pairs the property
  // name with the JSON key it is read from and written to, so renaming a backend key means
  // changing only the second text here.
  static const json::Table<AppInfoModel> table{"AppInfoModel", {
      json::value("idString", "id", &M::idString_),
      json::value("appVersion", "version", &M::appVersion_),
      json::value("iconImage", "icon", &M::iconImage_),
      json::value("status", "status", &M::status_),
      json::value("appName", "name", &M::appName_),
      json::value("guidepic", "guidepic", &M::guidepic_),
      json::value("startpic", "startpic", &M::startpic_),
      json::transformed("modulesAry", "modules", &M::modulesAry_, modulesAryJSONTransformer()),
      json::transformed("resModel", "res", &M::resModel_, resModelJSONTransformer()),
      json::value("appDownloadURL", "upgradeurl", &M::appDownloadURL_),
      json::value("updateContent", "text", &M::updateContent_),
      json::value("menuBg", "menubg", &M::menuBg_),
      json::value("headBg", "headbg", &M::headBg_),
      json::value("templateUI", "template", &M::templateUI_),
      json::transformed("menuType", "menueffect", &M::menuType_, menuTypeJSONTransformer()),
      json::value("ismenubg", "ismenubg", &M::ismenubg_),
      json::value("menu_default_color", "menu_default_color", &M::menu_default_color_),
      json::value("menu_select_color", "menu_select_color", &M::menu_select_color_),
      json::value("menu_select_bg", "menu_select_bg", &M::menu_select_bg_),
      json::value("thirdpartylogin", "thirdpartylogin", &M::thirdpartylogin_),
      json::value("wxthirdpartylogin", "wxthirdpartylogin", &M::wxthirdpartylogin_),
      json::value("qqappid", &M::qqappid_),
      json::value("qqappkey", &M::qqappkey_),
      json::value("wxpayapikey", "wxpayapikey", &M::wxpayapikey_),
      json::value("wxpayappid", "wxpayappid", &M::wxpayappid_),
      json::value("wxpaymerid", "wxpaymerid", &M::wxpaymerid_),
      json::value("wapaccount", "wapaccount", &M::wapaccount_),
      json::value("cooperatorid", "cooperatorid", &M::cooperatorid_),
      json::value("publickey", "publickey", &M::publickey_),
      json::value("privatekey", "privatekey", &M::privatekey_),
  }};
  return table;
}

std::map<std::string, std::string> AppInfoModel::JSONKeyPathsByPropertyKey() {
  return json::keyPaths<AppInfoModel>();
}

json::Transformer<AppInfoModel::Modules> AppInfoModel::modulesAryJSONTransformer() {
  // Each array element becomes a ModulesInfoModel through that class's own table.
  return json::nestedModelArray<ModulesInfoModel>();
}

json::Transformer<std::shared_ptr<ResourceModel>> AppInfoModel::resModelJSONTransformer() {
  return json::nestedModel<ResourceModel>();
}

json::Transformer<std::uint64_t> AppInfoModel::menuTypeJSONTransformer() {
  // Only the texts "1" and "2" are keys, so a numeric menueffect value such as 1 is not matched.
  return json::valueMapping<std::uint64_t>({{"1", 1}, {"2", 2}});
}

json::Transformer<std::uint64_t> AppInfoModel::moreTypeJSONTransformer() {
  return json::valueMapping<std::uint64_t>({{"1", 1}, {"2", 2}});
}

}  // namespace foundation
