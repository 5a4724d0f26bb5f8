/*
 * Installs the shared back item once the platform's viewDidLoad has run.
 */
#include "shell/base/BaseViewController.h"

#include "shell/conveniences/BackItem.h"

namespace shell {

void BaseViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  back_item::installBackItem(*this);
}

}  // namespace shell
