/*
 * Formats an Error as a single log line, and a duration as text for messages.
 */
#include "platform/net/Error.h"

#include <cmath>
#include <cstdio>

namespace net {

std::string Error::description() const {
  return domain + " " + std::to_string(code) + ": " + message;
}

// Whole values go through %.0f so that no decimals appear; other values, and non-finite ones, go
// through %g.
std::string secondsText(base::Seconds seconds) {
  double value = seconds.count();
  char text[32];
  if (std::isfinite(value) && value == std::floor(value))
    std::snprintf(text, sizeof text, "%.0f s", value);
  else
    std::snprintf(text, sizeof text, "%g s", value);
  return text;
}

}  // namespace net
