#pragma once
// The JSON model mapper. A model class declares a table of bindings, one per property
// (property name, JSON key, how the value is stored), and the mapper builds models from
// JSON objects and serialises them back:
//
//   const json::Table<UserModel>& UserModel::jsonTable() {
//     static const json::Table<UserModel> table{"UserModel", {
//         json::value("sessionId", "session_id", &UserModel::sessionId_)}};
//     return table;
//   }
//
// Mapping rules: the input must be an object; a key the object lacks leaves the property
// at its initial value; a JSON null is "no value"; values without a transformer are kept
// unconverted; a transformer that gives no result leaves an object property empty and
// fails a number property; any failure fails the whole model, and nothing of it survives.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/JsonText.h"
#include "platform/json/Error.h"
#include "platform/json/Result.h"
#include "platform/json/Transformer.h"
#include "platform/json/Value.h"

namespace json {

template <class M>
struct Binding {
  std::string property;
  std::string key;
  // False for a property left out of the key table, read from the key of its own name.
  bool inKeyTable = true;
  // Stores the JSON value of a present key; false with `error` set fails the model.
  std::function<bool(M& model, const nlohmann::json& in, Error& error)> read;
  // Adds the property to `object` when it has a value.
  std::function<void(const M& model, nlohmann::json& object)> write;
};

template <class M>
struct Table {
  std::string model;
  std::vector<Binding<M>> bindings;
};

template <class M>
concept Mappable = requires {
  { M::jsonTable() } -> std::convertible_to<const Table<M>&>;
};

// Builds a model of class M from a JSON object, or gives the error.
template <Mappable M>
Result<M> fromJSON(const nlohmann::json& in) {
  const Table<M>& table = M::jsonTable();
  if (!in.is_object()) {
    return Error{table.model + ": expected a JSON object, got " + std::string(in.type_name())};
  }
  auto model = std::make_shared<M>();
  for (const auto& binding : table.bindings) {
    auto it = in.find(binding.key);
    if (it == in.end()) continue;
    Error error;
    if (!binding.read(*model, *it, error)) {
      return Error{table.model + "." + binding.property + " (\"" + binding.key +
                   "\"): " + error.message};
    }
  }
  return model;
}

// Serialises a model back into a JSON object; properties without a value are left out.
template <Mappable M>
nlohmann::json toJSON(const M& model) {
  nlohmann::json object = nlohmann::json::object();
  for (const auto& binding : M::jsonTable().bindings) binding.write(model, object);
  return object;
}

// The model's key table: property name to JSON key, for the properties it names.
template <Mappable M>
std::map<std::string, std::string> keyPaths() {
  std::map<std::string, std::string> paths;
  for (const auto& binding : M::jsonTable().bindings) {
    if (binding.inKeyTable) paths.emplace(binding.property, binding.key);
  }
  return paths;
}

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

// Converts a JSON number (or boolean) into a C++ number without undefined behaviour:
// out-of-range values are clamped, negative values wrap for unsigned types as an
// unsigned reading of a signed number would.
template <class N>
N numberFrom(const nlohmann::json& in) {
  if constexpr (std::is_floating_point_v<N>) {
    return static_cast<N>(in.is_boolean() ? (in.get<bool>() ? 1.0 : 0.0) : in.get<double>());
  } else {
    long long wide = Value(in).integerValue();
    if (in.is_number_unsigned()) {
      return static_cast<N>(in.get<unsigned long long>());
    }
    return static_cast<N>(wide);
  }
}

// At most 40 characters of the value, written no further than that.
inline std::string describe(const nlohmann::json& in) { return base::json_text::describe(in, 40); }

}  // namespace detail

// A property stored as the JSON value itself (text, number, any value).
template <class M>
Binding<M> value(std::string property, std::string key, Value M::*member) {
  Binding<M> b{property, std::move(key), true, {}, {}};
  b.read = [member](M& m, const nlohmann::json& in, Error&) {
    m.*member = Value(in);
    return true;
  };
  b.write = [member, key = b.key](const M& m, nlohmann::json& out) {
    if (!(m.*member).isNil()) out[key] = (m.*member).raw();
  };
  return b;
}
template <class M>
Binding<M> value(std::string property, Value M::*member) {
  auto b = value(property, property, member);
  b.inKeyTable = false;
  return b;
}

// A number property (unsigned integer, double) read from a JSON number. No value, or a
// value of another type, fails the model.
template <class M, class N>
  requires std::is_arithmetic_v<N>
