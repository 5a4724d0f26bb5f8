#pragma once
// One module of the portal description: its page, icon, title and kind.
#include <map>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/json/Mapper.h"

namespace foundation {

class ModulesInfoModel {
 public:
  static json::Result<ModulesInfoModel> fromJSON(const nlohmann::json& object);
  static const json::Table<ModulesInfoModel>& jsonTable();
  static std::map<std::string, std::string> JSONKeyPathsByPropertyKey();

  // Values are kept as the backend sent them; use text() for the texts.
  const json::Value& css() const { return css_; }
  const json::Value& href() const { return href_; }
  const json::Value& icon() const { return icon_; }
  const json::Value& text() const { return text_; }
  const json::Value& type() const { return type_; }
  // Whether `type` is the null value: the description held "type": null (or a null was set).
  // A module without "type" has no type, which is not the null value.
  bool typeIsNull() const { return typeGiven_ && type_.isNil(); }

  void setCss(json::Value v) { css_ = std::move(v); }
  void setHref(json::Value v) { href_ = std::move(v); }
  void setIcon(json::Value v) { icon_ = std::move(v); }
  void setText(json::Value v) { text_ = std::move(v); }
  void setType(json::Value v) {
    type_ = std::move(v);
    typeGiven_ = true;
  }

 private:
  json::Value css_;
  json::Value href_;
  json::Value icon_;
  json::Value text_;
  json::Value type_;
  bool typeGiven_ = false;
};

}  // namespace foundation
