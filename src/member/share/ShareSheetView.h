#pragma once
// The share sheet as the platform shows it: over the whole key window, taking every touch
// until the person chooses a platform (a button named after it) or closes it ("取消"). It
// follows the share client's showing sheet.
#include <optional>
#include <string>

#include "platform/services/ShareClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

namespace member {

class ShareSheetView : public ui::View {
 public:
  explicit ShareSheetView(services::ShareClient::Sheet sheet);

  std::string kind() const override { return "ShareSheet"; }
  std::string describe() const override;
  void setFrame(const ui::Rect& frame) override;

  static constexpr const char* kCancelTitle = "取消";

  // Puts the showing sheet over the key window (in place of one shown before), or takes it
  // away when nothing shows. The share client's sheet observer.
  static void follow(const std::optional<services::ShareClient::Sheet>& showing);

 private:
  static constexpr std::size_t kColumns = 4;
  static constexpr double kButtonHeight = 80;
  static constexpr double kCancelHeight = 44;

  services::ShareClient::Sheet sheet_;
  std::shared_ptr<ui::Button> cancelButton_;
};

}  // namespace member
