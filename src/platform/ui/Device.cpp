/*
 * Keeps one process-wide device whose version string is read and written under a mutex; reset
 * writes the default back through the locked setter.
 */
#include "platform/ui/Device.h"

namespace ui {

Device& Device::currentDevice() {
  static Device device;
  return device;
}

std::string Device::systemVersion() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return systemVersion_;
}

void Device::setSystemVersion(const std::string& version) {
  std::lock_guard<std::mutex> lock(mutex_);
  systemVersion_ = version;
}

void Device::reset() { setSystemVersion(kDefaultSystemVersion); }

}  // namespace ui
