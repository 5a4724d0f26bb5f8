/*
 * Tests ViewQuery, which reads a window as a person would see it: the top screen, its bars,
 * alerts, overlays and pickers, with every element a finger can reach numbered in reading order.
 * The fixture builds a tab bar of two navigation stacks and pushes a login form over the first, so
 * most tests start from the same screen. Each test builds a ViewQuery, finds elements by title,
 * placeholder, name, #name or #number, and acts through tap, type and pressReturn. It then checks
 * both the effect on the views and the refusal text when a touch cannot land. The last tests drive
 * a side menu through Driver.
 */
#include "platform/ui/ViewQuery.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Checkbox.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SideMenuContainer.h"
#include "platform/ui/StringPicker.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "UiFixture.h"

namespace {

using ui::Rect;
using ui::ViewQuery;
using Kind = ViewQuery::Kind;

// Builds any view type that takes a frame and gives it the name that queries match, bare or after
// "#".
template <typename T>
std::shared_ptr<T> named(const std::string& name, const Rect& frame) {
  auto view = std::make_shared<T>(frame);
  view->setName(name);
  return view;
}

// A system-type button whose name is used for lookup and whose title is what describe() and
// labels() show.
std::shared_ptr<ui::Button> button(const std::string& name, const std::string& title, const Rect& frame) {
  auto b = ui::Button::create(ui::Button::Type::System, frame);
  b->setName(name);
  b->setTitle(title);
  return b;
}

// Keeps at most `limit` characters, as a length rule on a field would.
class LengthLimit : public ui::TextFieldDelegate {
 public:
  explicit LengthLimit(std::size_t limit) : limit_(limit) {}
  // Accepts an edit when the length after it stays within the limit: current length minus the
  // replaced range plus the insertion, all in UTF-16 units. With "ab", a one-unit range and "xyz",
  // 2 - 1 + 3 = 4 passes a limit of 4; "xyzw" gives 5 and is refused.
  bool textFieldShouldChangeCharacters(ui::TextField& field, ui::TextRange range, const std::string& text) override {
    return ui::text::utf16Length(field.text()) - range.length + ui::text::utf16Length(text) <= limit_;
  }
  // Counts return presses so a test can see that pressReturn reached this delegate.
  bool textFieldShouldReturn(ui::TextField&) override {
    ++returns;
    return true;
  }
  int returns = 0;

 private:
  std::size_t limit_;
};

// Data source and delegate of a three-row table: row 0 is plain, row 1 is covered by a full-size
// button, and row 2 has a switch accessory. selected records each row the delegate is told about.
class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  int numberOfRowsInSection(ui::TableView&, int) override { return 3; }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Default, "Cell");
    cell->textLabel()->setText("第" + std::to_string(p.row) + "行");
    if (p.row == 1) {
      // A row filled by a button: touches go to the button, not to the row.
      auto b = button("rowButton", "行内按钮", Rect(0, 0, 320, 44));
      cell->contentView()->addSubview(b);
    }
    if (p.row == 2) cell->setAccessoryView(named<ui::Switch>("pushSwitch", Rect(0, 0, 51, 31)));
    return cell;
  }
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override { selected.push_back(p.row); }
  std::vector<int> selected;
};

// A window with two tabs of navigation stacks; the first shows a form pushed over its root.
class ViewQueryTest : public uitest::UiTest {
 protected:
  // These members are built with the fixture, before SetUp runs; SetUp only wires them together.
  std::shared_ptr<ui::Window> window = ui::Window::create();
  std::shared_ptr<ui::TabBarController> tabs = std::make_shared<ui::TabBarController>();
  std::shared_ptr<ui::ViewController> home = std::make_shared<ui::ViewController>();
  std::shared_ptr<ui::NavigationController> homeNav;
  std::shared_ptr<ui::ViewController> form = std::make_shared<ui::ViewController>();
  std::shared_ptr<ui::TextField> name, password;
  std::shared_ptr<ui::Button> login;
  std::shared_ptr<ui::Checkbox> remember;
  // Limits the name field to four characters; tests also read its returns count.
  std::shared_ptr<LengthLimit> limit = std::make_shared<LengthLimit>(4);
  int helpPressed = 0;

