#pragma once
// The logged-in member as the backend returns it in a successful log-in answer.
#include <map>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/json/Mapper.h"

namespace foundation {

class UserModel {
 public:
  static json::Result<UserModel> fromJSON(const nlohmann::json& object);
  static const json::Table<UserModel>& jsonTable();
  static std::map<std::string, std::string> JSONKeyPathsByPropertyKey();
  nlohmann::json toJSON() const;

  // From "session_id", kept as sent; a secret: never log it.
  const json::Value& sessionId() const { return sessionId_; }
  void setSessionId(json::Value v) { sessionId_ = std::move(v); }

 private:
  json::Value sessionId_;
};

}  // namespace foundation
