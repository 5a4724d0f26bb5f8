// The portal description and its modules and skin, mapped from the backend's JSON.
#include <gtest/gtest.h>

#include "foundation/models/AppInfoModel.h"

namespace {

using Json = nlohmann::json;
using foundation::AppInfoModel;
using foundation::ResourceModel;

// Skin keys by property name; the certified icon's JSON key differs, so skin() swaps it in, and
// skinValue's table must list the same names.
const char* const kSkinKeys[] = {
    "user_login_btn", "user_login_btn_h", "reg_cell_bg_top", "reg_cell_bg_middle",
    "reg_cell_bg_bottom", "next_button", "segmented_left", "segmented_left_down",
    "segmented_right", "segmented_right_down", "ic_modify", "ic_clear", "ic_about",
    "ic_feedback", "ic_check_update", "ic_certified", "right_arrow", "more_bt_normal",
    "more_bt_pressed", "back_button", "btn_text_color", "top_text_color", "ic_product",
    "ic_shop", "ic_news", "searchLeft", "search_icon", "daosanjiao", "search_clear",
    "search_bar", "sanjiaoxing_up", "bottom_bg", "top_menu_btn"};

// The skin value a getter returns, by JSON name (the getters are the property names).
const json::Value& skinValue(const ResourceModel& r, const std::string& name) {
  // Built once; each entry points to a const getter returning a reference. at() throws
  // std::out_of_range for a name missing here, so this table and kSkinKeys must agree.
  static const std::map<std::string, const json::Value& (ResourceModel::*)() const> getters = {
      {"user_login_btn", &ResourceModel::user_login_btn},
      {"user_login_btn_h", &ResourceModel::user_login_btn_h},
      {"reg_cell_bg_top", &ResourceModel::reg_cell_bg_top},
      {"reg_cell_bg_middle", &ResourceModel::reg_cell_bg_middle},
      {"reg_cell_bg_bottom", &ResourceModel::reg_cell_bg_bottom},
      {"next_button", &ResourceModel::next_button},
      {"segmented_left", &ResourceModel::segmented_left},
      {"segmented_left_down", &ResourceModel::segmented_left_down},
      {"segmented_right", &ResourceModel::segmented_right},
      {"segmented_right_down", &ResourceModel::segmented_right_down},
      {"ic_modify", &ResourceModel::ic_modify},
      {"ic_clear", &ResourceModel::ic_clear},
      {"ic_about", &ResourceModel::ic_about},
      {"ic_feedback", &ResourceModel::ic_feedback},
      {"ic_check_update", &ResourceModel::ic_check_update},
      {"ic_certified", &ResourceModel::ic_certified},
      {"right_arrow", &ResourceModel::right_arrow},
      {"more_bt_normal", &ResourceModel::more_bt_normal},
      {"more_bt_pressed", &ResourceModel::more_bt_pressed},
      {"back_button", &ResourceModel::back_button},
      {"btn_text_color", &ResourceModel::btn_text_color},
      {"top_text_color", &ResourceModel::top_text_color},
      {"ic_product", &ResourceModel::ic_product},
      {"ic_shop", &ResourceModel::ic_shop},
      {"ic_news", &ResourceModel::ic_news},
      {"searchLeft", &ResourceModel::searchLeft},
      {"search_icon", &ResourceModel::search_icon},
      {"daosanjiao", &ResourceModel::daosanjiao},
      {"search_clear", &ResourceModel::search_clear},
      {"search_bar", &ResourceModel::search_bar},
      {"sanjiaoxing_up", &ResourceModel::sanjiaoxing_up},
      {"bottom_bg", &ResourceModel::bottom_bg},
      {"top_menu_btn", &ResourceModel::top_menu_btn},
  };
  // Calls the chosen getter on r through the member pointer.
  return (r.*getters.at(name))();
}

// A skin object with every key holding "v-<key>", the certified icon under `certifiedKey`.
Json skin(const std::string& certifiedKey) {
  Json res = Json::object();
  for (const char* key : kSkinKeys) {
    std::string k = key;
    // Only the key changes: the value stays v-ic_certified, so tests check every property against
    // v- plus its property name.
    res[k == "ic_certified" ? certifiedKey : k] = "v-" + k;
  }
  return res;
}

// Mixes JSON types on purpose: numbers, numeric texts, a module list holding a string and a null
// besides objects, a module with an extra id, and an unknown top-level key, so the mapper's
// lenient reading is exercised.
Json description() {
  return Json::parse(R"({
    "id": "42", "version": "2.1", "icon": "http://h/app.png", "status": "1", "name": "Portal",
    "guidepic": ["http://h/g1.png", "http://h/g2.png"], "startpic": "http://h/start.png",
    "modules": [
      {"css": "c1", "href": "http://h/index.php?m=a", "icon": "http://h/i1.png", "text": "Home",
       "type": "index", "id": 9},
      "x",
      {"href": "tel:123", "text": "Call", "type": null},
      null
    ],
    "upgradeurl": "http://h/dl", "text": "New things", "menubg": "http://h/menubg.png",
    "headbg": "http://h/headbg.png", "template": 7, "menueffect": "2", "ismenubg": 0,
    "menu_default_color": "#999", "menu_select_color": "#ff0000", "menu_select_bg": "http://h/sel.png",
    "thirdpartylogin": 1, "wxthirdpartylogin": "0", "qqappid": "qq-id", "qqappkey": "qq-key",
    "wxpayapikey": "api", "wxpayappid": "wxid", "wxpaymerid": "mer", "wapaccount": "acc",
    "cooperatorid": "coop", "publickey": "pub", "privatekey": "priv", "unknown": [1]
  })");
}

