#pragma once
// The program's one gate to the share client: registers the program with it and with its QQ
// and WeChat extensions, keeps the platforms the share sheet offers, shows the sheet for a
// page, and passes URLs the program is opened with to the share client.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Image.h"

namespace ui {
class ViewController;
}

namespace member {

class ShareManager {
 public:
  // Platform names, as the share client knows them.
  static constexpr const char* kQQ = "qq";
  static constexpr const char* kWeChatSession = "wxsession";
  static constexpr const char* kWeChatTimeline = "wxtimeline";
  static constexpr const char* kEmail = "email";
  static constexpr const char* kSMS = "sms";

  // The one manager, made on first use (thread-safe) and kept until the process ends.
  static ShareManager& shareInstance();
  // Registration: the application key, the platform list, QQ and WeChat.
  ShareManager();

  // QQ keys: the portal description's pair when both are present and non-empty, else the
  // configuration's pair (never one of each).
  void setQQ();
  // WeChat keys from the configuration.
  void setWechat();

  // The share sheet over the controller with the text, the image and the manager's platforms.
  static void presentInController(ui::ViewController& controller, const std::string& text, const ui::ImagePtr& image);
  // Whether the share client took the URL.
  static bool handleOpenURL(const std::string& url);

  const std::vector<std::string>& platForms() const { return platForms_; }
  void setPlatForms(std::vector<std::string> platforms) { platForms_ = std::move(platforms); }

  // Plugs the manager into the shell: the view model's creation, opened URLs, the bridge's
  // share entry.
  static void registerWithShell();

 private:
  std::vector<std::string> platForms_;
};

}  // namespace member