  void SetUp() override {
    UiTest::SetUp();
    home->setTitle("首页");
    homeNav = std::make_shared<ui::NavigationController>(home);
    auto member = std::make_shared<ui::ViewController>();
    member->setTitle("会员");
    tabs->setViewControllers({homeNav, std::make_shared<ui::NavigationController>(member)});
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();

    form->setTitle("登录");
    auto view = form->view();
    name = named<ui::TextField>("nameTextField", Rect(20, 120, 280, 40));
    name->setPlaceholder("请输入用户名");
    name->setDelegate(limit);
    password = named<ui::TextField>("passWordTextField", Rect(20, 170, 280, 40));
    password->setPlaceholder("请输入密码");
    password->setSecureTextEntry(true);
    // Non-empty secure text, so tests can check that describe never shows it.
    password->setText("abc");
    login = button("loginBtn", "登录", Rect(20, 220, 280, 44));
    // Disabled, so tests can check the refusal reason given for a disabled button.
    login->setEnabled(false);
    remember = named<ui::Checkbox>("rememberBox", Rect(20, 270, 20, 20));
    remember->setTitle("记住密码");
    auto welcome = std::make_shared<ui::Label>(Rect(20, 300, 200, 20));
    welcome->setText("欢迎");
    // A hidden container and a fully transparent button: neither may be listed or numbered.
    auto hidden = std::make_shared<ui::View>(Rect(0, 0, 10, 10));
    hidden->setHidden(true);
    hidden->addSubview(button("ghostBtn", "看不见", Rect(0, 0, 10, 10)));
    auto faded = button("fadedBtn", "透明", Rect(0, 0, 10, 10));
    faded->setAlpha(0);
    for (std::shared_ptr<ui::View> v : std::vector<std::shared_ptr<ui::View>>{
             name, password, login, button("registerBtn", "注册", Rect(20, 330, 280, 44)), remember, welcome, hidden,
             faded})
      view->addSubview(v);
    // The negative fixed space takes no number, so help becomes #2, right after the back button.
    form->navigationItem()->setRightBarButtonItems(
        {ui::BarButtonItem::fixedSpace(-12),
         ui::BarButtonItem::withTitle("帮助", ui::BarButtonItem::Style::Plain, [this](auto&) { ++helpPressed; })});
    // Pushed without animation, so the form is on top as soon as SetUp returns and the back button
    // carries home's title.
    homeNav->pushViewController(form, false);
  }

  // When text finds nothing, fails the test with the full description. It then returns a static
  // empty element, so callers can keep reading fields without a null check.
  const ViewQuery::Element& element(const ViewQuery& query, const std::string& text) {
    const auto* e = query.find(text);
    EXPECT_TRUE(e) << "no " << text << "\n" << query.describe();
    static const ViewQuery::Element none;
    return e ? *e : none;
  }
};

