#pragma once
// The envelope of the backend's member operations: outcome flag, info text and the
// message (a text to show, or a payload object on success).
#include <map>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/json/Mapper.h"

namespace foundation {

class ResponseModel {
 public:
  static json::Result<ResponseModel> fromJSON(const nlohmann::json& object);
  static const json::Table<ResponseModel>& jsonTable();
  static std::map<std::string, std::string> JSONKeyPathsByPropertyKey();
  // The envelope as a JSON object; empty properties are left out.
  nlohmann::json toJSON() const;

  // True exactly when the integer value of `flag` is 1: the number 1 (or 1.x) or true, or
  // a text whose leading decimal integer is 1 ("1", " 1", "01"). No flag is no success.
  bool isSuccess() const;

  // Kept as the backend sent it.
  const json::Value& flag() const { return flag_; }
  const json::Value& info() const { return info_; }
  // A text on failure; on success a text or a payload object.
  const json::Value& msg() const { return msg_; }

  void setFlag(json::Value v) { flag_ = std::move(v); }
  void setInfo(json::Value v) { info_ = std::move(v); }
  void setMsg(json::Value v) { msg_ = std::move(v); }

 private:
  json::Value flag_;
  json::Value info_;
  json::Value msg_;
};

}  // namespace foundation
