/*
 * Reads one text field of the current skin, chosen by member pointer, or empty when the
 * description, skin or text is missing.
 */
#include "shell/conveniences/SkinImage.h"

#include "foundation/AppDelegate.h"
#include "foundation/models/AppInfoModel.h"

namespace shell::skin_image {

std::string url(Field field) {
  auto info = foundation::currentAppInfoModel();
  if (!info || !info->resModel()) return {};
  return ((*info->resModel()).*field)().textOr("");
}

}  // namespace shell::skin_image
