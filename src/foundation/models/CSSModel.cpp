/*
 * Maps a style object: the two colours go through hexColor, the sizes through the number binding,
 * and the background image is kept as a raw value.
 */
#include "foundation/models/CSSModel.h"

#include "foundation/models/ColorHelpers.h"

namespace foundation {

namespace {

// Shared by both colour properties. A null leaves the colour empty and succeeds, and a text such
// as "#fa0" goes through colorWithHexString. Any other type fails the whole style, with its type
// name in the message.
json::Transformer<ui::Color> hexColor() {
  json::Transformer<ui::Color> t;
  t.forward = [](const nlohmann::json& in, std::optional<ui::Color>& out, json::Error& error) {
    if (in.is_null()) return true;
    if (!in.is_string()) {
      error.message = std::string("a colour must be a hex text, got ") + in.type_name();
      return false;
    }
    out = color_helpers::colorWithHexString(in.get<std::string>());
    return true;
  };
  // Writing back gives the colour's own hexString, not the text that was read.
  t.reverse = [](const ui::Color& colour) { return nlohmann::json(colour.hexString()); };
  return t;
}

}  // namespace

json::Result<CSSModel> CSSModel::fromJSON(const nlohmann::json& object) {
  return json::fromJSON<CSSModel>(object);
}

const json::Table<CSSModel>& CSSModel::jsonTable() {
  using M = CSSModel;
  static const json::Table<CSSModel> table{"CSSModel", {
      json::value("background", "background", &M::background_),
      json::transformed("backgroundColor", "background-color", &M::backgroundColor_,
                        backgroundColorJSONTransformer()),
      json::transformed("textColor", "textColor", &M::textColor_, textColorJSONTransformer()),
      json::number("width", "width", &M::width_),
      json::number("height", "height", &M::height_),
      json::number("padding", "padding", &M::padding_),
  }};
  return table;
}

std::map<std::string, std::string> CSSModel::JSONKeyPathsByPropertyKey() {
  return json::keyPaths<CSSModel>();
}

json::Transformer<ui::Color> CSSModel::backgroundColorJSONTransformer() { return hexColor(); }

json::Transformer<ui::Color> CSSModel::textColorJSONTransformer() { return hexColor(); }

}  // namespace foundation
