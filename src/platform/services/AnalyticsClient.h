#pragma once
// Stand-in for the usage-analytics client: remembers how it was started and reports nothing.
#include <mutex>
#include <string>

namespace services {

class AnalyticsClient {
 public:
  static AnalyticsClient& shared();
  void startWithAppKey(const std::string& appKey, int reportPolicy, const std::string& channelId);

  bool started() const;
  int reportPolicy() const;
  std::string channelId() const;
  std::string appKey() const;
  void reset();

 private:
  mutable std::mutex mutex_;
  bool started_ = false;
  int policy_ = 0;
  std::string channel_;
  std::string appKey_;
};

}  // namespace services