Binding<M> number(std::string property, std::string key, N M::*member) {
  Binding<M> b{property, std::move(key), true, {}, {}};
  b.read = [member](M& m, const nlohmann::json& in, Error& error) {
    if (in.is_null()) {
      error.message = "no value for a number property";
      return false;
    }
    if (!in.is_number() && !in.is_boolean()) {
      error.message = "expected a number, got " + detail::describe(in);
      return false;
    }
    m.*member = detail::numberFrom<N>(in);
    return true;
  };
  b.write = [member, key = b.key](const M& m, nlohmann::json& out) { out[key] = m.*member; };
  return b;
}

// A property that goes through a transformer. The member is either the transformer's
// type itself (a number: no result fails the model; a shared pointer: no result empties
// it) or an optional of it (no result empties it).
template <class M, class S, class T>
Binding<M> transformed(std::string property, std::string key, S M::*member, Transformer<T> t) {
  static_assert(std::is_same_v<S, T> || std::is_same_v<S, std::optional<T>>,
                "member must hold the transformer's type or an optional of it");
  Binding<M> b{property, std::move(key), true, {}, {}};
  auto shared = std::make_shared<const Transformer<T>>(std::move(t));
  b.read = [member, shared](M& m, const nlohmann::json& in, Error& error) {
    std::optional<T> out;
    if (!shared->forward(in, out, error)) return false;
    if constexpr (std::is_same_v<S, std::optional<T>>) {
      m.*member = std::move(out);
    } else if constexpr (detail::IsSharedPtr<T>::value) {
      m.*member = out ? std::move(*out) : nullptr;
    } else {
      if (!out) {
        error.message = "value " + detail::describe(in) + " gives no result";
        return false;
      }
      m.*member = std::move(*out);
    }
    return true;
  };
  b.write = [member, shared, key = b.key](const M& m, nlohmann::json& out) {
    if (!shared->reverse) return;
    const S& stored = m.*member;
    nlohmann::json json;
    if constexpr (std::is_same_v<S, std::optional<T>>) {
      if (stored) json = shared->reverse(*stored);
    } else if constexpr (detail::IsSharedPtr<T>::value) {
      if (stored) json = shared->reverse(stored);
    } else {
      json = shared->reverse(stored);
    }
    // A value the transformer cannot express (0 outside a value mapping) is left out.
    if (!json.is_null()) out[key] = std::move(json);
  };
  return b;
}

// Nested model: a JSON object becomes one model of class N; a value that is not an
// object, or that fails to map, gives no result.
template <Mappable N>
Transformer<std::shared_ptr<N>> nestedModel() {
  Transformer<std::shared_ptr<N>> t;
  t.forward = [](const nlohmann::json& in, std::optional<std::shared_ptr<N>>& out, Error&) {
    if (auto r = fromJSON<N>(in)) out = r.value();
    return true;
  };
  t.reverse = [](const std::shared_ptr<N>& model) {
    return model ? toJSON(*model) : nlohmann::json();
  };
  return t;
}

template <class N>
using ModelList = std::vector<std::shared_ptr<N>>;

// Nested model array: each element of a JSON array becomes a model of class N, in order;
// an element that is not an object or fails to map is left out. No value, or a value that
// is not an array, gives no result.
template <Mappable N>
Transformer<ModelList<N>> nestedModelArray() {
  Transformer<ModelList<N>> t;
  t.forward = [](const nlohmann::json& in, std::optional<ModelList<N>>& out, Error&) {
    if (!in.is_array()) return true;
    ModelList<N> list;
    for (const auto& element : in) {
      if (auto r = fromJSON<N>(element)) list.push_back(r.value());
    }
    out = std::move(list);
    return true;
  };
  t.reverse = [](const ModelList<N>& list) {
    nlohmann::json array = nlohmann::json::array();
    for (const auto& model : list) {
      if (model) array.push_back(toJSON(*model));
    }
    return array;
  };
  return t;
}

template <class M, Mappable N>
Binding<M> model(std::string property, std::string key, std::shared_ptr<N> M::*member) {
  return transformed(std::move(property), std::move(key), member, nestedModel<N>());
}

template <class M, Mappable N>
Binding<M> modelArray(std::string property, std::string key,
                      std::optional<ModelList<N>> M::*member) {
  return transformed(std::move(property), std::move(key), member, nestedModelArray<N>());
}

}  // namespace json
