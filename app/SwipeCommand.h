#pragma once
// The `swipe left|right` command: a swipe across the front intro pages.
#include <ostream>
#include <string>

namespace app {

// Swipes as the argument says; on a bad argument or a refused swipe writes one line to `err`
// and answers false.
bool runSwipeCommand(const std::string& argument, std::ostream& err);

}  // namespace app
