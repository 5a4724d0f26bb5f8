#pragma once
// A value transformer of the model mapper: turns one JSON value into a property value and,
// where it is reversible, a property value back into JSON.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/json/Error.h"

namespace json {

template <class T>
struct Transformer {
  // Gets the JSON value, null standing for "no value". Returns false with `error` set to
  // fail the whole model; returns true with `out` left empty to give no result.
  std::function<bool(const nlohmann::json& in, std::optional<T>& out, Error& error)> forward;
  // Turns a stored value back into JSON; empty when the transformer is one-way.
  std::function<nlohmann::json(const T&)> reverse;
};

// A fixed table from JSON value to property value. Lookup is by JSON equality, so the
// JSON type counts: the text "1" does not find the number 1. Values the table does not
// hold, and no value, give no result.
template <class T>
Transformer<T> valueMapping(std::vector<std::pair<nlohmann::json, T>> table) {
  auto shared = std::make_shared<const std::vector<std::pair<nlohmann::json, T>>>(std::move(table));
  Transformer<T> t;
  t.forward = [shared](const nlohmann::json& in, std::optional<T>& out, Error&) {
    for (const auto& [json, value] : *shared) {
      if (json == in) {
        out = value;
        break;
      }
    }
    return true;
  };
  t.reverse = [shared](const T& value) {
    for (const auto& [json, v] : *shared) {
      if (v == value) return json;
    }
    return nlohmann::json();
  };
  return t;
}

}  // namespace json
