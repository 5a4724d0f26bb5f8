/*
 * Builds the launch placeholder's view: a white root holding one image view sized to the root's
 * bounds and showing the template's launch image.
 */
#include "shell/shell/DefaultViewController.h"

#include "shell/templates/TemplateUI.h"

namespace shell {

void DefaultViewController::viewDidLoad() {
  auto root = view();
  root->setBackgroundColor(ui::Color::whiteColor());
  imageView_ = std::make_shared<ui::ImageView>(root->bounds());
  imageView_->setName("launchImage");
  imageView_->setImage(TemplateUI::imageNamed("LaunchImage"));
  root->addSubview(imageView_);
}

}  // namespace shell
