// Property lists: reading never crashes, and a list that reads writes back into a list that
// reads to the same value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/base/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto value = base::plist::parse(std::string(reinterpret_cast<const char*>(data), size), &error);
  if (!value) {
    fuzzing::require(!error.empty(), "a refused list says why");
    return 0;
  }
  auto again = base::plist::parse(base::plist::write(*value), &error);
  fuzzing::require(again.has_value(), "a written list reads again");
  fuzzing::require(*again == *value, "the list survives a round trip");
  return 0;
}
