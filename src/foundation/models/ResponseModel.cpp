/*
 * Maps the backend envelope's flag, info and msg keys onto ResponseModel, and writes the model
 * back out through toJSON. isSuccess decides the outcome from the flag alone.
 */
#include "foundation/models/ResponseModel.h"

namespace foundation {

json::Result<ResponseModel> ResponseModel::fromJSON(const nlohmann::json& object) {
  return json::fromJSON<ResponseModel>(object);
}

const json::Table<ResponseModel>& ResponseModel::jsonTable() {
  static const json::Table<ResponseModel> table{"ResponseModel", {
      json::value("flag", "flag", &ResponseModel::flag_),
      json::value("info", "info", &ResponseModel::info_),
      json::value("msg", "msg", &ResponseModel::msg_),
  }};
  return table;
}

std::map<std::string, std::string> ResponseModel::JSONKeyPathsByPropertyKey() {
  return json::keyPaths<ResponseModel>();
}

nlohmann::json ResponseModel::toJSON() const { return json::toJSON(*this); }

bool ResponseModel::isSuccess() const {
  const auto& flag = flag_.raw();
  // Null, object and array flags are rejected before integerValue is asked. Only a number, boolean
  // or text can succeed, and only when its integer value is exactly 1. For example, flag "1"
  // passes, while flag 2 and flag "2" fail.
  if (!flag.is_number() && !flag.is_boolean() && !flag.is_string()) return false;
  return flag_.integerValue() == 1;
}

}  // namespace foundation
