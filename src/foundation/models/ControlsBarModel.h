#pragma once
// One native control bar of a portal page (top or bottom), as the backend describes it,
// with the operations by which a top bar picks its title, centre item and side items.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/models/CSSModel.h"
#include "foundation/models/ControlsItemModel.h"
#include "platform/json/Mapper.h"
#include "platform/ui/Color.h"

namespace foundation {

class ControlsBarModel {
 public:
  using Items = json::ModelList<ControlsItemModel>;

  // What the centre of a top bar shows: a button item (type 3), a title text (type 4), or
  // nothing.
  struct CentreItem {
    std::shared_ptr<ControlsItemModel> button;
    json::Value title;
    bool empty() const { return !button && title.isNil(); }
  };

  static constexpr std::uint64_t kPositionTop = 1;
  static constexpr std::uint64_t kPositionBottom = 2;

  // Fails when an item fails to map, "node" is present but not an array (null and an
  // empty object give an empty list), or "position" or "type" is null or not a number.
  static json::Result<ControlsBarModel> fromJSON(const nlohmann::json& object);
  // The bars of a page-bar answer's "node" value, in order. Elements that are not objects
  // or do not map are left out; a value that is not an array gives no bars.
  static std::vector<std::shared_ptr<ControlsBarModel>> barsFromNode(const nlohmann::json& node);

  static const json::Table<ControlsBarModel>& jsonTable();
  static std::map<std::string, std::string> JSONKeyPathsByPropertyKey();
  static json::Transformer<std::shared_ptr<CSSModel>> cssJSONTransformer();
  // Every element of "node" as an item; one that does not map fails the whole bar.
  static json::Transformer<Items> itemsJSONTransformer();

  // Empty when the style is missing or does not map.
  const std::shared_ptr<CSSModel>& css() const { return css_; }
  const json::Value& effect() const { return effect_; }
  const json::Value& layout() const { return layout_; }
  // 1 top bar, 2 bottom bar; any other value (0 when absent) is not installed.
  std::uint64_t position() const { return position_; }
  std::uint64_t type() const { return type_; }
  // From "node": empty when absent, an empty list for null.
  const std::optional<Items>& items() const { return items_; }

  void setCss(std::shared_ptr<CSSModel> v) { css_ = std::move(v); }
  void setEffect(json::Value v) { effect_ = std::move(v); }
  void setLayout(json::Value v) { layout_ = std::move(v); }
  void setPosition(std::uint64_t v) { position_ = v; }
  void setType(std::uint64_t v) { type_ = v; }
  void setItems(std::optional<Items> v) { items_ = std::move(v); }

  // The text of the first item with index 2 and type 4; nil when there is none.
  json::Value topTitle() const;
  // The text colour of that same first item's style; empty when there is none.
  std::optional<ui::Color> topTitleColor() const;
  // Decided by the last item with index 2 and type 3 or 4: the item itself for type 3,
  // its text for type 4.
  CentreItem cententItem() const;
  // Buttons (type 3) with index 1 or 0, index 1 first; equal indexes keep list order.
  Items leftItem() const;
  // Buttons (type 3) with index 4 or 3, index 4 first; equal indexes keep list order.
  Items rightItem() const;

 private:
  std::shared_ptr<ControlsItemModel> firstTitleItem() const;
  Items buttonsWithIndexes(std::uint64_t high, std::uint64_t low) const;

  std::shared_ptr<CSSModel> css_;
  json::Value effect_;
  json::Value layout_;
  std::uint64_t position_ = 0;
  std::uint64_t type_ = 0;
  std::optional<Items> items_;
};

}  // namespace foundation
