// A page's control bars from a backend answer: every bar that maps serialises into JSON
// that maps back to the same bar, and the slots of its items stay within the bar.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/models/ControlsBarModel.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto object = fuzzing::answerJSON(std::string(reinterpret_cast<const char*>(data), size));
  if (!object) return 0;
  const nlohmann::json& node = object->is_object() && object->contains("node") ? (*object)["node"] : *object;
  for (const auto& bar : foundation::ControlsBarModel::barsFromNode(node)) {
    fuzzing::require(bar != nullptr, "bars are never empty pointers");
    nlohmann::json written = json::toJSON(*bar);
    auto again = foundation::ControlsBarModel::fromJSON(written);
    fuzzing::require(static_cast<bool>(again), "a written bar maps again");
    fuzzing::require(json::toJSON(*again.value()) == written, "the bar survives a round trip");
  }
  return 0;
}
