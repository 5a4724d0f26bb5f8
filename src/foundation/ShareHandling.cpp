/*
 * Holds process-wide share handlers built on first use: creating the manager does nothing and
 * opened URLs go to the shared share client. install fills any empty handler from a fresh default
 * set, then replaces the current set.
 */
#include "foundation/ShareHandling.h"

#include "platform/services/ShareClient.h"

namespace foundation {

namespace {

ShareHandling defaults() {
  ShareHandling h;
  h.shareInstance = [] {};
  h.handleOpenURL = [](const std::string& url) { return services::ShareClient::shared().handleOpenURL(url); };
  return h;
}

}  // namespace

ShareHandling& ShareHandling::current() {
  static ShareHandling handlers = defaults();
  return handlers;
}

void ShareHandling::install(ShareHandling handlers) {
  auto base = defaults();
  if (!handlers.shareInstance) handlers.shareInstance = base.shareInstance;
  if (!handlers.handleOpenURL) handlers.handleOpenURL = base.handleOpenURL;
  current() = std::move(handlers);
}

void ShareHandling::resetToDefaults() { current() = defaults(); }

}  // namespace foundation
