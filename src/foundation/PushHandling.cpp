/*
 * Keeps one process-wide set of push handlers, built on first use from lambdas that forward each
 * call to the shared push client. install swaps in a caller's set, and resetToDefaults restores
 * the forwarding set. Every caller reaches the handlers through current(), so a registration takes
 * effect for all later calls.
 */
#include "foundation/PushHandling.h"

#include "platform/services/PushClient.h"

namespace foundation {

namespace {

PushHandling defaults() {
  PushHandling h;
  h.startApp = [](long long id, const std::string& key) { services::PushClient::shared().startApp(id, key); };
  h.handleLaunching = [](const nlohmann::json& options) { services::PushClient::shared().handleLaunching(options); };
  h.registerDevice = [](const std::string& token) { return services::PushClient::shared().registerDevice(token); };
  h.handleReceiveNotification = [](const nlohmann::json& payload) {
    services::PushClient::shared().handleReceiveNotification(payload);
  };
  return h;
}

}  // namespace

PushHandling& PushHandling::current() {
  static PushHandling handlers = defaults();
  return handlers;
}

void PushHandling::install(PushHandling handlers) {
  auto base = defaults();
  // Each empty slot is filled on its own, so a registrant may override only registerDevice and
  // keep the client's other three calls.
  if (!handlers.startApp) handlers.startApp = base.startApp;
  if (!handlers.handleLaunching) handlers.handleLaunching = base.handleLaunching;
  if (!handlers.registerDevice) handlers.registerDevice = base.registerDevice;
  if (!handlers.handleReceiveNotification) handlers.handleReceiveNotification = base.handleReceiveNotification;
  current() = std::move(handlers);
}

void PushHandling::resetToDefaults() { current() = defaults(); }

}  // namespace foundation
