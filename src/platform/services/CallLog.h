#pragma once
// One log of the calls that the system makes to the outside clients, in order, so that
// tests and the program can see what was asked of them (keys and tokens are not recorded).
#include <mutex>
#include <string>
#include <vector>

namespace services {

class CallLog {
 public:
  static CallLog& shared();
  void record(const std::string& entry);
  std::vector<std::string> entries() const;
  // Index of the first entry that begins with `prefix`, or -1.
  int indexOf(const std::string& prefix) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> entries_;
};

}  // namespace services
