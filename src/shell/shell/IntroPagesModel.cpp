#include "shell/shell/IntroPagesModel.h"

#include "platform/base/Bundle.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/ImageLoading.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IntroPager.h"

namespace shell {

std::shared_ptr<ui::IntroPager> IntroPagesModel::showIntroWithSeparatePagesInitAndPageCallback(
    const std::vector<std::string>& pictureURLs, const std::shared_ptr<ui::View>& rootView) {
  // Deciding records the version, so an empty list must not get that far: it would use up
  // this version's intro without showing anything.
  if (pictureURLs.empty() || !rootView) return nullptr;
  if (!isShowIntroView()) return nullptr;

  const ui::Rect frame = rootView->bounds();
  std::vector<std::shared_ptr<ui::View>> pages;
  for (const auto& url : pictureURLs) {
    auto imageView = std::make_shared<ui::ImageView>(frame);
    ui::ImageLoading::setImageWithURL(imageView, url);
    pages.push_back(imageView);
  }
  auto pager = ui::IntroPager::create(frame, std::move(pages));
  pager->showInView(rootView, kShowDuration);
  return pager;
}

bool IntroPagesModel::isShowIntroView() {
  const std::string running = base::Bundle::main().shortVersionString();
  const auto stored = base::UserDefaults::standard().stringForKey(kVersionKey);
  if (stored && *stored == running) return false;
  saveVerionInfo();
  return true;
}

void IntroPagesModel::saveVerionInfo() {
  // The defaults write through to their file on every change, which is the synchronisation.
  base::UserDefaults::standard().setObject(kVersionKey, base::Bundle::main().shortVersionString());
}

}  // namespace shell
