/*
 * Keeps the settings a usage-analytics client was started with, behind one mutex, so the program
 * and tests can read them back; nothing is reported anywhere.
 */
#include "platform/services/AnalyticsClient.h"

#include "platform/services/CallLog.h"

namespace services {

AnalyticsClient& AnalyticsClient::shared() {
  static AnalyticsClient client;
  return client;
}

void AnalyticsClient::startWithAppKey(const std::string& appKey, int reportPolicy,
                                      const std::string& channelId) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Each start overwrites the previous settings. The log entry carries the policy and channel
    // but not the application key.
    started_ = true;
    policy_ = reportPolicy;
    channel_ = channelId;
    appKey_ = appKey;
  }
  CallLog::shared().record("analytics.start policy=" + std::to_string(reportPolicy) +
                           " channel=" + channelId);
}

bool AnalyticsClient::started() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return started_;
}
int AnalyticsClient::reportPolicy() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return policy_;
}
std::string AnalyticsClient::channelId() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return channel_;
}
std::string AnalyticsClient::appKey() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return appKey_;
}
void AnalyticsClient::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returns to the never-started state with policy 0 and empty strings.
  started_ = false;
  policy_ = 0;
  channel_.clear();
  appKey_.clear();
}

}  // namespace services