TEST_F(ViewQueryTest, DescribesTheTopScreenAndNumbersWhatCanBeTouched) {
  ViewQuery query(window);
  EXPECT_EQ(query.topController(), form);
  const std::string text = query.describe();
  // Numbers run in reading order: nav bar, then the form's controls, then the tab bar. The label
  // gets no number since nothing on it can be tapped, and * marks the selected tab.
  for (const char* line : {
           "screen: ViewController \"登录\"\n",
           "  nav bar \"登录\": #1 back \"首页\"  #2 \"帮助\"\n",
           "  #3 field nameTextField placeholder=\"请输入用户名\" text=\"\"\n",
           "  #4 field passWordTextField placeholder=\"请输入密码\" text=\"***\" secure\n",
           "  #5 button loginBtn \"登录\" disabled\n",
           "  #6 button registerBtn \"注册\"\n",
           "  #7 checkbox rememberBox [ ] \"记住密码\"\n",
           "  label \"欢迎\"\n",
           "  tab bar: #8 \"首页\" *  #9 \"会员\"\n",
       })
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  // Hidden and transparent views show nothing, and the secret text never shows.
  for (const char* absent : {"看不见", "ghostBtn", "透明", "abc"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent << "\n" << text;
  // Nine numbered elements: back, help, five form controls and two tabs.
  ASSERT_EQ(query.elements().size(), 9u);
  // labels() uses each element's title or placeholder and adds the name in parentheses where there
  // is one; bar items and tabs have no name.
  EXPECT_EQ(query.labels(), "\"首页\", \"帮助\", \"请输入用户名\" (nameTextField), \"请输入密码\" (passWordTextField), "
                            "\"登录\" (loginBtn), \"注册\" (registerBtn), \"记住密码\" (rememberBox), \"首页\", \"会员\"");
}

TEST_F(ViewQueryTest, FindsByTitlePlaceholderNameOrNumber) {
  ViewQuery query(window);
  struct Case {
    std::string text;
    Kind kind;
    std::string name;
    int number;
  };
  // Every way of naming registerBtn finds the same element, and the number found must also be what
  // byNumber returns.
  const Case cases[] = {
      {"注册", Kind::Button, "registerBtn", 6},
      {"registerBtn", Kind::Button, "registerBtn", 6},
      {"#registerBtn", Kind::Button, "registerBtn", 6},
      {"#6", Kind::Button, "registerBtn", 6},
      {"请输入密码", Kind::Field, "passWordTextField", 4},
      {"帮助", Kind::BarItem, "", 2},
      {"会员", Kind::Tab, "", 9},
      // A text that names two elements: the first in tree's order, with both as candidates.
      {"首页", Kind::Back, "", 1},
  };
  for (const auto& c : cases) {
    const auto* e = query.find(c.text);
    ASSERT_TRUE(e) << c.text;
    EXPECT_EQ(e->kind, c.kind) << c.text;
    EXPECT_EQ(e->name, c.name) << c.text;
    EXPECT_EQ(e->number, c.number) << c.text;
    EXPECT_EQ(query.byNumber(c.number), e) << c.text;
  }
  // candidates keeps every match in tree order; the back button and the first tab share home's
  // title.
  const auto both = query.candidates("首页");
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0]->number, 1);
  EXPECT_EQ(both[1]->kind, Kind::Tab);
  EXPECT_EQ(both[1]->number, 8);
  EXPECT_EQ(query.candidates("注册").size(), 1u);
  // candidates matches texts only, so "#8" gives nothing, while find resolves numbers such as
  // "#6".
  EXPECT_TRUE(query.candidates("#8").empty());
  // These must find nothing: an unknown title, numbers 0 and 10 outside 1..9, a bare "#", the
  // empty string, the hidden button by title and by name, the unnumbered label and the secure
  // field's text.
  for (const char* missing : {"登陆", "#0", "#10", "#", "", "看不见", "ghostBtn", "欢迎", "abc"})
    EXPECT_EQ(query.find(missing), nullptr) << missing;
  // A filter keeps to fields: "登录" is a button's title, not a field's.
  auto fields = [](const ViewQuery::Element& e) { return e.kind == Kind::Field; };
  EXPECT_EQ(query.find("登录", fields), nullptr);
  // The filter also applies to numbers: #5 is loginBtn, a button.
  EXPECT_EQ(query.find("#5", fields), nullptr);
  EXPECT_EQ(query.labels(fields), "\"请输入用户名\" (nameTextField), \"请输入密码\" (passWordTextField)");
}

