#pragma once
// Turns an answer into a JSON value or an error by four rules: a status outside 200-299
// fails; a non-empty body whose content type is not acceptable fails; an empty or
// single-blank body gives null; any other body is JSON in the charset the answer names
// (UTF-8 by default), and invalid JSON fails.
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/net/Error.h"
#include "platform/net/HttpResponse.h"

namespace net {

class JsonResponseSerializer {
 public:
  // The usual JSON media types.
  JsonResponseSerializer();
  explicit JsonResponseSerializer(std::set<std::string> acceptableContentTypes);

  const std::set<std::string>& acceptableContentTypes() const { return acceptable_; }

  struct Result {
    nlohmann::json object;  // null for an empty answer
    std::optional<Error> error;
  };
  Result responseObject(const HttpResponse& response) const;

 private:
  std::set<std::string> acceptable_;
};

}  // namespace net
