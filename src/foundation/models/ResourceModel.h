/*
 * Declares the skin model. Each skin entry has one json::Value, a const getter that returns a
 * reference to it, and a setter that moves a new value in. The static trio fromJSON, jsonTable and
 * JSONKeyPathsByPropertyKey ties the class to the json mapper, and the table in the .cpp names the
 * JSON key of each private member. A reference returned by a getter lives only as long as the
 * model, and only until the matching setter replaces that value.
 */
#pragma once
// The portal's skin: 33 image URLs and hex colour texts, each under its own name.
#include <map>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/json/Mapper.h"

namespace foundation {

// Fields the mapper does not fill keep their default json::Value. member_form::urlText treats a
// value with no text, or with empty text, as absent, so such an entry ends in the bundled fallback
// image.
class ResourceModel {
 public:
  // Builds a model from a skin object; the json::Result carries either the model or the failure.
  static json::Result<ResourceModel> fromJSON(const nlohmann::json& object);
  // The field table defined in the .cpp; it is a function-local static, so the reference stays
  // valid for the whole program.
  static const json::Table<ResourceModel>& jsonTable();
  // Maps each table entry's property name to its JSON key, and builds a new map on every call.
  static std::map<std::string, std::string> JSONKeyPathsByPropertyKey();

  // Values are kept as the backend sent them; use text() for the URL or colour text.
  const json::Value& user_login_btn() const { return user_login_btn_; }
  // The highlighted-state image for user_login_btn. The login screen puts it on its button for
  // ControlStateHighlighted, with "ui1_user_login_btn_h" as the fallback.
  const json::Value& user_login_btn_h() const { return user_login_btn_h_; }
  const json::Value& reg_cell_bg_top() const { return reg_cell_bg_top_; }
  const json::Value& reg_cell_bg_middle() const { return reg_cell_bg_middle_; }
  const json::Value& reg_cell_bg_bottom() const { return reg_cell_bg_bottom_; }
  const json::Value& next_button() const { return next_button_; }
  const json::Value& segmented_left() const { return segmented_left_; }
  const json::Value& segmented_left_down() const { return segmented_left_down_; }
  const json::Value& segmented_right() const { return segmented_right_; }
  const json::Value& segmented_right_down() const { return segmented_right_down_; }
  const json::Value& ic_modify() const { return ic_modify_; }
  const json::Value& ic_clear() const { return ic_clear_; }
  const json::Value& ic_about() const { return ic_about_; }
  const json::Value& ic_feedback() const { return ic_feedback_; }
  const json::Value& ic_check_update() const { return ic_check_update_; }
  // Read from the key "ic_certified " (with a trailing blank), as the backend sends it.
  const json::Value& ic_certified() const { return ic_certified_; }
  const json::Value& right_arrow() const { return right_arrow_; }
  const json::Value& more_bt_normal() const { return more_bt_normal_; }
  const json::Value& more_bt_pressed() const { return more_bt_pressed_; }
  const json::Value& back_button() const { return back_button_; }
  // A hex colour text. The login screen turns it into its login button's title colour, and leaves
  // the colour unchanged when the value has no text.
  const json::Value& btn_text_color() const { return btn_text_color_; }
  // A hex colour text. When present, it becomes the tint of the login screen's "注册" bar item each
  // time that screen appears.
  const json::Value& top_text_color() const { return top_text_color_; }
  const json::Value& ic_product() const { return ic_product_; }
  const json::Value& ic_shop() const { return ic_shop_; }
  const json::Value& ic_news() const { return ic_news_; }
  // The only entry whose JSON key is camelCase; the getter, the setter and the key all keep that
  // spelling.
  const json::Value& searchLeft() const { return searchLeft_; }
  const json::Value& search_icon() const { return search_icon_; }
  const json::Value& daosanjiao() const { return daosanjiao_; }
  const json::Value& search_clear() const { return search_clear_; }
  const json::Value& search_bar() const { return search_bar_; }
  const json::Value& sanjiaoxing_up() const { return sanjiaoxing_up_; }
  const json::Value& bottom_bg() const { return bottom_bg_; }
  const json::Value& top_menu_btn() const { return top_menu_btn_; }

