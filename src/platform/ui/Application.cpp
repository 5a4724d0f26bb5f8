/*
 * Holds the process-wide application object. Its delegate receives launch, URL and notification
 * events, and windows are held weakly with one key window. It also records opened URLs and
 * notification requests. Each deliver method forwards to the delegate only when one is set. reset
 * returns every field to its start value, empties the alert registry and resigns the first
 * responder.
 */
#include "platform/ui/Application.h"

#include <algorithm>

#include "platform/base/GlobalQueue.h"
#include "platform/base/Log.h"
#include "platform/ui/AlertRegistry.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {
bool defaultCanOpen(const std::string& url) {
  auto colon = url.find(':');
  if (colon == std::string::npos) return false;
  std::string scheme = url.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  return scheme == "http" || scheme == "https" || scheme == "tel";
}
}  // namespace

Application::Application() : canOpen_(defaultCanOpen) {}

Application& Application::shared() {
  static Application app;
  return app;
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
  std::vector<std::shared_ptr<Window>> out;
  for (auto& w : windows_)
    if (auto s = w.lock()) out.push_back(s);
  return out;
}

void Application::makeKeyWindow(const std::shared_ptr<Window>& w) {
  if (!w) return;
  // Expired windows are dropped first, so the list does not keep dead entries.
  std::erase_if(windows_, [](const std::weak_ptr<Window>& x) { return x.expired(); });
  // Compared by owning pointer, so a window made key twice is listed once.
  bool known = std::any_of(windows_.begin(), windows_.end(), [&](auto& x) { return x.lock() == w; });
  if (!known) windows_.push_back(w);
  keyWindow_ = w;
}

bool Application::openURL(const std::string& url) {
  // Recorded whether or not anything can open it.
  opened_.push_back(url);
  bool ok = canOpenURL(url);
  // Only the scheme: URLs the app opens may carry session ids or order data.
  base::log::info("open URL asked of the system ({}): {}", ok ? "taken" : "no taker", url.substr(0, url.find(':')));
  return ok;
}

// A cleared predicate means no URL can be opened.
bool Application::canOpenURL(const std::string& url) const { return canOpen_ ? canOpen_(url) : false; }

void Application::registerUserNotificationSettings(unsigned types) { settingsRequests_.push_back(types); }

void Application::registerUserNotificationSettings(const UserNotificationSettings& settings) {
  settingsRequests_.push_back(settings.types);
  // This overload also records its types in settingsRequests_, so both overloads appear in that
  // list.
  settings_.push_back(settings);
}

bool Application::launch(const nlohmann::json& launchOptions) {
  auto d = delegate_;
  if (!d) return false;
  // The workers start after the delegate returns, whatever it returns. With no delegate, neither
  // happens and launch returns false.
  const bool launched = d->didFinishLaunchingWithOptions(*this, launchOptions);
  // Background work follows the launch (cached images, icons). The pool's threads are started
  // now, while the launch waits for the network, rather than when that work comes.
  base::GlobalQueue::shared().startWorkers();
  return launched;
}

bool Application::openURLFromSystem(const std::string& url, const std::string& sourceApplication,
                                    const nlohmann::json& annotation) {
  auto d = delegate_;
  if (!d) return false;
  return d->openURL(*this, url, sourceApplication, annotation);
}

void Application::deliverDeviceToken(const std::string& token) {
  if (auto d = delegate_) d->didRegisterForRemoteNotificationsWithDeviceToken(*this, token);
}

void Application::deliverRegistrationError(const std::string& error) {
  if (auto d = delegate_) d->didFailToRegisterForRemoteNotificationsWithError(*this, error);
}

void Application::deliverRemoteNotification(const nlohmann::json& userInfo) {
  if (auto d = delegate_) d->didReceiveRemoteNotification(*this, userInfo);
}

void Application::deliverUserNotificationSettings(unsigned types) {
  if (auto d = delegate_) d->didRegisterUserNotificationSettings(*this, types);
}

void Application::reset() {
  delegate_.reset();
  windows_.clear();
  keyWindow_.reset();
  opened_.clear();
  canOpen_ = defaultCanOpen;
  remoteRegistrations_ = 0;
  settingsRequests_.clear();
  settings_.clear();
  remoteTypeRequests_.clear();
  badge_ = 0;
  statusBarHidden_ = false;
  statusBarStyle_ = StatusBarStyle::Default;
  networkActivity_ = false;
  state_ = State::Active;
  AlertRegistry::shared().reset();
  // Only a responder that is current is resigned; with none, nothing happens.
  if (auto responder = View::currentFirstResponder()) responder->resignFirstResponder();
}

}  // namespace ui
