/*
 * Checks how the shell reads the template number from the application's description, and how
 * TemplateUI uses that number to choose between a numbered image and the plain one. The ShellTest
 * helpers useTemplate, describe and dropDescription change the description before each lookup.
 * TemplateModel::templateStype and TemplateUI::imageNamed read it again on every call, so a test
 * can switch templates between calls.
 */
#include <gtest/gtest.h>

#include "shell/conveniences/ShellTestFixture.h"
#include "shell/templates/TemplateModel.h"
#include "shell/templates/TemplateUI.h"

namespace {

using shell::TemplateModel;
using shell::TemplateUI;

class TemplateUITest : public shelltest::ShellTest {};

TEST_F(TemplateUITest, TemplateNumberFromTheDescription) {
  struct Case {
    nlohmann::json templateUI;  // null: no such field
    long long number;
  };
  // Strings are read as numbers, a leading space included (" 6" gives 6). 3.9 is cut down to 3,
  // and text that is no number, or a missing field, gives 0.
  for (const Case& c : {Case{1, 1}, Case{7, 7}, Case{"4", 4}, Case{" 6", 6}, Case{"x", 0}, Case{nullptr, 0},
                        Case{3.9, 3}}) {
    SCOPED_TRACE(c.templateUI.dump());
    if (c.templateUI.is_null())
      describe(nlohmann::json::object());
    else
      useTemplate(c.templateUI);
    EXPECT_EQ(TemplateModel::templateStype(), c.number);
  }
  // Without any description, and then with no delegate at all, the number falls back to 0 instead
  // of failing.
  dropDescription();
  EXPECT_EQ(TemplateModel::templateStype(), 0);
  ui::Application::shared().reset();  // no delegate at all
  EXPECT_EQ(TemplateModel::templateStype(), 0);
}

TEST_F(TemplateUITest, TemplateImageFirstThenThePlainName) {
  struct Case {
    nlohmann::json templateUI;  // null: no description
    const char* name;
    const char* found;          // nullptr: no image
  };
  // The prefix is "ui", the number and an underscore, and it is used only when that image exists.
  // Otherwise the plain name is tried, and when neither exists the result is null: user_login_btn
  // under 2 exists only as ui1_user_login_btn.
  const std::vector<Case> cases = {
      {2, "login_bg", "ui2_login_bg"},
      {3, "login_bg", "login_bg"},
      {nullptr, "login_bg", "login_bg"},
      {4, "ic_all", "ui4_ic_all"},
      {"4", "ic_all", "ui4_ic_all"},
      {5, "ic_all", "ic_all"},
      {1, "nav_bg", "ui1_nav_bg"},
      {7, "nav_bg", "ui7_nav_bg"},
      {0, "nav_bg", "nav_bg"},
      {1, "user_login_btn", "ui1_user_login_btn"},
      {2, "user_login_btn", nullptr},
      {2, "no_such_image", nullptr},
      {2, "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.templateUI.dump() + " " + c.name);
    if (c.templateUI.is_null())
      dropDescription();
    else
      useTemplate(c.templateUI);
    auto image = TemplateUI::imageNamed(c.name);
    if (c.found) {
      ASSERT_TRUE(image);
      EXPECT_EQ(image->name(), c.found);
    } else {
      EXPECT_EQ(image, nullptr);
    }
  }
}

TEST_F(TemplateUITest, PrefixFollowsTheDescriptionOnEveryCall) {
  dropDescription();
  EXPECT_EQ(TemplateUI::imageNamed("nav_bg")->name(), "nav_bg");
  useTemplate(2);
  EXPECT_EQ(TemplateUI::imageNamed("nav_bg")->name(), "ui2_nav_bg");
  useTemplate(1);
  EXPECT_EQ(TemplateUI::imageNamed("nav_bg")->name(), "ui1_nav_bg");
}

}  // namespace
