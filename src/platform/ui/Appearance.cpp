#include "platform/ui/Appearance.h"

namespace ui {

// One instance for the process, made on first call; reset restores its defaults.
Appearance& Appearance::shared() {
  static Appearance appearance;
  return appearance;
}

}  // namespace ui
