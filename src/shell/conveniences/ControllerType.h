#pragma once
// The module type a controller was made for (the portal description's `type`), kept with
// the controller for its whole life. The shell sets it on the overflow modules' pages and
// the more page reads it ("message" is treated specially there).
#include <optional>
#include <string>

namespace ui {
class ViewController;
}

namespace shell::controller_type {

// The type stored for the controller, or nothing.
std::optional<std::string> controllerType(const ui::ViewController& controller);
// Stores the type once: a controller that already has one keeps it. Nothing is stored for an
// empty optional. The controller must be owned by a shared_ptr.
void setControllerType(ui::ViewController& controller, const std::optional<std::string>& type);

}  // namespace shell::controller_type
