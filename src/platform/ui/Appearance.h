#pragma once
// The shared appearance settings that bars created later inherit (the launch sets them once).
#include <optional>

#include "platform/ui/Color.h"

namespace ui {

enum class StatusBarStyle { Default = 0, LightContent = 1 };

struct Appearance {
  struct NavigationBar {
    std::optional<Color> titleTextColor;
    std::optional<Color> tintColor;
  };
  struct TabBar {
    std::optional<Color> selectedImageTintColor;
    std::optional<Color> tintColor;
  };

  StatusBarStyle statusBarStyle = StatusBarStyle::Default;
  NavigationBar navigationBar;
  TabBar tabBar;

  static Appearance& shared();
  void reset() { *this = Appearance(); }
};

}  // namespace ui