TEST_F(ViewQueryTest, TheFrontAlertComesFirstAndIsNumberedLast) {
  // An alert with a cancel title and one other button whose title matches registerBtn's.
  auto alert = ui::AlertView::create("提示", "要注册吗", std::string("取消"), {"注册"});
  int pressed = -1;
  alert->setHandler([&](ui::AlertView&, int index) { pressed = index; });
  alert->show();
  ViewQuery query(window);
  // The alert's buttons are numbered after the nine page elements, as #10 and #11, with their
  // button indices in brackets.
  EXPECT_NE(query.describe().find("alert \"提示\" \"要注册吗\": #10 [0] \"取消\"  #11 [1] \"注册\"\n"),
            std::string::npos)
      << query.describe();
  // With the alert in front, the shared title resolves to the alert button; the name still reaches
  // the page button.
  const auto& front = element(query, "注册");
  EXPECT_EQ(front.kind, Kind::AlertButton);
  EXPECT_EQ(front.number, 11);
  EXPECT_EQ(element(query, "registerBtn").kind, Kind::Button);
  // labels() lists the alert's buttons before the page's, starting with the cancel title.
  EXPECT_EQ(query.labels().rfind("\"取消\", \"注册\", \"首页\"", 0), 0u) << query.labels();

  // Tapping the alert button passes index 1 to the handler and closes the alert. A new query is
  // built to read the page again.
  ASSERT_TRUE(ViewQuery::tap(front));
  EXPECT_EQ(pressed, 1);
  ViewQuery after(window);
  EXPECT_EQ(element(after, "注册").kind, Kind::Button);
  EXPECT_EQ(after.describe().find("alert"), std::string::npos);
}

TEST_F(ViewQueryTest, APresentedScreenCoversTheScreensAndBarsUnderIt) {
  auto sheet = std::make_shared<ui::ViewController>();
  sheet->setTitle("协议");
  sheet->view()->addSubview(button("closeBtn", "关闭", Rect(0, 0, 44, 44)));
  // Presented over the form without animation; the query must then count only the sheet's close
  // button.
  form->presentViewController(sheet, false);
  ViewQuery query(window);
  EXPECT_EQ(query.topController(), sheet);
  ASSERT_EQ(query.elements().size(), 1u) << query.describe();
  EXPECT_EQ(query.elements()[0].name, "closeBtn");
  // The page's controls, the tab and the bar item under the sheet are all out of reach.
  for (const char* covered : {"注册", "会员", "帮助", "nameTextField"}) EXPECT_EQ(query.find(covered), nullptr) << covered;
  EXPECT_EQ(query.describe().find("tab bar"), std::string::npos);
}

TEST_F(ViewQueryTest, TapsAndTypingGoWhereAFingerWould) {
  {
    ViewQuery query(window);
    // A tap on a field begins editing; typing replaces what the field held.
    ASSERT_TRUE(ViewQuery::tap(element(query, "nameTextField")));
    EXPECT_TRUE(name->isEditing());
    // Typing into another field moves editing to it and returns the count of characters typed. An
    // empty string clears the field and returns 0.
    EXPECT_EQ(ViewQuery::type(element(query, "请输入密码"), "新密码"), 3);
    EXPECT_EQ(password->text(), "新密码");
    EXPECT_TRUE(password->isEditing());
    EXPECT_FALSE(name->isEditing());
    EXPECT_EQ(ViewQuery::type(element(query, "passWordTextField"), ""), 0);
    EXPECT_EQ(password->text(), "");
    // The field's own rule still holds: four characters at most.
    name->setText("旧");
    EXPECT_EQ(ViewQuery::type(element(query, "nameTextField"), "zhangsan"), 4);
    EXPECT_EQ(name->text(), "zhan");
    // Return goes to the field being edited, whose delegate counts it.
    EXPECT_TRUE(ViewQuery::pressReturn());
    EXPECT_EQ(limit->returns, 1);
    // Checkboxes toggle, disabled buttons refuse with the reason, bar items run their action.
    ASSERT_TRUE(ViewQuery::tap(element(query, "记住密码")));
    EXPECT_TRUE(remember->isChecked());
    // The disabled button refuses a tap, visibleReason names why, and type returns -1 for a
    // button.
    EXPECT_FALSE(ViewQuery::tap(element(query, "loginBtn")));
    EXPECT_EQ(ViewQuery::visibleReason(element(query, "loginBtn")), "it is disabled");
    EXPECT_EQ(ViewQuery::type(element(query, "loginBtn"), "x"), -1);
    ASSERT_TRUE(ViewQuery::tap(element(query, "帮助")));
    EXPECT_EQ(helpPressed, 1);
    // A fresh query shows the checkbox as [x] after the tap.
    EXPECT_NE(ViewQuery(window).describe().find("[x] \"记住密码\""), std::string::npos);
  }
  // With no field editing, pressReturn has nowhere to go and returns false.
  name->resignFirstResponder();
  EXPECT_FALSE(ViewQuery::pressReturn());
  {
    ViewQuery query(window);
    // #1 is the form's back button; tapping it pops back to home.
    ASSERT_TRUE(ViewQuery::tap(element(query, "#1")));  // back
    EXPECT_EQ(homeNav->topViewController(), home);
  }
  {
    ViewQuery query(window);
    EXPECT_EQ(query.topController(), home);
    // From home's query, tapping the second tab selects index 1.
    ASSERT_TRUE(ViewQuery::tap(element(query, "会员")));
    EXPECT_EQ(tabs->selectedIndex(), 1);
  }
}

