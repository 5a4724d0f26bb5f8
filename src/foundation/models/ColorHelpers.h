#pragma once
// The one conversion from a hex colour text to a colour, used for every colour the
// backend sends and for the fixed colours of the screens.
#include <string>

#include "platform/ui/Color.h"

namespace foundation::color_helpers {

// Every "#" is removed; three digits are doubled ("fa0" -> "ffaa00"); six digits get full
// opacity; the text is then read from its start as a 32-bit RRGGBBAA number, up to the
// first character that is no hex digit (so "abcd" is 0x0000abcd). A text that does not
// begin with a hex digit, or an empty one, reads as 0: the transparent colour (all zero).
// More digits than fit saturate to 0xffffffff, opaque white.
ui::Color colorWithHexString(const std::string& hex);

}  // namespace foundation::color_helpers
