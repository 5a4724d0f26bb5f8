#pragma once
// Helpers shared by the fuzz targets: a property failure aborts with a message, so that
// libFuzzer reports it as a crash together with the input that broke it.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/net/HttpResponse.h"
#include "platform/net/JsonResponseSerializer.h"

namespace fuzzing {

[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "property failed: %s\n", what);
  std::abort();
}

inline void require(bool holds, const char* what) {
  if (!holds) fail(what);
}

// Outside bytes as a backend answer's JSON, through the same serializer the client uses
// ("text/html", UTF-8). Nothing when the answer is not JSON.
inline std::optional<nlohmann::json> answerJSON(const std::string& body) {
  net::HttpResponse response;
  response.status = 200;
  response.headers.emplace_back("Content-Type", "text/html; charset=utf-8");
  response.body = body;
  auto result = net::JsonResponseSerializer({"text/html", "application/json"}).responseObject(response);
  if (result.error) return std::nullopt;
  return result.object;
}

// A JSON value written the way the client writes it must never throw, whatever text it holds.
inline std::string dumpSafely(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace fuzzing
