/*
 * Maps the portal skin's JSON object onto the 33 json::Value fields of ResourceModel through one
 * static table. fromJSON and JSONKeyPathsByPropertyKey both hand that work to the json mapper
 * templates for this type. No field-specific checks or conversions happen here.
 */
#include "foundation/models/ResourceModel.h"

namespace foundation {

// Any failure from the generic reader comes back inside the json::Result rather than as an
// exception thrown from here.
json::Result<ResourceModel> ResourceModel::fromJSON(const nlohmann::json& object) {
  return json::fromJSON<ResourceModel>(object);
}

const json::Table<ResourceModel>& ResourceModel::jsonTable() {
  // Built once, on the first call, as a function-local static; C++11 makes that initialisation
  // thread-safe. Every entry except ic_certified gives only the property name. ic_certified also
  // passes its own JSON key, "ic_certified ", with a trailing blank. Keep the entries and the
  // private members in step when adding a skin value.
  static const json::Table<ResourceModel> table{"ResourceModel", {
      json::value("user_login_btn", &ResourceModel::user_login_btn_),
      json::value("user_login_btn_h", &ResourceModel::user_login_btn_h_),
      json::value("reg_cell_bg_top", &ResourceModel::reg_cell_bg_top_),
      json::value("reg_cell_bg_middle", &ResourceModel::reg_cell_bg_middle_),
      json::value("reg_cell_bg_bottom", &ResourceModel::reg_cell_bg_bottom_),
      json::value("next_button", &ResourceModel::next_button_),
      json::value("segmented_left", &ResourceModel::segmented_left_),
      json::value("segmented_left_down", &ResourceModel::segmented_left_down_),
      json::value("segmented_right", &ResourceModel::segmented_right_),
      json::value("segmented_right_down", &ResourceModel::segmented_right_down_),
      json::value("ic_modify", &ResourceModel::ic_modify_),
      json::value("ic_clear", &ResourceModel::ic_clear_),
      json::value("ic_about", &ResourceModel::ic_about_),
      json::value("ic_feedback", &ResourceModel::ic_feedback_),
      json::value("ic_check_update", &ResourceModel::ic_check_update_),
      json::value("ic_certified", "ic_certified ", &ResourceModel::ic_certified_),
      json::value("right_arrow", &ResourceModel::right_arrow_),
      json::value("more_bt_normal", &ResourceModel::more_bt_normal_),
      json::value("more_bt_pressed", &ResourceModel::more_bt_pressed_),
      json::value("back_button", &ResourceModel::back_button_),
      json::value("btn_text_color", &ResourceModel::btn_text_color_),
      json::value("top_text_color", &ResourceModel::top_text_color_),
      json::value("ic_product", &ResourceModel::ic_product_),
      json::value("ic_shop", &ResourceModel::ic_shop_),
      json::value("ic_news", &ResourceModel::ic_news_),
      json::value("searchLeft", &ResourceModel::searchLeft_),
      json::value("search_icon", &ResourceModel::search_icon_),
      json::value("daosanjiao", &ResourceModel::daosanjiao_),
      json::value("search_clear", &ResourceModel::search_clear_),
      json::value("search_bar", &ResourceModel::search_bar_),
      json::value("sanjiaoxing_up", &ResourceModel::sanjiaoxing_up_),
      json::value("bottom_bg", &ResourceModel::bottom_bg_),
      json::value("top_menu_btn", &ResourceModel::top_menu_btn_),
  }};
  // A reference to the static table, valid for the rest of the program.
  return table;
}

// Returns a fresh property-to-key map on each call, built by json::keyPaths for this type.
std::map<std::string, std::string> ResourceModel::JSONKeyPathsByPropertyKey() {
  return json::keyPaths<ResourceModel>();
}

}  // namespace foundation
