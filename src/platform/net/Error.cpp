#include "platform/net/Error.h"

namespace net {

std::string Error::description() const {
  return domain + " " + std::to_string(code) + ": " + message;
}

}  // namespace net
