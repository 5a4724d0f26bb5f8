#pragma once
// A bar button item that carries the kind of control-bar item it was made for.
#include <cstdint>

#include "platform/ui/BarButtonItem.h"

namespace shell {

class TopButtonItem : public ui::BarButtonItem {
 public:
  std::uint64_t type() const { return type_; }
  void setType(std::uint64_t type) { type_ = type; }

 private:
  std::uint64_t type_ = 0;
};

}  // namespace shell
