#pragma once
// The outcome of mapping JSON into a model: the model, or no model and the error.
#include <cassert>
#include <memory>
#include <utility>

#include "platform/json/Error.h"

namespace json {

template <class T>
class Result {
 public:
  Result(std::shared_ptr<T> value) : value_(std::move(value)) {
    if (!value_) error_.message = "no model";
  }
  Result(Error error) : error_(std::move(error)) {}

  explicit operator bool() const { return static_cast<bool>(value_); }
  bool ok() const { return static_cast<bool>(value_); }
  // The model; empty when mapping failed.
  const std::shared_ptr<T>& value() const { return value_; }
  // Meaningful only when mapping failed.
  const Error& error() const { return error_; }

  T* operator->() const {
    assert(value_);
    return value_.get();
  }
  T& operator*() const {
    assert(value_);
    return *value_;
  }

 private:
  std::shared_ptr<T> value_;
  Error error_;
};

}  // namespace json
