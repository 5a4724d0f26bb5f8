#pragma once
// The alerts on screen, in the order they were shown (the last is in front), for drivers.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AlertView.h"

namespace ui {

class AlertRegistry {
 public:
  static AlertRegistry& shared();

  const std::vector<std::shared_ptr<AlertView>>& alerts() const { return alerts_; }
  std::shared_ptr<AlertView> frontAlert() const { return alerts_.empty() ? nullptr : alerts_.back(); }
  // Presses a button of the front alert; false when there is none or the index is invalid.
  bool press(int buttonIndex);
  // Presses the front alert's button with that title.
  bool pressTitle(const std::string& title);
  void reset() { alerts_.clear(); }

  void add(const std::shared_ptr<AlertView>& alert);
  void remove(const AlertView* alert);

 private:
  std::vector<std::shared_ptr<AlertView>> alerts_;
};

}  // namespace ui
