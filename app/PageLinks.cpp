/*
 * Turns each web view's HTML links into entries that can be listed and followed, with query
 * secrets masked in the shown target.
 */
#include "app/PageLinks.h"

#include <memory>

#include "platform/base/Log.h"
#include "platform/web/Html.h"
#include "platform/web/WebView.h"

namespace app {

ui::ViewQuery::LinkReader pageLinks() {
  return [](ui::View& view) {
    std::vector<ui::ViewQuery::PageLink> out;
    auto* page = dynamic_cast<web::WebView*>(&view);
    if (!page || page->html().empty()) return out;
    // The closure holds only a weak reference, so a kept link neither keeps the view alive nor
    // acts after the view is gone.
    std::weak_ptr<web::WebView> weak = std::static_pointer_cast<web::WebView>(page->shared_from_this());
    for (auto& link : web::html::links(page->html())) {
      auto follow = [weak, target = link.target] {
        if (auto web = weak.lock()) web->followLink(target);
      };
      out.push_back({std::move(link.text), base::log::redactQuery(link.target), std::move(follow)});
    }
    return out;
  };
}

}  // namespace app
