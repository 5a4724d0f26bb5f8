#pragma once
// The image URLs of the current portal's skin ("res" of the portal description), looked up
// by the skin's accessor: skin_image::url(&foundation::ResourceModel::search_icon).
#include <string>

#include "foundation/models/ResourceModel.h"

namespace shell::skin_image {

using Field = const json::Value& (foundation::ResourceModel::*)() const;

// The text under `field` of the current skin; empty without a description, without a skin,
// or when the value there is not a text.
std::string url(Field field);

}  // namespace shell::skin_image
