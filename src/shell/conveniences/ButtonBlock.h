#pragma once
// A block as a button's action: one block per button, run for every event it was
// registered for.
#include <cstdint>
#include <functional>

namespace ui {
class Button;
}

namespace shell::button_block {

using ActionBlock = std::function<void(ui::Button& sender)>;

// Keeps the block on the button (replacing any earlier one, for every event registered so
// far) and registers the button for the events; registrations add up.
void handleWithBlock(ui::Button& button, ActionBlock block, std::uint32_t controlEvents);
// Runs the button's block, if it has one, with the button as argument.
void callActionBlock(ui::Button& sender);

}  // namespace shell::button_block
