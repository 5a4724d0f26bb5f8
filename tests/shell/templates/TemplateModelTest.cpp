/*
 * Tests how TemplateModel picks the tab bar look, the more page and its tab item, colour answers
 * and form styling from the described template number and the ismenubg flag. The fixture serves
 * two PNGs of different widths from a local HTTP server. describeTabs builds a description that
 * names both images and two colours, so a test can tell from the indicator's pixel width which
 * image a template chose. Each case describes a template, asks TemplateModel for a controller, and
 * drains pending work so late image downloads land before the result is read. Factories and the
 * system version are set per test through TemplateModel's static registration calls.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include "foundation/Config.h"
#include "foundation/models/ColorHelpers.h"
#include "platform/base/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewController.h"
#include "shell/base/BaseNavigationController.h"
#include "shell/base/BaseTabBarController.h"
#include "shell/conveniences/ShellTestFixture.h"
#include "shell/templates/MoreListTabBar.h"
#include "shell/templates/TemplateModel.h"
#include "support/TestHttpServer.h"

namespace {

using shell::TemplateModel;
using Controllers = TemplateModel::Controllers;

// Parses expected colours with the app's own hex helper, so they compare equal to what
// TemplateModel produced.
ui::Color hex(const std::string& text) { return foundation::color_helpers::colorWithHexString(text); }

class TemplateModelTest : public shelltest::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Both images come from test resources. Their bytes are kept so the test can compare pixel
    // widths later.
    bottom = shelltest::resourceBytes("click.png");
    select = shelltest::resourceBytes("userHead.png");
    server.reply("GET", "/bottom.png", 200, "image/png", bottom);
    server.reply("GET", "/select.png", 200, "image/png", select);
  }

  // A description of template `t` with the colour flag (null: absent).
  void describeTabs(const nlohmann::json& t, const nlohmann::json& ismenubg) {
    // menu_select_bg names select.png and res.bottom_bg names bottom.png, so the indicator's width
    // shows which source a template used.
    nlohmann::json d = {{"template", t},
                        {"menu_select_color", "#00ff00"},
                        {"menu_default_color", "#0000ff"},
                        {"menu_select_bg", server.url("/select.png")},
                        {"res", {{"bottom_bg", server.url("/bottom.png")}}}};
    // A null argument leaves ismenubg out of the description, which is a case of its own, distinct
    // from any value.
    if (!ismenubg.is_null()) d["ismenubg"] = ismenubg;
    describe(d);
  }

  testsupport::TestHttpServer server;
  std::string bottom, select;
};

// Which served image, if any, is expected to become the tab bar's selection indicator.
enum class Indicator { None, Bottom, Select, Cover };

// Expected tab bar look for one template and flag pair.
struct TabLook {
  std::optional<ui::Color> tint;  // selected-image tint and tint alike
  Indicator indicator;
  bool ownTitleColour;            // menu_default_color on the controller's own item
};

TEST_F(TemplateModelTest, TabBarLookByTemplateAndColourFlag) {
  // described is the description's #00ff00 tint, select.png as indicator and #0000ff on the
  // controller's own item; nothing is no tint, no indicator and no title colour.
  const auto described = TabLook{hex("#00ff00"), Indicator::Select, true};
  const auto nothing = TabLook{std::nullopt, Indicator::None, false};
  struct Case {
    nlohmann::json t;
    nlohmann::json ismenubg;
    TabLook look;
  };
  // Template 0 and the unknown numbers 7, 8 and -3 always take the described look; 1, 2 and 3 take
  // nothing. For 4, 5 and 6, ismenubg equal to the number 0 gives the built-in tint (none for 4)
  // with bottom.png, and any other value or absence gives the described look. For example, 0.0
  // still counts as 0 and the text "6" is read as template 6.
  const std::vector<Case> cases = {
      {0, 0, described},          {0, 1, described},          {0, nullptr, described},
      {1, 0, nothing},            {1, 1, nothing},            {1, nullptr, nothing},
      {2, 0, nothing},            {2, 1, nothing},            {3, 0, nothing},
      {3, nullptr, nothing},      {4, 0, {std::nullopt, Indicator::Bottom, false}},
      {4, 1, described},          {4, nullptr, described},    {5, 0, {hex("#8a2121"), Indicator::Bottom, false}},
      {5, 2, described},          {5, nullptr, described},    {6, 0, {hex("#ff9a00"), Indicator::Bottom, false}},
      {6, 1, described},          {"6", 0, {hex("#ff9a00"), Indicator::Bottom, false}},
      {6, 0.0, {hex("#ff9a00"), Indicator::Bottom, false}},
      // Only the number 0 is 0: texts, fractions and booleans are not.
      {6, "0", described},        {5, "abc", described},      {5, 0.5, described},
      {5, false, described},      {4, "", described},
      {7, 0, described},          {7, 1, described},          {8, 0, described},
      {-3, 1, described},
  };
  // The widths must differ, or the Bottom and Select checks could not tell the two images apart.
  const auto bottomWidth = ui::Image::fromData(bottom)->pixelWidth();
  const auto selectWidth = ui::Image::fromData(select)->pixelWidth();
  ASSERT_NE(bottomWidth, selectWidth);

  for (const auto& c : cases) {
    SCOPED_TRACE("template " + c.t.dump() + " ismenubg " + c.ismenubg.dump());
    describeTabs(c.t, c.ismenubg);
    // A new controller for each case, so no look carries over from the previous case.
    auto tabs = TemplateModel::tabBarControlerTemplate();
    ASSERT_TRUE(tabs);
    // No factory is registered in this test, so every template, 2 and 3 included, is expected to
    // give the base tab bar controller.
    EXPECT_TRUE(std::dynamic_pointer_cast<shell::BaseTabBarController>(tabs));
    // Lets the indicator download finish before the bar is read.
    drain();
    const auto& bar = tabs->tabBar();
    EXPECT_EQ(bar->selectedImageTintColor(), c.look.tint);
    EXPECT_EQ(bar->tintColor(), c.look.tint);
    const auto& indicator = bar->selectionIndicatorImage();
    switch (c.look.indicator) {
      case Indicator::None: EXPECT_EQ(indicator, nullptr); break;
      case Indicator::Bottom: ASSERT_TRUE(indicator); EXPECT_EQ(indicator->pixelWidth(), bottomWidth); break;
      case Indicator::Select: ASSERT_TRUE(indicator); EXPECT_EQ(indicator->pixelWidth(), selectWidth); break;
      case Indicator::Cover: break;
    }
    // Only the described look puts a title colour on the controller's own tab item.
    EXPECT_EQ(tabs->tabBarItem()->titleColorForState(ui::ControlStateNormal),
              c.look.ownTitleColour ? std::optional<ui::Color>(hex("#0000ff")) : std::nullopt);
  }
}

TEST_F(TemplateModelTest, CoverTabApplicationGetsTheWhiteLookWhateverTheTemplate) {
  // This application id is expected to get the white cover-tab look over every template.
  foundation::Config::sharedConfig().setAppid("446");
  // The template 2 factory returns a plain TabBarController, yet the cast below still expects a
  // BaseTabBarController for that template.
  TemplateModel::registerTabBarFactory(2, [] { return std::make_shared<ui::TabBarController>(); });
  for (int t : {0, 1, 2, 3, 4, 5, 6, 7}) {
    SCOPED_TRACE(t);
    describeTabs(t, 0);
    // Collects the log lines written during this iteration for the URL check below.
    base::log::Capture log;
    auto tabs = TemplateModel::tabBarControlerTemplate();
    // Templates coloured from the description log the indicator URL before the look is replaced.
    EXPECT_EQ(log.contains("menu_select_bg: " + server.url("/select.png")), t == 0 || t == 7) << log.joined();
    ASSERT_TRUE(std::dynamic_pointer_cast<shell::BaseTabBarController>(tabs));
    EXPECT_EQ(tabs->tabBar()->selectedImageTintColor(), ui::Color::whiteColor());
    EXPECT_EQ(tabs->tabBar()->tintColor(), ui::Color::whiteColor());
    ASSERT_TRUE(tabs->tabBar()->selectionIndicatorImage());
    EXPECT_EQ(tabs->tabBar()->selectionIndicatorImage()->name(), "vrk_coverTab");
  }
  drain();
  // No request reached the server: once the look is replaced, neither image is fetched, even after
  // draining.
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(TemplateModelTest, NoDescriptionOrUnfetchableIndicatorLeavesThePlainBar) {
  // With no description there is neither indicator nor tint.
  dropDescription();
  auto tabs = TemplateModel::tabBarControlerTemplate();
  drain();
  EXPECT_EQ(tabs->tabBar()->selectionIndicatorImage(), nullptr);
  EXPECT_EQ(tabs->tabBar()->tintColor(), std::nullopt);

  // Template 5 with ismenubg 0 keeps its built-in tint even when bottom_bg points at a path the
  // server does not serve; the indicator stays empty.
  describe({{"template", 5}, {"ismenubg", 0}, {"res", {{"bottom_bg", server.url("/gone.png")}}}});
  tabs = TemplateModel::tabBarControlerTemplate();
  drain();
  EXPECT_EQ(tabs->tabBar()->selectionIndicatorImage(), nullptr);
  EXPECT_EQ(tabs->tabBar()->tintColor(), hex("#8a2121"));
}

// The first controller is released before its indicator has downloaded. The late image must still
// reach the second controller, and the pending download must not keep the first one alive.
TEST_F(TemplateModelTest, LateIndicatorIsSetOnTheControllerItWasAskedFor) {
  describeTabs(7, 1);
  std::weak_ptr<ui::TabBarController> weak;
  {
    auto first = TemplateModel::tabBarControlerTemplate();
    weak = first;
  }
  auto second = TemplateModel::tabBarControlerTemplate();
  drain();
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(second->tabBar()->selectionIndicatorImage());
}

// Tab bar that records each overflow list handed to it through the MoreListTabBar interface.
class TemplateTabs : public shell::BaseTabBarController, public shell::MoreListTabBar {
 public:
  // Records the list instead of rebuilding a collection view, so the test can compare it
  // afterwards.
  void reloadCollectionViewWithArray(const Controllers& controllers) override { received.push_back(controllers); }
  std::vector<Controllers> received;
};

TEST_F(TemplateModelTest, RegisteredTemplateTabBarsAreUsedAndTakeTheMoreList) {
  TemplateModel::registerTabBarFactory(2, [] { return std::make_shared<TemplateTabs>(); });
  TemplateModel::registerTabBarFactory(3, [] { return std::make_shared<TemplateTabs>(); });
  const Controllers more = {std::make_shared<ui::ViewController>(), std::make_shared<ui::ViewController>()};
  for (int t : {1, 2, 3, 4}) {
    SCOPED_TRACE(t);
    describeTabs(t, 0);
    auto tabs = TemplateModel::tabBarControlerTemplate();
    auto own = std::dynamic_pointer_cast<TemplateTabs>(tabs);
    // Only templates 2 and 3 have a registered factory; 1 and 4 get a controller of another class.
    EXPECT_EQ(own != nullptr, t == 2 || t == 3);
    // For 1 and 4 this call must go through even though the controller records nothing.
    TemplateModel::reloadCollectionViewWithTabBarController(tabs, more);
    if (own) {
      ASSERT_EQ(own->received.size(), 1u);
      EXPECT_EQ(own->received.front(), more);
    }
  }
  // A null controller must be accepted without failing.
  TemplateModel::reloadCollectionViewWithTabBarController(nullptr, more);
}

// Keeps the list it was built with, so the test can check that the page received the overflow
// list.
class MorePage : public ui::TableViewController {
 public:
  explicit MorePage(Controllers list) : list(std::move(list)) {}
  Controllers list;
};

class GridPage : public ui::ViewController {
 public:
  explicit GridPage(Controllers list) : list(std::move(list)) {}
  Controllers list;
};

TEST_F(TemplateModelTest, MorePageWithoutAFactoryIsNothing) {
  useTemplate(1);
  // With no more-page factory set, template 1 yields no page at all.
  EXPECT_EQ(TemplateModel::moreViewControllerWithControllers({std::make_shared<ui::ViewController>()}), nullptr);
}

TEST_F(TemplateModelTest, MorePageAndItsTabItemByTemplate) {
  // The default factory builds a list page; template 4 has its own grid factory, which takes
  // precedence for that template.
  TemplateModel::setMorePageFactory([](const Controllers& list) { return std::make_shared<MorePage>(list); });
  TemplateModel::registerMorePageFactory(4, [](const Controllers& list) { return std::make_shared<GridPage>(list); });
  const Controllers overflow = {std::make_shared<ui::ViewController>(), std::make_shared<ui::ViewController>()};
  struct Case {
    int t;
    nlohmann::json ismenubg;
    bool grid;
    const char* icon;
    ui::RenderingMode mode;
    std::optional<ui::Color> selectedTint;  // nullopt: no selected image
  };
  // Template 4 gets the grid page, its own icon drawn in original colours and a white appearance
  // title. Templates 5 and 6 add a selected image in their built-in tint whatever ismenubg is. The
  // rest keep ic_all with platform tinting and no selected image.
  const std::vector<Case> cases = {
      {0, 0, false, "ic_all", ui::RenderingMode::Automatic, std::nullopt},
      {1, 0, false, "ic_all", ui::RenderingMode::Automatic, std::nullopt},
      {2, 0, false, "ic_all", ui::RenderingMode::Automatic, std::nullopt},
      {3, 0, false, "ic_all", ui::RenderingMode::Automatic, std::nullopt},
      {4, 0, true, "ui4_ic_all", ui::RenderingMode::AlwaysOriginal, std::nullopt},
      {5, 0, false, "ic_all", ui::RenderingMode::Automatic, hex("#8a2121")},
      {5, 1, false, "ic_all", ui::RenderingMode::Automatic, hex("#8a2121")},
      {6, nullptr, false, "ic_all", ui::RenderingMode::Automatic, hex("#ff9a00")},
      {7, 0, false, "ic_all", ui::RenderingMode::Automatic, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    // The title appearance is global, so it is reset for each case; otherwise template 4's white
    // would carry into the cases after it.
    ui::TabBarItem::resetAppearance();
    describeTabs(c.t, c.ismenubg);
    auto page = TemplateModel::moreViewControllerWithControllers(overflow);
    ASSERT_TRUE(page);
    if (c.grid) {
      auto grid = std::dynamic_pointer_cast<GridPage>(page);
      ASSERT_TRUE(grid);
      EXPECT_EQ(grid->list, overflow);
    } else {
      auto list = std::dynamic_pointer_cast<MorePage>(page);
      ASSERT_TRUE(list);
      EXPECT_EQ(list->list, overflow);
    }
    auto item = page->tabBarItem();
    EXPECT_EQ(item->title(), "更多");
    EXPECT_EQ(item->tag(), 0);
    ASSERT_TRUE(item->image());
    EXPECT_EQ(item->image()->name(), c.icon);
    EXPECT_EQ(item->image()->renderingMode(), c.mode);
    if (c.selectedTint) {
      ASSERT_TRUE(item->selectedImage());
      EXPECT_EQ(item->selectedImage()->tintColor(), c.selectedTint);
    } else {
      EXPECT_EQ(item->selectedImage(), nullptr);
    }
    // Only template 4 sets the global normal-state title appearance, and it sets it to white.
    EXPECT_EQ(ui::TabBarItem::appearanceTitleColor(ui::ControlStateNormal),
              c.t == 4 ? std::optional<ui::Color>(ui::Color::whiteColor()) : std::nullopt);
  }
}

TEST_F(TemplateModelTest, TemplateFourBelowSystemSevenKeepsThePlatformTinting) {
  TemplateModel::setMorePageFactory([](const Controllers& list) { return std::make_shared<MorePage>(list); });
  // A system version below 7 keeps template 4 from drawing its icon in original colours and from
  // setting the white title.
  TemplateModel::setSystemVersion("6.1.3");
  useTemplate(4);
  // An empty overflow list still builds a page.
  auto page = TemplateModel::moreViewControllerWithControllers({});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->tabBarItem()->image()->renderingMode(), ui::RenderingMode::Automatic);
  EXPECT_EQ(ui::TabBarItem::appearanceTitleColor(ui::ControlStateNormal), std::nullopt);
}

TEST_F(TemplateModelTest, ColourAnswersByTemplate) {
  struct Case {
    nlohmann::json t;
    std::optional<ui::Color> searchBackground;  // template 1 uses a pattern instead
    ui::Color selectedTitle;
    ui::Color popIcon;
    std::optional<ui::Color> messageTitle;      // nullopt: button unchanged
  };
  const auto white = ui::Color::whiteColor();
  // Template 1 borrows the navigation bar's image as a pattern. Templates 2, 3 and 4 have their
  // own colours. Template 0, 5, 7 and no description at all share the default answers.
  const std::vector<Case> cases = {
      {1, std::nullopt, white, hex("#666666"), white},
      {2, hex("#dddddd"), hex("#f6860f"), hex("#f6860f"), hex("#f6860f")},
      {3, hex("#efefef"), hex("#444444"), hex("#444444"), hex("#ffffff")},
      {4, hex("#2490EB"), hex("#000000"), hex("#444444"), std::nullopt},
      {0, hex("#efefef"), hex("#000000"), hex("#444444"), std::nullopt},
      {5, hex("#efefef"), hex("#000000"), hex("#444444"), std::nullopt},
      {7, hex("#efefef"), hex("#000000"), hex("#444444"), std::nullopt},
      {nullptr, hex("#efefef"), hex("#000000"), hex("#444444"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t.dump());
    if (c.t.is_null())
      dropDescription();
    else
      useTemplate(c.t);
    auto page = std::make_shared<ui::ViewController>();
    // The page sits inside a BaseNavigationController so that template 1 has a bar image to
    // borrow.
    auto nav = std::make_shared<shell::BaseNavigationController>(page);
    auto background = TemplateModel::searchBackgroundWithController(*page);
    if (c.t == 1) {
      EXPECT_EQ(background.color, std::nullopt);
      ASSERT_TRUE(background.patternImage);
      EXPECT_EQ(background.patternImage, nav->navigationBar()->barBackgroundImage());
    } else {
      EXPECT_EQ(background.color, c.searchBackground);
      EXPECT_EQ(background.patternImage, nullptr);
    }
    EXPECT_EQ(TemplateModel::selectedButtonTitlteColor(), c.selectedTitle);
    EXPECT_EQ(TemplateModel::searchPopViewIconColor(), c.popIcon);

    auto button = ui::Button::create();
    // A black preset lets the check see whether the button was changed: unchanged buttons stay
    // black.
    button->setTitleColor(ui::Color::blackColor(), ui::ControlStateNormal);
    TemplateModel::modifyMessageWithButton(*button);
    // The normal and highlighted states must get the same colour.
    EXPECT_EQ(button->titleColorForState(ui::ControlStateNormal), c.messageTitle.value_or(ui::Color::blackColor()));
    EXPECT_EQ(button->titleColorForState(ui::ControlStateHighlighted),
              c.messageTitle.value_or(ui::Color::blackColor()));
  }
}

TEST_F(TemplateModelTest, TemplateOneSearchBackgroundWithoutABarImageIsNoColour) {
  useTemplate(1);
  // A page with no navigation controller leaves template 1 nothing to use as a pattern.
  auto loose = std::make_shared<ui::ViewController>();
  auto background = TemplateModel::searchBackgroundWithController(*loose);
  EXPECT_EQ(background.color, std::nullopt);
  EXPECT_EQ(background.patternImage, nullptr);
  auto view = std::make_shared<ui::View>();
  view->setBackgroundColor(ui::Color::whiteColor());
  // Applying a background with neither colour nor pattern clears the view's white instead of
  // leaving it.
  background.applyTo(*view);
  EXPECT_EQ(view->backgroundColor(), std::nullopt);
}

// Two sections of two white cells each, so the styling's effect on each section can be seen apart.
class TwoSectionTable : public ui::TableViewController {
 public:
  int numberOfSectionsInTableView(ui::TableView&) override { return 2; }
  int numberOfRowsInSection(ui::TableView&, int section) override { return section == 0 ? 2 : 2; }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
    auto cell = std::make_shared<ui::TableViewCell>();
    cell->setBackgroundColor(ui::Color::whiteColor());
    return cell;
  }
};

TEST_F(TemplateModelTest, FormStylingOfTemplateTwoTable) {
  useTemplate(2);
  auto screen = std::make_shared<TwoSectionTable>();
  auto table = screen->tableView();
  table->reloadData();
  auto button = ui::Button::create();
  button->setTitleColor(hex("#ff0000"), ui::ControlStateNormal);
  // Template 2 clears the backgrounds of section 0's cells only, and leaves the button's red title
  // alone.
  TemplateModel::modifyTemplateWithView(table, button, ui::Color::blackColor(), *screen);
  for (int row = 0; row < 2; ++row) {
    EXPECT_EQ(table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0))->backgroundColor(), ui::Color::clear());
    EXPECT_EQ(table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 1))->backgroundColor(), ui::Color::whiteColor());
  }
  EXPECT_EQ(button->titleColorForState(ui::ControlStateNormal), hex("#ff0000"));
}

TEST_F(TemplateModelTest, FormStylingOfTemplateTwoPanelAndTemplateThreeButton) {
  struct Case {
    int t;
    bool background;
    bool buttonColoured;
  };
  // Template 2 puts an image behind everything and clears the panel. Template 3 instead gives the
  // button the passed colour in both states. Templates 1 and 0 change nothing.
  for (const Case& c : {Case{2, true, false}, Case{3, false, true}, Case{1, false, false}, Case{0, false, false}}) {
    SCOPED_TRACE(c.t);
    useTemplate(c.t);
    auto screen = std::make_shared<ui::ViewController>();
    // An existing subview shows that the image is inserted below it, at the front of the list,
    // rather than on top.
    auto existing = std::make_shared<ui::View>();
    screen->view()->addSubview(existing);
    auto panel = std::make_shared<ui::View>(ui::Rect(10, 10, 300, 100));
    panel->setBackgroundColor(ui::Color::whiteColor());
    screen->view()->addSubview(panel);
    auto button = ui::Button::create();
    button->setTitleColor(hex("#ff0000"), ui::ControlStateNormal);

    TemplateModel::modifyTemplateWithView(panel, button, ui::Color::blackColor(), *screen);

    const auto& subviews = screen->view()->subviews();
    if (c.background) {
      // Three subviews: the inserted image view, the existing view and the panel.
      ASSERT_EQ(subviews.size(), 3u);
      auto image = std::dynamic_pointer_cast<ui::ImageView>(subviews.front());
      ASSERT_TRUE(image);
      ASSERT_TRUE(image->image());
      EXPECT_EQ(image->image()->name(), "ui2_login_bg");
      EXPECT_EQ(image->frame(), screen->view()->bounds());
      EXPECT_EQ(panel->backgroundColor(), ui::Color::clear());
    } else {
      EXPECT_EQ(subviews.size(), 2u);
      EXPECT_EQ(panel->backgroundColor(), ui::Color::whiteColor());
    }
    auto expected = c.buttonColoured ? ui::Color::blackColor() : hex("#ff0000");
    EXPECT_EQ(button->titleColorForState(ui::ControlStateNormal), expected);
    EXPECT_EQ(button->titleColorForState(ui::ControlStateHighlighted), expected);
  }
}

}  // namespace
