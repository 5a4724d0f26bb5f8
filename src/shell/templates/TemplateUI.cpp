#include "shell/templates/TemplateUI.h"

#include <cstdint>

#include "shell/templates/TemplateModel.h"

namespace shell {

ui::ImagePtr TemplateUI::imageNamed(const std::string& name) {
  // The prefix takes the number as a 32-bit integer, as the resource names are made.
  auto number = static_cast<std::int32_t>(TemplateModel::templateStype());
  if (auto image = ui::Image::named("ui" + std::to_string(number) + "_" + name)) return image;
  return ui::Image::named(name);
}

}  // namespace shell
