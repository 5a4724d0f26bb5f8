#include "shell/templates/MoreButtonSkin.h"

#include "foundation/AppDelegate.h"
#include "foundation/models/AppInfoModel.h"
#include "platform/ui/ImageLoading.h"
#include "platform/ui/ImageView.h"

namespace shell::more_button_skin {

Urls current() {
  Urls urls;
  auto info = foundation::currentAppInfoModel();
  if (!info || !info->resModel()) return urls;
  urls.normal = info->resModel()->more_bt_normal().text().value_or(std::string());
  urls.pressed = info->resModel()->more_bt_pressed().text().value_or(std::string());
  return urls;
}

void load(const std::shared_ptr<ui::ImageView>& view, const std::string& url) {
  if (!view || url.empty()) return;
  // The current image stays until the new one arrives, so a press never blanks the button.
  ui::ImageLoading::setImageWithURL(view, url, view->image());
}

void show(const std::shared_ptr<ui::ImageView>& view, const Urls& urls, bool pressed) {
  load(view, pressed ? urls.pressed : urls.normal);
}

}  // namespace shell::more_button_skin
