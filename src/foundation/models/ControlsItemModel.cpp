/*
 * Maps one control-bar item. Style and action are nested models, while slot and kind go through
 * fixed value tables that decide which items the bar's lookups can find.
 */
#include "foundation/models/ControlsItemModel.h"

namespace foundation {

json::Result<ControlsItemModel> ControlsItemModel::fromJSON(const nlohmann::json& object) {
  return json::fromJSON<ControlsItemModel>(object);
}

const json::Table<ControlsItemModel>& ControlsItemModel::jsonTable() {
  using M = ControlsItemModel;
  static const json::Table<ControlsItemModel> table{"ControlsItemModel", {
      json::transformed("css", "css", &M::css_, cssJSONTransformer()),
      json::transformed("href", "href", &M::href_, hrefJSONTransformer()),
      json::value("icon", "icon", &M::icon_),
      json::value("text", "text", &M::text_),
      json::transformed("index", "index", &M::index_, indexJSONTransformer()),
      json::transformed("type", "type", &M::type_, typeJSONTransformer()),
  }};
  return table;
}

std::map<std::string, std::string> ControlsItemModel::JSONKeyPathsByPropertyKey() {
  return json::keyPaths<ControlsItemModel>();
}

json::Transformer<std::shared_ptr<CSSModel>> ControlsItemModel::cssJSONTransformer() {
  return json::nestedModel<CSSModel>();
}

json::Transformer<std::shared_ptr<HerfModel>> ControlsItemModel::hrefJSONTransformer() {
  return json::nestedModel<HerfModel>();
}

json::Transformer<std::uint64_t> ControlsItemModel::indexJSONTransformer() {
  // Keys are texts, so an item sending "index": 2 as a number fails to map and, through the bar's
  // strict item list, fails its whole bar.
  return json::valueMapping<std::uint64_t>({{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}});
}

json::Transformer<std::uint64_t> ControlsItemModel::typeJSONTransformer() {
  // Keys are numbers, unlike index, so the two fields follow different conventions.
  return json::valueMapping<std::uint64_t>({{3, 3}, {4, 4}});
}

}  // namespace foundation
