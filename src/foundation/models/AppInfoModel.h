#pragma once
// The portal description: modules, navigation template, colours, skin, login switches and
// payment accounts, as the backend describes the application. Filled once, then only read.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "foundation/models/ModulesInfoModel.h"
#include "foundation/models/ResourceModel.h"
#include "platform/json/Mapper.h"

namespace foundation {

class AppInfoModel {
 public:
  using Modules = json::ModelList<ModulesInfoModel>;

  // Fails when the input is not an object or "menueffect" is present with a value other
  // than the texts "1" and "2".
  static json::Result<AppInfoModel> fromJSON(const nlohmann::json& object);
  static const json::Table<AppInfoModel>& jsonTable();
  // The key table: 28 entries ("qqappid" and "qqappkey" are read under their own names).
  static std::map<std::string, std::string> JSONKeyPathsByPropertyKey();
  static json::Transformer<Modules> modulesAryJSONTransformer();
  static json::Transformer<std::shared_ptr<ResourceModel>> resModelJSONTransformer();
  // "1" -> 1, "2" -> 2 (texts only).
  static json::Transformer<std::uint64_t> menuTypeJSONTransformer();
  // The same mapping; no property uses it.
  static json::Transformer<std::uint64_t> moreTypeJSONTransformer();

  // Values are kept as the backend sent them (a number stays a number): use text() for
  // texts and integerValue() for numbers.
  const json::Value& idString() const { return idString_; }
  const json::Value& appVersion() const { return appVersion_; }
  const json::Value& iconImage() const { return iconImage_; }
  const json::Value& status() const { return status_; }
  // The portal's name.
  const json::Value& appName() const { return appName_; }
  // Array of image URL texts of the intro pages.
  const json::Value& guidepic() const { return guidepic_; }
  const json::Value& startpic() const { return startpic_; }
  // The modules that map, in the order of the JSON array; empty when "modules" is missing.
  const std::optional<Modules>& modulesAry() const { return modulesAry_; }
  // The skin; empty when "res" is missing, null or not an object.
  const std::shared_ptr<ResourceModel>& resModel() const { return resModel_; }
  const json::Value& appDownloadURL() const { return appDownloadURL_; }
  const json::Value& updateContent() const { return updateContent_; }
  const json::Value& menuBg() const { return menuBg_; }
  const json::Value& headBg() const { return headBg_; }
  // Template number 1 to 7 (7 = side menu); read it with integerValue().
  const json::Value& templateUI() const { return templateUI_; }
  std::uint64_t menuType() const { return menuType_; }
  // Tab colour flag, compared with 0 through integerValue().
  const json::Value& ismenubg() const { return ismenubg_; }
  const json::Value& menu_default_color() const { return menu_default_color_; }
  const json::Value& menu_select_color() const { return menu_select_color_; }
  const json::Value& menu_select_bg() const { return menu_select_bg_; }
  // Login switches: a number or a numeric text; integerValue() 0 hides the login.
  const json::Value& thirdpartylogin() const { return thirdpartylogin_; }
  const json::Value& wxthirdpartylogin() const { return wxthirdpartylogin_; }
  const json::Value& qqappid() const { return qqappid_; }
  const json::Value& qqappkey() const { return qqappkey_; }
  // Payment accounts; secret keys among them are never logged.
  const json::Value& wxpayapikey() const { return wxpayapikey_; }
  const json::Value& wxpayappid() const { return wxpayappid_; }
  const json::Value& wxpaymerid() const { return wxpaymerid_; }
  const json::Value& wapaccount() const { return wapaccount_; }
  const json::Value& cooperatorid() const { return cooperatorid_; }
  const json::Value& publickey() const { return publickey_; }
  const json::Value& privatekey() const { return privatekey_; }

  void setIdString(json::Value v) { idString_ = std::move(v); }
  void setAppVersion(json::Value v) { appVersion_ = std::move(v); }
  void setIconImage(json::Value v) { iconImage_ = std::move(v); }
  void setStatus(json::Value v) { status_ = std::move(v); }
  void setAppName(json::Value v) { appName_ = std::move(v); }
  void setGuidepic(json::Value v) { guidepic_ = std::move(v); }
  void setStartpic(json::Value v) { startpic_ = std::move(v); }
  void setModulesAry(std::optional<Modules> v) { modulesAry_ = std::move(v); }
  void setResModel(std::shared_ptr<ResourceModel> v) { resModel_ = std::move(v); }
  void setAppDownloadURL(json::Value v) { appDownloadURL_ = std::move(v); }
  void setUpdateContent(json::Value v) { updateContent_ = std::move(v); }
  void setMenuBg(json::Value v) { menuBg_ = std::move(v); }
  void setHeadBg(json::Value v) { headBg_ = std::move(v); }
  void setTemplateUI(json::Value v) { templateUI_ = std::move(v); }
  void setMenuType(std::uint64_t v) { menuType_ = v; }
  void setIsmenubg(json::Value v) { ismenubg_ = std::move(v); }
  void setMenu_default_color(json::Value v) { menu_default_color_ = std::move(v); }
  void setMenu_select_color(json::Value v) { menu_select_color_ = std::move(v); }
  void setMenu_select_bg(json::Value v) { menu_select_bg_ = std::move(v); }
  void setThirdpartylogin(json::Value v) { thirdpartylogin_ = std::move(v); }
  void setWxthirdpartylogin(json::Value v) { wxthirdpartylogin_ = std::move(v); }
  void setQqappid(json::Value v) { qqappid_ = std::move(v); }
  void setQqappkey(json::Value v) { qqappkey_ = std::move(v); }
  void setWxpayapikey(json::Value v) { wxpayapikey_ = std::move(v); }
  void setWxpayappid(json::Value v) { wxpayappid_ = std::move(v); }
  void setWxpaymerid(json::Value v) { wxpaymerid_ = std::move(v); }
  void setWapaccount(json::Value v) { wapaccount_ = std::move(v); }
  void setCooperatorid(json::Value v) { cooperatorid_ = std::move(v); }
  void setPublickey(json::Value v) { publickey_ = std::move(v); }
  void setPrivatekey(json::Value v) { privatekey_ = std::move(v); }

 private:
  json::Value idString_;
  json::Value appVersion_;
  json::Value iconImage_;
  json::Value status_;
  json::Value appName_;
  json::Value guidepic_;
  json::Value startpic_;
  std::optional<Modules> modulesAry_;
  std::shared_ptr<ResourceModel> resModel_;
  json::Value appDownloadURL_;
  json::Value updateContent_;
  json::Value menuBg_;
  json::Value headBg_;
  json::Value templateUI_;
  std::uint64_t menuType_ = 0;
  json::Value ismenubg_;
  json::Value menu_default_color_;
  json::Value menu_select_color_;
  json::Value menu_select_bg_;
  json::Value thirdpartylogin_;
  json::Value wxthirdpartylogin_;
  json::Value qqappid_;
  json::Value qqappkey_;
  json::Value wxpayapikey_;
  json::Value wxpayappid_;
  json::Value wxpaymerid_;
  json::Value wapaccount_;
  json::Value cooperatorid_;
  json::Value publickey_;
  json::Value privatekey_;
};

}  // namespace foundation