TEST(AppInfoModel, MapsAWholeDescription) {
  Json in = description();
  // The key with a trailing blank is the one the skin mapping reads.
  in["res"] = skin("ic_certified ");
  auto r = AppInfoModel::fromJSON(in);
  ASSERT_TRUE(r) << r.error().message;
  const AppInfoModel& m = *r;
  EXPECT_EQ(m.idString().text(), "42");
  EXPECT_EQ(m.appVersion().text(), "2.1");
  EXPECT_EQ(m.status().text(), "1");
  EXPECT_EQ(m.appName().text(), "Portal");
  EXPECT_EQ(m.guidepic().raw(), Json::parse(R"(["http://h/g1.png", "http://h/g2.png"])"));
  EXPECT_EQ(m.startpic().text(), "http://h/start.png");
  // The top-level "icon" and "text" are the application's; a module's are its own.
  EXPECT_EQ(m.iconImage().text(), "http://h/app.png");
  EXPECT_EQ(m.updateContent().text(), "New things");
  EXPECT_EQ(m.appDownloadURL().text(), "http://h/dl");
  EXPECT_EQ(m.menuBg().text(), "http://h/menubg.png");
  EXPECT_EQ(m.headBg().text(), "http://h/headbg.png");
  // template arrives as the number 7; menueffect arrives as the text 2 and its transformer turns
  // it into the number 2, while ismenubg stays the number 0 as sent.
  EXPECT_EQ(m.templateUI().integerValue(), 7);
  EXPECT_EQ(m.menuType(), 2u);
  EXPECT_TRUE(m.ismenubg().isNumber());
  EXPECT_EQ(m.ismenubg().integerValue(), 0);
  EXPECT_EQ(m.menu_default_color().text(), "#999");
  EXPECT_EQ(m.menu_select_color().text(), "#ff0000");
  EXPECT_EQ(m.menu_select_bg().text(), "http://h/sel.png");
  // The login switches work as numbers or numeric texts.
  EXPECT_EQ(m.thirdpartylogin().integerValue(), 1);
  EXPECT_EQ(m.wxthirdpartylogin().integerValue(), 0);
  // Read under their own names although the key table leaves them out.
  EXPECT_EQ(m.qqappid().text(), "qq-id");
  EXPECT_EQ(m.qqappkey().text(), "qq-key");
  EXPECT_EQ(m.wxpayapikey().text(), "api");
  EXPECT_EQ(m.wxpayappid().text(), "wxid");
  EXPECT_EQ(m.wxpaymerid().text(), "mer");
  EXPECT_EQ(m.wapaccount().text(), "acc");
  EXPECT_EQ(m.cooperatorid().text(), "coop");
  EXPECT_EQ(m.publickey().text(), "pub");
  EXPECT_EQ(m.privatekey().text(), "priv");

  // Non-objects (the string and the null) are left out; the others keep their order.
  ASSERT_TRUE(m.modulesAry());
  const auto& modules = *m.modulesAry();
  ASSERT_EQ(modules.size(), 2u);
  // The first module's id is not among the five mapped module keys and is dropped.
  EXPECT_EQ(modules[0]->css().text(), "c1");
  EXPECT_EQ(modules[0]->href().text(), "http://h/index.php?m=a");
  EXPECT_EQ(modules[0]->icon().text(), "http://h/i1.png");
  EXPECT_EQ(modules[0]->text().text(), "Home");
  EXPECT_EQ(modules[0]->type().text(), "index");
  EXPECT_EQ(modules[1]->href().text(), "tel:123");
  EXPECT_TRUE(modules[1]->type().isNil());
  // "type": null is the null value; no "type" at all is not, and a text is not either.
  EXPECT_TRUE(modules[1]->typeIsNull());
  EXPECT_FALSE(modules[0]->typeIsNull());
  EXPECT_FALSE(foundation::ModulesInfoModel().typeIsNull());
  // Writing back keeps the distinction: a type that arrived as null is written as null, an absent
  // type is left out of the output.
  EXPECT_EQ(json::toJSON(*modules[1])["type"], nullptr) << "written back as it came";
  EXPECT_FALSE(json::toJSON(foundation::ModulesInfoModel()).contains("type"));
  EXPECT_TRUE(modules[1]->css().isNil());

  ASSERT_TRUE(m.resModel());
  // Every skin key maps to its own property, the certified icon included.
  for (const char* key : kSkinKeys) {
    EXPECT_EQ(skinValue(*m.resModel(), key).text(), std::string("v-") + key) << key;
  }
}

// Keys match exactly, so without the trailing blank the certified icon stays nil while every other
// skin property still maps.
TEST(AppInfoModel, CertifiedIconNeedsTheTrailingBlank) {
  Json in = description();
  in["res"] = skin("ic_certified");
  auto r = AppInfoModel::fromJSON(in);
  ASSERT_TRUE(r) << r.error().message;
  ASSERT_TRUE(r->resModel());
  for (const char* key : kSkinKeys) {
    const auto& v = skinValue(*r->resModel(), key);
    if (std::string(key) == "ic_certified") {
      EXPECT_TRUE(v.isNil());
    } else {
      EXPECT_EQ(v.text(), std::string("v-") + key) << key;
    }
  }
}

// menueffect is strict: absent gives menuType 0 and the texts 1 and 2 give those numbers, while
// numbers, null, other texts or the empty text fail the whole model with a message naming the key.
TEST(AppInfoModel, MenuEffectMustBeTheTextOneOrTwo) {
  struct Case {
    Json value;  // discarded: key absent
    bool maps;
    std::uint64_t menuType;
  };
  const Case cases[] = {
      {Json("2"), true, 2},      {Json("1"), true, 1}, {Json(Json::value_t::discarded), true, 0},
      {Json(2), false, 0},       {Json(1), false, 0},  {Json(), false, 0},
      {Json("3"), false, 0},     {Json(""), false, 0},
  };
  for (const auto& c : cases) {
    Json in = description();
    // A discarded value stands for the key being removed rather than set.
    if (c.value.is_discarded()) {
      in.erase("menueffect");
    } else {
      in["menueffect"] = c.value;
    }
    auto r = AppInfoModel::fromJSON(in);
    ASSERT_EQ(static_cast<bool>(r), c.maps) << c.value.dump();
    if (r) {
      EXPECT_EQ(r->menuType(), c.menuType);
    } else {
      // On failure the result's value is empty as well as the error being set.
      EXPECT_FALSE(r.value());
      EXPECT_NE(r.error().message.find("menueffect"), std::string::npos) << r.error().message;
    }
  }
}

// Absent, null or wrongly typed res or modules leave only that property empty; the model still
// maps and the other part is unaffected. A modules object is not wrapped into a one-element list.
TEST(AppInfoModel, MissingOrBrokenPartsLeaveTheirPropertiesEmpty) {
  struct Case {
    const char* key;
    Json value;  // discarded: key absent
  };
  const Case cases[] = {
      {"res", Json(Json::value_t::discarded)}, {"res", Json()}, {"res", Json("x")},
      {"res", Json::array({1})},               {"modules", Json(Json::value_t::discarded)},
      {"modules", Json()},                     {"modules", Json::object({{"text", "a"}})},
  };
  for (const auto& c : cases) {
    Json in = description();
    // A valid skin is set first, so when the case's key is res it replaces or removes that skin.
    in["res"] = skin("ic_certified ");
    if (c.value.is_discarded()) {
      in.erase(c.key);
    } else {
      in[c.key] = c.value;
    }
    auto r = AppInfoModel::fromJSON(in);
    ASSERT_TRUE(r) << c.key << " " << c.value.dump() << ": " << r.error().message;
    if (std::string(c.key) == "res") {
      EXPECT_FALSE(r->resModel()) << c.value.dump();
      EXPECT_TRUE(r->modulesAry());
    } else {
      EXPECT_FALSE(r->modulesAry()) << c.value.dump();
      EXPECT_TRUE(r->resModel());
    }
  }
}

// Outside menueffect, values keep their sent type: a numeric name gives no text, integerValue
// reads the text 3 as 3, and a module's numeric text stays a number.
TEST(AppInfoModel, WrongTypesElsewhereAreKeptAsSent) {
  Json in = description();
  in["name"] = 12;
  in["template"] = "3";
  in["modules"] = Json::parse(R"([{"text": 5}])");
  auto r = AppInfoModel::fromJSON(in);
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_TRUE(r->appName().isNumber());
  EXPECT_FALSE(r->appName().text());
  EXPECT_EQ(r->templateUI().integerValue(), 3);
  EXPECT_TRUE((*r->modulesAry())[0]->text().isNumber());
}

TEST(AppInfoModel, InputThatIsNotAnObjectFails) {
  // Json("{}") is a JSON string, not a parsed object, so it fails like null, an empty array and a
  // number.
  for (const Json& in : std::vector<Json>{Json(), Json::array(), Json("{}"), Json(1)}) {
    auto r = AppInfoModel::fromJSON(in);
    EXPECT_FALSE(r) << in.dump();
    EXPECT_NE(r.error().message.find("AppInfoModel"), std::string::npos);
  }
}

TEST(AppInfoModel, KeyTablesAndTransformers) {
  auto keys = AppInfoModel::JSONKeyPathsByPropertyKey();
  // The table has 28 entries and leaves out the qq keys, although fromJSON still reads them under
  // their own names.
  EXPECT_EQ(keys.size(), 28u);
  EXPECT_EQ(keys.count("qqappid"), 0u);
  EXPECT_EQ(keys.count("qqappkey"), 0u);
  EXPECT_EQ(keys.at("templateUI"), "template");
  EXPECT_EQ(keys.at("menuType"), "menueffect");
  // The certified icon's JSON key carries a trailing blank.
  EXPECT_EQ(ResourceModel::JSONKeyPathsByPropertyKey().at("ic_certified"), "ic_certified ");
  auto modKeys = foundation::ModulesInfoModel::JSONKeyPathsByPropertyKey();
  EXPECT_EQ(modKeys.size(), 5u);
  EXPECT_EQ(modKeys.at("type"), "type");

  // The unused "more type" mapping is the same table as the menu type's.
  for (auto transformer : {AppInfoModel::menuTypeJSONTransformer(),
                           AppInfoModel::moreTypeJSONTransformer()}) {
    std::optional<std::uint64_t> out;
    json::Error error;
    ASSERT_TRUE(transformer.forward(Json("1"), out, error));
    EXPECT_EQ(out, 1u);
    // Cleared so the next call's result can't be the 1 left over from the text case.
    out.reset();
    ASSERT_TRUE(transformer.forward(Json(1), out, error));
    // A number passes forward without error but yields no value; reverse writes a number back as
    // its decimal text.
    EXPECT_FALSE(out);
    EXPECT_EQ(transformer.reverse(2), Json("2"));
  }
}

}  // namespace
