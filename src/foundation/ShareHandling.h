#pragma once
// The lower layers' way into the share manager, which lives in the member layer: it
// registers its operations here at start-up. Until it does, creating the manager does
// nothing and opened URLs go straight to the share client.
#include <functional>
#include <string>

namespace foundation {

struct ShareHandling {
  // Creates the share manager once (it registers the keys of the portal description).
  std::function<void()> shareInstance;
  // Offers an opened URL; answers whether it was taken.
  std::function<bool(const std::string& url)> handleOpenURL;

  static ShareHandling& current();
  // Missing operations keep their defaults.
  static void install(ShareHandling handlers);
  static void resetToDefaults();
};

}  // namespace foundation
