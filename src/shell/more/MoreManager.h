#pragma once
// Opens an overflow entry picked from any presentation of the more list: a telephone entry
// asks whether to dial, a messages entry opens the messages page (after a login when nobody
// is logged in), any other entry is pushed as a page.
#include <memory>
#include <vector>

#include "platform/ui/IndexPath.h"

namespace ui {
class NavigationController;
class ViewController;
}  // namespace ui

namespace shell {

class MoreManager {
 public:
  using Controllers = std::vector<std::shared_ptr<ui::ViewController>>;

  // The entry at the row of `indexPath`. An entry page already on this navigation stack is
  // popped to rather than pushed again; one on another stack is left where it is (logged).
  // A row outside the list or no navigation controller does nothing (logged).
  static void pushWithControllers(const Controllers& controllers,
                                  const std::shared_ptr<ui::NavigationController>& navigationController,
                                  const ui::IndexPath& indexPath);
};

}  // namespace shell
