#pragma once
// The shell's view-model seam with nothing but a portal description, for suites that need
// screens to find the description without building a shell.
#include <memory>

#include "foundation/ShellViewModel.h"
#include "foundation/models/AppInfoModel.h"

namespace testsupport {

class DescriptionViewModel : public foundation::ShellViewModel {
 public:
  std::shared_ptr<ui::ViewController> viewController() const override { return nullptr; }
  void setFinishedBlock(FinishedBlock) override {}
  std::shared_ptr<foundation::AppInfoModel> appInfoModel() const override { return info; }
  std::shared_ptr<ui::TabBarController> tabBarController() const override { return nullptr; }

  std::shared_ptr<foundation::AppInfoModel> info;
};

}  // namespace testsupport
