// The portal description from a backend answer: mapping never crashes, and a description
// that maps serialises into JSON that maps back to the same description.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/models/AppInfoModel.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto object = fuzzing::answerJSON(std::string(reinterpret_cast<const char*>(data), size));
  if (!object) return 0;
  auto first = foundation::AppInfoModel::fromJSON(*object);
  if (!first) return 0;
  nlohmann::json written = json::toJSON(*first.value());
  auto second = foundation::AppInfoModel::fromJSON(written);
  fuzzing::require(static_cast<bool>(second), "a written description maps again");
  fuzzing::require(json::toJSON(*second.value()) == written, "the description survives a round trip");
  return 0;
}