  // Each setter takes its value by copy and moves it into the field, so passing an rvalue costs no
  // extra copy.
  void setUser_login_btn(json::Value v) { user_login_btn_ = std::move(v); }
  void setUser_login_btn_h(json::Value v) { user_login_btn_h_ = std::move(v); }
  void setReg_cell_bg_top(json::Value v) { reg_cell_bg_top_ = std::move(v); }
  void setReg_cell_bg_middle(json::Value v) { reg_cell_bg_middle_ = std::move(v); }
  void setReg_cell_bg_bottom(json::Value v) { reg_cell_bg_bottom_ = std::move(v); }
  void setNext_button(json::Value v) { next_button_ = std::move(v); }
  void setSegmented_left(json::Value v) { segmented_left_ = std::move(v); }
  void setSegmented_left_down(json::Value v) { segmented_left_down_ = std::move(v); }
  void setSegmented_right(json::Value v) { segmented_right_ = std::move(v); }
  void setSegmented_right_down(json::Value v) { segmented_right_down_ = std::move(v); }
  void setIc_modify(json::Value v) { ic_modify_ = std::move(v); }
  void setIc_clear(json::Value v) { ic_clear_ = std::move(v); }
  void setIc_about(json::Value v) { ic_about_ = std::move(v); }
  void setIc_feedback(json::Value v) { ic_feedback_ = std::move(v); }
  void setIc_check_update(json::Value v) { ic_check_update_ = std::move(v); }
  void setIc_certified(json::Value v) { ic_certified_ = std::move(v); }
  void setRight_arrow(json::Value v) { right_arrow_ = std::move(v); }
  void setMore_bt_normal(json::Value v) { more_bt_normal_ = std::move(v); }
  void setMore_bt_pressed(json::Value v) { more_bt_pressed_ = std::move(v); }
  void setBack_button(json::Value v) { back_button_ = std::move(v); }
  void setBtn_text_color(json::Value v) { btn_text_color_ = std::move(v); }
  void setTop_text_color(json::Value v) { top_text_color_ = std::move(v); }
  void setIc_product(json::Value v) { ic_product_ = std::move(v); }
  void setIc_shop(json::Value v) { ic_shop_ = std::move(v); }
  void setIc_news(json::Value v) { ic_news_ = std::move(v); }
  void setSearchLeft(json::Value v) { searchLeft_ = std::move(v); }
  void setSearch_icon(json::Value v) { search_icon_ = std::move(v); }
  void setDaosanjiao(json::Value v) { daosanjiao_ = std::move(v); }
  void setSearch_clear(json::Value v) { search_clear_ = std::move(v); }
  void setSearch_bar(json::Value v) { search_bar_ = std::move(v); }
  void setSanjiaoxing_up(json::Value v) { sanjiaoxing_up_ = std::move(v); }
  void setBottom_bg(json::Value v) { bottom_bg_ = std::move(v); }
  void setTop_menu_btn(json::Value v) { top_menu_btn_ = std::move(v); }

 private:
  // The table reaches each field through a member pointer, so the order of these declarations does
  // not affect mapping.
  json::Value user_login_btn_;
  json::Value user_login_btn_h_;
  json::Value reg_cell_bg_top_;
  json::Value reg_cell_bg_middle_;
  json::Value reg_cell_bg_bottom_;
  json::Value next_button_;
  json::Value segmented_left_;
  json::Value segmented_left_down_;
  json::Value segmented_right_;
  json::Value segmented_right_down_;
  json::Value ic_modify_;
  json::Value ic_clear_;
  json::Value ic_about_;
  json::Value ic_feedback_;
  json::Value ic_check_update_;
  json::Value ic_certified_;
  json::Value right_arrow_;
  json::Value more_bt_normal_;
  json::Value more_bt_pressed_;
  json::Value back_button_;
  json::Value btn_text_color_;
  json::Value top_text_color_;
  json::Value ic_product_;
  json::Value ic_shop_;
  json::Value ic_news_;
  json::Value searchLeft_;
  json::Value search_icon_;
  json::Value daosanjiao_;
  json::Value search_clear_;
  json::Value search_bar_;
  json::Value sanjiaoxing_up_;
  json::Value bottom_bg_;
  json::Value top_menu_btn_;
};

}  // namespace foundation
