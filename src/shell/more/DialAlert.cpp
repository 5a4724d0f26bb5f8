#include "shell/more/DialAlert.h"

#include "platform/base/Log.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "shell/conveniences/AlertBlock.h"

namespace shell::dial_alert {

namespace {

const char* const kTelScheme = "tel";
constexpr int kCallButton = 1;

}  // namespace

std::optional<std::string> numberOfTelURL(const std::string& url) {
  const auto colon = url.find(':');
  // The compare is 0 only when the text before the first colon is exactly "tel". "tel:123:x" gives
  // "123"; "tel:" gives nothing.
  if (colon == std::string::npos || url.compare(0, colon, kTelScheme) != 0) return std::nullopt;
  const auto next = url.find(':', colon + 1);
  // `next - colon - 1` is the length of the text between the two colons.
  std::string number = url.substr(colon + 1, next == std::string::npos ? std::string::npos : next - colon - 1);
  if (number.empty()) return std::nullopt;
  return number;
}

std::string dialURLForNumber(const std::string& number) { return std::string(kTelScheme) + "://" + number; }

bool showForURL(const std::string& url) {
  auto number = numberOfTelURL(url);
  if (!number) {
    base::log::warn("dial: no telephone number to offer");
    return false;
  }
  // The message is only ever shown; "呼叫" opens exactly the number the member saw.
  auto alert = ui::AlertView::create("拨号", *number, std::string("取消"), {"呼叫"});
  const std::string dial = dialURLForNumber(*number);
  alert_block::showWithHandler(alert, [dial](ui::AlertView&, int index) {
    // Index 1 is taken as "呼叫". Cancel and any other index open nothing.
    if (index == kCallButton) ui::Application::shared().openURL(dial);
  });
  return true;
}

}  // namespace shell::dial_alert
