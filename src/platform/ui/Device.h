#pragma once
// The device the application runs on, as far as the application asks about it: the system
// version text. It is a setting of the run (the program's --system-version, tests), with a
// current system as the default.
#include <mutex>
#include <string>

namespace ui {

class Device {
 public:
  static constexpr const char* kDefaultSystemVersion = "17.0";

  static Device& currentDevice();

  std::string systemVersion() const;
  void setSystemVersion(const std::string& version);
  // Back to the default version.
  void reset();

 private:
  mutable std::mutex mutex_;
  std::string systemVersion_ = kDefaultSystemVersion;
};

}  // namespace ui