// Records what a search bar tells its delegate.
class SearchJournal : public ui::SearchBarDelegate {
 public:
  // changes gets each text the bar reports, and searched gets the bar's text at each search press.
  void textDidChange(ui::SearchBar&, const std::string& text) override { changes.push_back(text); }
  void searchBarSearchButtonClicked(ui::SearchBar& bar) override { searched.push_back(bar.text()); }
  std::vector<std::string> changes, searched;
};

TEST_F(ViewQueryTest, ASearchBarInTheTitleIsTypedIntoAndSearches) {
  auto page = std::make_shared<ui::ViewController>();
  auto bar = named<ui::SearchBar>("searchBar", Rect(0, 0, 200, 44));
  bar->setPlaceholder("搜索内容");
  auto journal = std::make_shared<SearchJournal>();
  bar->setDelegate(journal);
  page->navigationItem()->setTitleView(bar);
  homeNav->pushViewController(page, false);

  ViewQuery query(window);
  // As the title view, the search bar takes #2, after the back button.
  EXPECT_NE(query.describe().find("  #2 search searchBar placeholder=\"搜索内容\" text=\"\"\n"), std::string::npos)
      << query.describe();
  EXPECT_EQ(ViewQuery::type(element(query, "搜索内容"), "手机"), 2);
  // Retyping first clears the old text, which the delegate sees as an empty change. The journal
  // therefore holds the first text, an empty string, then the second, and pressReturn counts as a
  // search press.
  EXPECT_EQ(ViewQuery::type(element(query, "searchBar"), "电脑"), 2);
  ASSERT_TRUE(ViewQuery::pressReturn());
  EXPECT_EQ(journal->changes, (std::vector<std::string>{"手机", "", "电脑"}));
  EXPECT_EQ(journal->searched, std::vector<std::string>{"电脑"});
}

// A field that opens a chooser instead of a keyboard.
class Chooser : public ui::TextFieldDelegate {
 public:
  // Counts each request to begin editing and declines it, as a field that opens a chooser would.
  bool textFieldShouldBeginEditing(ui::TextField&) override {
    ++opened;
    return false;
  }
  int opened = 0;
};

TEST_F(ViewQueryTest, ATapOnAFieldThatDeclinesEditingStillLands) {
  auto chooser = std::make_shared<Chooser>();
  name->setDelegate(chooser);
  ViewQuery query(window);
  // A declined edit still counts as a landed tap; the refusal text is printed only if it does not.
  EXPECT_TRUE(ViewQuery::tap(element(query, "nameTextField"))) << ViewQuery::refusal(element(query, "nameTextField"));
  EXPECT_EQ(chooser->opened, 1);
  EXPECT_FALSE(name->isEditing());
  // Typing into an enabled field that will not edit gives kNotEditable and leaves the text empty.
  EXPECT_EQ(ViewQuery::type(element(query, "nameTextField"), "x"), ViewQuery::kNotEditable);
  EXPECT_EQ(name->text(), "");
  name->setEnabled(false);
  // Once the field is disabled, tap fails and type gives kRefused.
  EXPECT_FALSE(ViewQuery::tap(element(query, "nameTextField")));
  EXPECT_EQ(ViewQuery::type(element(query, "nameTextField"), "x"), ViewQuery::kRefused);
  // A count of 2 means one call after the first tap asked the delegate again.
  EXPECT_EQ(chooser->opened, 2);
}

