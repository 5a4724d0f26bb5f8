#pragma once
// The share sheet as the platform shows it: over the whole key window, taking every touch
// until the person closes it. It follows the share client's showing sheet.
#include <optional>
#include <string>

#include "platform/services/ShareClient.h"
#include "platform/ui/View.h"

namespace member {

class ShareSheetView : public ui::View {
 public:
  explicit ShareSheetView(services::ShareClient::Sheet sheet);

  std::string kind() const override { return "ShareSheet"; }
  std::string describe() const override;

  // Puts the showing sheet over the key window (in place of one shown before), or takes it
  // away when nothing shows. The share client's sheet observer.
  static void follow(const std::optional<services::ShareClient::Sheet>& showing);

 private:
  services::ShareClient::Sheet sheet_;
};

}  // namespace member
