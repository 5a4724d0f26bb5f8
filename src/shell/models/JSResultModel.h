#pragma once
// The JSON object a page's script returns to the bridge: where to go (`url`), how
// (`target`) and what to share (`content`). Payment orders stand beside these keys.
#include <map>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/json/Mapper.h"

namespace shell {

class JSResultModel {
 public:
  static json::Result<JSResultModel> fromJSON(const nlohmann::json& object);
  static const json::Table<JSResultModel>& jsonTable();
  static std::map<std::string, std::string> JSONKeyPathsByPropertyKey();

  // Kept as sent; a value that is not a JSON string counts as missing where text is read.
  const json::Value& url() const { return url_; }
  const json::Value& target() const { return target_; }
  // For a share: an object with "cnt" and "url".
  const json::Value& content() const { return content_; }

  void setUrl(json::Value v) { url_ = std::move(v); }
  void setTarget(json::Value v) { target_ = std::move(v); }
  void setContent(json::Value v) { content_ = std::move(v); }

  // `target` is exactly "blank".
  bool isNewOpenTab() const;
  // `target` is exactly "refreshNode".
  bool isRefresNode() const;

 private:
  json::Value url_;
  json::Value target_;
  json::Value content_;
};

}  // namespace shell
