/*
 * Keeps one process-wide list of call entries, appended under a mutex and read back as copies.
 */
#include "platform/services/CallLog.h"

namespace services {

CallLog& CallLog::shared() {
  static CallLog log;
  return log;
}

void CallLog::record(const std::string& entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.push_back(entry);
}

std::vector<std::string> CallLog::entries() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_;
}

int CallLog::indexOf(const std::string& prefix) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // An entry matches when it begins with the prefix, and the first match wins. An empty prefix
  // therefore matches the first entry of any non-empty log.
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
  return -1;
}

void CallLog::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
}

}  // namespace services
