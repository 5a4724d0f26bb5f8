/*
 * Parses a swipe direction, asks the Driver to swipe that way, and reports a bad argument or a
 * refusal as a single "swipe: ..." line on `err`, answering whether the swipe was made.
 */
#include "app/SwipeCommand.h"

#include "platform/ui/Driver.h"

namespace app {

bool runSwipeCommand(const std::string& argument, std::ostream& err) {
  ui::SwipeDirection direction;
  if (argument == "left") {
    direction = ui::SwipeDirection::Left;
  } else if (argument == "right") {
    direction = ui::SwipeDirection::Right;
  } else {
    err << "swipe: expected left or right, got \"" << argument << "\"\n";
    return false;
  }
  if (!ui::Driver::swipe(direction)) {
    err << "swipe: " << ui::Driver::lastRefusal() << "\n";
    return false;
  }
  return true;
}

}  // namespace app
