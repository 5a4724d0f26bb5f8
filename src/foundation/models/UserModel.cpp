/*
 * Maps the backend's "session_id" key onto the sessionId property. The single table entry is what
 * fromJSON, keyPaths and toJSON are given for this type.
 */
#include "foundation/models/UserModel.h"

namespace foundation {

json::Result<UserModel> UserModel::fromJSON(const nlohmann::json& object) {
  return json::fromJSON<UserModel>(object);
}

const json::Table<UserModel>& UserModel::jsonTable() {
  static const json::Table<UserModel> table{"UserModel", {
      json::value("sessionId", "session_id", &UserModel::sessionId_),
  }};
  return table;
}

std::map<std::string, std::string> UserModel::JSONKeyPathsByPropertyKey() {
  return json::keyPaths<UserModel>();
}

nlohmann::json UserModel::toJSON() const { return json::toJSON(*this); }

}  // namespace foundation