TEST_F(ViewQueryTest, RowsCountUnlessAControlFillsThem) {
  auto rows = std::make_shared<Rows>();
  auto page = std::make_shared<ui::ViewController>();
  auto table = std::make_shared<ui::TableView>(Rect(0, 0, 320, 400), ui::TableView::Style::Plain);
  table->setDataSource(rows);
  table->setDelegate(rows);
  page->view()->addSubview(table);
  // reloadData builds the cells before the query reads the table.
  table->reloadData();
  homeNav->pushViewController(page, false);

  ViewQuery query(window);
  const std::string text = query.describe();
  // Rows 0 and 2 are numbered as rows. Row 1 is not, because its button takes every touch and is
  // numbered instead. The switch in row 2 takes its own number after its row.
  for (const char* line : {"  #2 row 0.0 \"第0行\"\n", "  #3 button rowButton \"行内按钮\"\n", "  #4 row 0.2 \"第2行\"\n",
                           "  #5 switch pushSwitch off\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_EQ(query.find("第1行"), nullptr) << text;

  // Tapping a row reaches didSelectRowAtIndexPath; tapping the switch turns it on.
  ASSERT_TRUE(ViewQuery::tap(element(query, "第2行")));
  EXPECT_EQ(rows->selected, std::vector<int>{2});
  ASSERT_TRUE(ViewQuery::tap(element(query, "pushSwitch")));
  EXPECT_TRUE(std::static_pointer_cast<ui::Switch>(element(query, "pushSwitch").view)->isOn());
}

TEST_F(ViewQueryTest, ToastsProgressAndThePickerAreShown) {
  auto toast = ui::ProgressHUD::create();
  // The first HUD, with no indicator and in the form's view, is expected as a toast. The second,
  // in the window, is expected as progress.
  toast->setIndicatorView(nullptr);
  toast->setText("用户名或密码错误");
  toast->showInView(form->view());
  auto progress = ui::ProgressHUD::create();
  progress->setText("正在登录");
  progress->showInView(window);
  std::size_t picked = 99;
  // Row 1 is preselected; picked starts at 99 so that a later pick of 0 can be seen.
  ui::StringPicker::show(std::string("密保问题"), {"你的生日", "你的学校"}, 1,
                         [&](ui::StringPicker&, std::size_t index, const std::string&) { picked = index; }, {}, login);

  const std::string text = ViewQuery(window).describe();
  // * marks the preselected row, and the picker's line ends with the commands that act on it.
  for (const char* line : {"  toast \"用户名或密码错误\"\n", "  progress \"正在登录\"\n",
                           "picker \"密保问题\": [0] \"你的生日\"  [1] \"你的学校\" *  (pick N | pick cancel)\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  // The panels' labels are not listed again, and the picker's rows are no tap targets.
  EXPECT_EQ(text.find("label \"正在登录\""), std::string::npos) << text;
  // Picker rows are described but cannot be found as tap targets.
  EXPECT_EQ(ViewQuery(window).find("你的学校"), nullptr);
  // Picking through the picker calls the handler with index 0 and closes the picker.
  ui::StringPicker::current()->pick(0);
  EXPECT_EQ(picked, 0u);
  EXPECT_EQ(ViewQuery(window).describe().find("picker"), std::string::npos);
}

TEST_F(ViewQueryTest, AnOverlayOverAStackIsShownAndTapsUnderItAreRefusedWithTheReason) {
  auto progress = ui::ProgressHUD::create();
  progress->setText("正在登录");
  // Shown over the navigation stack's view, the overlay covers the form and its nav bar.
  progress->showInView(homeNav->view());
  ViewQuery query(window);
  EXPECT_NE(query.describe().find("\n  progress \"正在登录\"\n"), std::string::npos) << query.describe();
  const auto& under = element(query, "registerBtn");
  EXPECT_FALSE(ViewQuery::tap(under));
  // The refusal names the overlay by its text. Typing under it gets kRefused, and the field stays
  // empty.
  EXPECT_EQ(ViewQuery::refusal(under), "refused: a progress overlay \"正在登录\" blocks touches");
  const auto& field = element(query, "nameTextField");
  EXPECT_EQ(ViewQuery::type(field, "x"), ViewQuery::kRefused);
  EXPECT_EQ(name->text(), "");

  // Once the overlay is dismissed, the same button takes a tap in a new query.
  progress->dismiss(false);
  ViewQuery after(window);
  EXPECT_EQ(after.describe().find("progress"), std::string::npos) << after.describe();
  EXPECT_TRUE(ViewQuery::tap(element(after, "registerBtn")));
}

TEST_F(ViewQueryTest, WhatNoFingerReachesHasNoNumberAndNamesNothingAhead) {
  // A bottom bar laid out 0 points high, its items still where they were, and a second
  // "注册" in it: the one in the bar does not make the text name two elements.
  auto bar = named<ui::View>("bottomBar", Rect(0, 400, 320, 0));
  bar->addSubview(button("barRegisterBtn", "注册", Rect(0, 0, 160, 49)));
  bar->addSubview(button("favouriteBtn", "收藏", Rect(160, 0, 160, 49)));
  form->view()->addSubview(bar);
  // Items inside a zero-size parent are listed with "-" instead of a number. They get number 0 and
  // are not among candidates.
  ViewQuery query(window);
  EXPECT_NE(query.describe().find("  - button favouriteBtn \"收藏\"\n"), std::string::npos) << query.describe();
  const auto& favourite = element(query, "收藏");
  EXPECT_EQ(favourite.number, 0);
  EXPECT_FALSE(ViewQuery::tap(favourite));
  // The refusal names the empty ancestor by its type.
  EXPECT_EQ(ViewQuery::refusal(favourite), "refused: \"收藏\" is inside a View of no size");
  EXPECT_EQ(query.candidates("注册").size(), 1u);
  EXPECT_EQ(element(query, "注册").name, "registerBtn");
  // Laid out again with its height, the bar's items take taps.
  bar->setFrame(Rect(0, 400, 320, 49));
  ViewQuery after(window);
  EXPECT_GT(element(after, "收藏").number, 0);
  EXPECT_TRUE(ViewQuery::tap(element(after, "收藏")));
  EXPECT_EQ(after.candidates("注册").size(), 2u);
}

TEST_F(ViewQueryTest, TheSideMenuIsTheScreenWhileItIsOpen) {
  // The container is shared, so it is reset before use; at the end the window releases it and it
  // is reset again.
  ui::SideMenuContainer::resetSharedInstance();
  auto container = ui::SideMenuContainer::sharedInstance();
  auto content = std::make_shared<ui::ViewController>();
  content->view()->addSubview(button("menuBtn", "菜单", Rect(0, 0, 44, 44)));
  auto menu = std::make_shared<ui::ViewController>();
  menu->view()->addSubview(button("row0", "新闻", Rect(0, 0, 200, 44)));
  container->setContentViewController(std::make_shared<ui::NavigationController>(content));
  container->setLeftMenuViewController(menu);
  window->setRootViewController(container);

  // While the menu is closed, the screen is the navigation stack's top controller.
  EXPECT_EQ(ViewQuery(window).topController(), content);
  EXPECT_TRUE(ViewQuery(window).find("菜单"));
  // Once open, the menu controller is the screen, and the content under it cannot be found.
  container->presentLeftMenuViewController();
  ViewQuery open(window);
  EXPECT_EQ(open.topController(), menu);
  EXPECT_TRUE(open.find("新闻"));
  EXPECT_FALSE(open.find("菜单"));
  window->setRootViewController(nullptr);
  ui::SideMenuContainer::resetSharedInstance();
}

// A menu of two rows; choosing one hides the menu, as the side menu's own list does.
class MenuRows : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  int numberOfRowsInSection(ui::TableView&, int) override { return 2; }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Default, "Cell");
    cell->textLabel()->setText(p.row == 0 ? "新闻" : "合作站点");
    return cell;
  }
  // Hides the menu as part of choosing, so after a chosen row the menu is closed again.
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
    chosen.push_back(p.row);
    ui::SideMenuContainer::sharedInstance()->hideMenuViewController();
  }
  std::vector<int> chosen;
};

