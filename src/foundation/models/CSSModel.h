#pragma once
// The style of a control bar or of one of its items: background image and colour, text
// colour and sizes.
#include <map>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/json/Mapper.h"
#include "platform/ui/Color.h"

namespace foundation {

class CSSModel {
 public:
  // Fails when a colour value is not a text or a size is null or not a number.
  static json::Result<CSSModel> fromJSON(const nlohmann::json& object);
  static const json::Table<CSSModel>& jsonTable();
  static std::map<std::string, std::string> JSONKeyPathsByPropertyKey();
  // Hex text -> colour (color_helpers::colorWithHexString); null gives no colour.
  static json::Transformer<ui::Color> backgroundColorJSONTransformer();
  static json::Transformer<ui::Color> textColorJSONTransformer();

  // URL of a background image, as sent.
  const json::Value& background() const { return background_; }
  // From "background-color" (hyphenated); a "backgroundColor" key is not read.
  const std::optional<ui::Color>& backgroundColor() const { return backgroundColor_; }
  const std::optional<ui::Color>& textColor() const { return textColor_; }
  // Width in points of a top bar's side button; 0 means the default.
  double width() const { return width_; }
  double height() const { return height_; }
  double padding() const { return padding_; }

  void setBackground(json::Value v) { background_ = std::move(v); }
  void setBackgroundColor(std::optional<ui::Color> v) { backgroundColor_ = v; }
  void setTextColor(std::optional<ui::Color> v) { textColor_ = v; }
  void setWidth(double v) { width_ = v; }
  void setHeight(double v) { height_ = v; }
  void setPadding(double v) { padding_ = v; }

 private:
  json::Value background_;
  std::optional<ui::Color> backgroundColor_;
  std::optional<ui::Color> textColor_;
  double width_ = 0;
  double height_ = 0;
  double padding_ = 0;
};

}  // namespace foundation
