/*
 * Holds two atomic flags set by the program, and reset clears both to false.
 */
#include "platform/services/QQClient.h"

namespace services {

QQClient& QQClient::shared() {
  static QQClient client;
  return client;
}

void QQClient::reset() {
  installed_ = false;
  supportsApi_ = false;
}

}  // namespace services
