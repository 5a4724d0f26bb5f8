#pragma once
// Resource images by the current template: "ui<template>_<name>" first, then the plain name,
// so a build can carry per-template variants of any image.
#include <string>

#include "platform/ui/Image.h"

namespace shell {

class TemplateUI {
 public:
  // The resource image under the template prefix (formed anew on every call, "ui0_" before
  // the portal description has arrived), else under the plain name, else nullptr.
  static ui::ImagePtr imageNamed(const std::string& name);
};

}  // namespace shell