TEST_F(ViewQueryTest, AMenuRowIsChosenOnlyWhenAFingerReachesTheScreen) {
  ui::SideMenuContainer::resetSharedInstance();
  auto container = ui::SideMenuContainer::sharedInstance();
  auto menu = std::make_shared<ui::ViewController>();
  auto list = std::make_shared<ui::TableView>(Rect(0, 96, 240, 400), ui::TableView::Style::Plain);
  auto rows = std::make_shared<MenuRows>();
  list->setDataSource(rows);
  list->setDelegate(rows);
  menu->view()->addSubview(list);
  container->setContentViewController(std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>()));
  container->setLeftMenuViewController(menu);
  window->setRootViewController(container);

  // Each case arranges one blocker, together with the refusal that chooseMenuRow must give while
  // it stands.
  struct Case {
    const char* what;
    std::function<std::function<void()>()> arrange;  // returns what undoes it
    const char* refusal;
  };
  const Case cases[] = {
      {"an alert", [] {
         auto alert = ui::AlertView::create("拨号", "4008001234", std::string("取消"), {"呼叫"});
         alert->show();
         // Undone by resetting the alert registry rather than by dismissing the alert.
         return std::function<void()>([] { ui::AlertRegistry::shared().reset(); });
       },
       "refused: an alert \"拨号\" is showing"},
      {"a sheet over the window", [this] {
         // A plain view as large as the window, added last so it lies over the menu.
         auto sheet = named<ui::View>("shareSheet", window->bounds());
         window->addSubview(sheet);
         return std::function<void()>([sheet] { sheet->removeFromSuperview(); });
       },
       "refused: the side menu is covered by a View #shareSheet"},
      {"a blocking progress overlay", [this] {
         auto progress = ui::ProgressHUD::create();
         progress->showInView(window, false);
         return std::function<void()>([progress] { progress->dismiss(false); });
       },
       "refused: a progress overlay blocks touches"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each blocker is undone at the end of its turn, so the next case meets only its own.
    auto undo = c.arrange();
    // A refused choice leaves the menu closed and reaches no row, and lastRefusal holds the
    // reason.
    EXPECT_FALSE(ui::Driver::chooseMenuRow(*container, ui::IndexPath::forRow(1, 0)));
    EXPECT_EQ(ui::Driver::lastRefusal(), c.refusal);
    EXPECT_TRUE(rows->chosen.empty());
    EXPECT_FALSE(container->isLeftMenuVisible());
    undo();
  }
  // With nothing in the way, row 1 is chosen and MenuRows hides the menu again.
  ASSERT_TRUE(ui::Driver::chooseMenuRow(*container, ui::IndexPath::forRow(1, 0))) << ui::Driver::lastRefusal();
  EXPECT_EQ(rows->chosen, std::vector<int>{1});
  EXPECT_FALSE(container->isLeftMenuVisible());
  // A row the menu does not have leaves the menu as it was.
  EXPECT_FALSE(ui::Driver::chooseMenuRow(*container, ui::IndexPath::forRow(5, 0)));
  EXPECT_FALSE(container->isLeftMenuVisible());
  // The window releases the shared container before it is reset.
  window->setRootViewController(nullptr);
  ui::SideMenuContainer::resetSharedInstance();
}

}  // namespace
