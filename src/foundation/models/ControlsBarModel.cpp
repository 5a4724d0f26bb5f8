/*
 * Maps one control bar and answers the top bar's layout questions. A bar's "node" array is turned
 * into items strictly, so one bad item fails the bar. barsFromNode is lenient one level up and
 * only drops the failing bar with a warning. The accessors below scan the items list again on each
 * call, none caches a result, and null entries in the list are skipped.
 */
#include "foundation/models/ControlsBarModel.h"

#include <algorithm>

#include "platform/base/Log.h"

namespace foundation {

json::Result<ControlsBarModel> ControlsBarModel::fromJSON(const nlohmann::json& object) {
  return json::fromJSON<ControlsBarModel>(object);
}

std::vector<std::shared_ptr<ControlsBarModel>> ControlsBarModel::barsFromNode(
    const nlohmann::json& node) {
  std::vector<std::shared_ptr<ControlsBarModel>> bars;
  // A missing or non-array node gives no bars at all, without a warning.
  if (!node.is_array()) return bars;
  for (const auto& element : node) {
    auto bar = fromJSON(element);
    if (bar) {
      bars.push_back(bar.value());
    } else {
      // The bar is dropped and the rest are kept, so the result can be shorter than the array.
      base::log::warn("control bar left out: {}", bar.error().message);
    }
  }
  return bars;
}

const json::Table<ControlsBarModel>& ControlsBarModel::jsonTable() {
  using M = ControlsBarModel;
  static const json::Table<ControlsBarModel> table{"ControlsBarModel", {
      json::transformed("css", "css", &M::css_, cssJSONTransformer()),
      json::value("effect", "effect", &M::effect_),
      json::value("layout", "layout", &M::layout_),
      json::number("position", "position", &M::position_),
      json::number("type", "type", &M::type_),
      json::transformed("items", "node", &M::items_, itemsJSONTransformer()),
  }};
  return table;
}

std::map<std::string, std::string> ControlsBarModel::JSONKeyPathsByPropertyKey() {
  return json::keyPaths<ControlsBarModel>();
}

json::Transformer<std::shared_ptr<CSSModel>> ControlsBarModel::cssJSONTransformer() {
  return json::nestedModel<CSSModel>();
}

json::Transformer<ControlsBarModel::Items> ControlsBarModel::itemsJSONTransformer() {
  json::Transformer<Items> t;
  t.forward = [](const nlohmann::json& in, std::optional<Items>& out, json::Error& error) {
    Items items;
    // Null and an empty object hold no elements: an empty list.
    if (in.is_null() || (in.is_object() && in.empty())) {
      out = std::move(items);
      return true;
    }
    if (!in.is_array()) {
      error.message = std::string("expected an array of items, got ") + in.type_name();
      return false;
    }
    for (size_t i = 0; i < in.size(); ++i) {
      auto item = ControlsItemModel::fromJSON(in[i]);
      if (!item) {
        // The index in the message points at the failing element, e.g. "item 2: ..." for the
        // third.
        error.message = "item " + std::to_string(i) + ": " + item.error().message;
        return false;
      }
      items.push_back(item.value());
    }
    out = std::move(items);
    return true;
  };
  // Only reading is custom; writing reuses the plain nested-array conversion.
  t.reverse = json::nestedModelArray<ControlsItemModel>().reverse;
  return t;
}

std::shared_ptr<ControlsItemModel> ControlsBarModel::firstTitleItem() const {
  if (!items_) return nullptr;
  for (const auto& item : *items_) {
    // The first match wins, so topTitle and topTitleColor always read the same item.
    if (item && item->index() == 2 && item->type() == ControlsItemModel::kTypeTitle) return item;
  }
  return nullptr;
}

json::Value ControlsBarModel::topTitle() const {
  auto item = firstTitleItem();
  return item ? item->text() : json::Value();
}

std::optional<ui::Color> ControlsBarModel::topTitleColor() const {
  auto item = firstTitleItem();
  if (!item || !item->css()) return std::nullopt;
  return item->css()->textColor();
}

ControlsBarModel::CentreItem ControlsBarModel::cententItem() const {
  // Keeps overwriting, so the last matching item decides. With a title and then a button both at
  // index 2, the centre is the button.
  std::shared_ptr<ControlsItemModel> last;
  if (items_) {
    for (const auto& item : *items_) {
      if (item && item->index() == 2 && (item->type() == ControlsItemModel::kTypeButton ||
                                 item->type() == ControlsItemModel::kTypeTitle)) {
        last = item;
      }
    }
  }
  CentreItem centre;
  // With no item at index 2 of type 3 or 4, the returned CentreItem's empty() is true.
  if (!last) return centre;
  if (last->type() == ControlsItemModel::kTypeButton) {
    centre.button = last;
  } else {
    centre.title = last->text();
  }
  return centre;
}

ControlsBarModel::Items ControlsBarModel::buttonsWithIndexes(std::uint64_t high,
                                                             std::uint64_t low) const {
  Items picked;
  if (!items_) return picked;
  for (const auto& item : *items_) {
    if (item && item->type() == ControlsItemModel::kTypeButton &&
        (item->index() == high || item->index() == low)) {
      picked.push_back(item);
    }
  }
  // Sorts descending by index. For buttons at 0 (X), 1 (Y), 0 (Z) the result is Y, X, Z, the two
  // zeros keeping list order.
  std::stable_sort(picked.begin(), picked.end(),
                   [](const auto& a, const auto& b) { return a->index() > b->index(); });
  return picked;
}

ControlsBarModel::Items ControlsBarModel::leftItem() const { return buttonsWithIndexes(1, 0); }

ControlsBarModel::Items ControlsBarModel::rightItem() const { return buttonsWithIndexes(4, 3); }

}  // namespace foundation
