// A page's control bars from a backend answer: every bar that maps serialises into JSON
// that maps back to the same bar, every item sits in a slot of the bar, and the side and
// centre picks take items of their own slots.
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
    // Every item sits in one of the bar's five slots, and a top bar places each button of a
    // side slot on its side.
    std::size_t leftButtons = 0, rightButtons = 0;
    for (const auto& item : bar->items().value_or(foundation::ControlsBarModel::Items())) {
      fuzzing::require(item != nullptr, "items are never empty pointers");
      fuzzing::require(item->index() <= 4, "an item sits in a slot of the bar");
      if (item->type() != foundation::ControlsItemModel::kTypeButton) continue;
      if (item->index() <= 1) ++leftButtons;
      if (item->index() >= 3) ++rightButtons;
    }
    const auto left = bar->leftItem(), right = bar->rightItem();
    fuzzing::require(left.size() == leftButtons && right.size() == rightButtons, "side buttons go to their side");
    for (const auto& item : left) fuzzing::require(item->index() <= 1, "a left item sits in a left slot");
    for (const auto& item : right) fuzzing::require(item->index() >= 3, "a right item sits in a right slot");
    const auto centre = bar->cententItem();
    if (centre.button) fuzzing::require(centre.button->index() == 2, "the centre button sits in the centre slot");
  }
  return 0;
}
