#pragma once
// Why a JSON object could not be mapped into a model.
#include <string>

namespace json {

struct Error {
  std::string message;
};

}  // namespace json
