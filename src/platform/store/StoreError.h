#pragma once
// The error the key/value store raises inside a transaction when SQLite refuses an operation.
#include <stdexcept>
#include <string>

namespace store {

class StoreError : public std::runtime_error {
 public:
  explicit StoreError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace store
