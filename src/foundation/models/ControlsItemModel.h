#pragma once
// One item of a page's control bar: its slot, kind (button or title), text, icon, style
// and action.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "foundation/models/CSSModel.h"
#include "foundation/models/HerfModel.h"
#include "platform/json/Mapper.h"

namespace foundation {

class ControlsItemModel {
 public:
  // Fails when "index" is present and not one of the texts "0" to "4", or "type" is
  // present and not one of the numbers 3 and 4 (null counts as neither).
  static json::Result<ControlsItemModel> fromJSON(const nlohmann::json& object);
  static const json::Table<ControlsItemModel>& jsonTable();
  static std::map<std::string, std::string> JSONKeyPathsByPropertyKey();
  static json::Transformer<std::shared_ptr<CSSModel>> cssJSONTransformer();
  static json::Transformer<std::shared_ptr<HerfModel>> hrefJSONTransformer();
  // The texts "0" to "4" -> 0 to 4 (the number 2 is not in the table).
  static json::Transformer<std::uint64_t> indexJSONTransformer();
  // The numbers 3 and 4 -> 3 and 4 (the text "3" is not in the table).
  static json::Transformer<std::uint64_t> typeJSONTransformer();

  static constexpr std::uint64_t kTypeButton = 3;
  static constexpr std::uint64_t kTypeTitle = 4;

  // Empty when the style is missing or does not map.
  const std::shared_ptr<CSSModel>& css() const { return css_; }
  // Empty when the action is missing or does not map; a tap then does nothing.
  const std::shared_ptr<HerfModel>& href() const { return href_; }
  const json::Value& icon() const { return icon_; }
  const json::Value& text() const { return text_; }
  // Slot 0 and 1 left, 2 centre, 3 and 4 right; 0 when absent.
  std::uint64_t index() const { return index_; }
  // 3 button, 4 title, 0 when absent.
  std::uint64_t type() const { return type_; }

  void setCss(std::shared_ptr<CSSModel> v) { css_ = std::move(v); }
  void setHref(std::shared_ptr<HerfModel> v) { href_ = std::move(v); }
  void setIcon(json::Value v) { icon_ = std::move(v); }
  void setText(json::Value v) { text_ = std::move(v); }
  void setIndex(std::uint64_t v) { index_ = v; }
  void setType(std::uint64_t v) { type_ = v; }

 private:
  std::shared_ptr<CSSModel> css_;
  std::shared_ptr<HerfModel> href_;
  json::Value icon_;
  json::Value text_;
  std::uint64_t index_ = 0;
  std::uint64_t type_ = 0;
};

}  // namespace foundation
