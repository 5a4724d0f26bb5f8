#pragma once
// The portal skin's backgrounds of an overflow button ("more_bt_normal", "more_bt_pressed"),
// shared by the cells of the overflow grids and column.
#include <memory>
#include <string>

namespace ui {
class ImageView;
}

namespace shell::more_button_skin {

struct Urls {
  std::string normal;
  std::string pressed;
};

// The skin's two image URLs as the current portal description gives them (empty when absent).
Urls current();
// Loads the image at the URL into the view through the image views' loading; an empty URL
// loads nothing and leaves the view as it is.
void load(const std::shared_ptr<ui::ImageView>& view, const std::string& url);
// The pressed image for a pressed (selected or highlighted) cell, else the normal one.
void show(const std::shared_ptr<ui::ImageView>& view, const Urls& urls, bool pressed);

}  // namespace shell::more_button_skin
