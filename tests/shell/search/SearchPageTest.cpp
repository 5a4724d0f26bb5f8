// The search page against the demo portal: the results URL for keywords and types, the type
// list's animation on the manual clock, the bar's clear button, the template looks, and
// results links that stay in the page's own web view.
#include <gtest/gtest.h>

#include "demo/src/DemoBackend.h"
#include "foundation/Config.h"
#include "foundation/models/AppInfoModel.h"
#include "foundation/AppDelegate.h"
#include "platform/base/Url.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoading.h"
#include "platform/ui/NavigationBar.h"
#include "shell/NativePages.h"
#include "shell/bridge/ScreenRegistry.h"
#include "shell/conveniences/SkinImage.h"
#include "shell/more/OverflowTestFixture.h"
#include "shell/search/SearchViewController.h"

namespace {

using shell::QDPopView;
using shell::QDSearchBar;
using shell::QDSearchBarDelegate;
using shell::SearchViewController;

class SearchPageTest : public overflowtest::OverflowTest {
 protected:
  void SetUp() override {
    OverflowTest::SetUp();
    // This runs after the base SetUp, so the registration comes after that SetUp's reset of the
    // shared screen registry.
    shell::native_pages::registerAll();
  }

  // Launches the portal and opens the search page as the bars' native action does.
  std::shared_ptr<SearchViewController> openSearch(const std::string& appid) {
    launchDemo(appid);
    auto nav = tab(0);
    // The page comes from the registry as the bars' native action would make it. A null or wrongly
    // typed screen yields nullptr, and every test asserts on that before going on.
    auto screen = shell::ScreenRegistry::shared().screenWithClassName("SearchViewController");
    auto page = std::dynamic_pointer_cast<SearchViewController>(screen);
    if (!page) return nullptr;
    // It is pushed without animation onto the first tab's navigation controller, so after drain it
    // is the top page.
    nav->pushViewController(page, false);
    drain();
    return page;
  }

  // Types the keyword as a person would and presses the keyboard's search key.
  void search(SearchViewController& page, const std::string& keyword) {
    // Typing and pressing return go through the Driver, which refuses what a person could not do
    // and explains why in lastRefusal.
    auto field = page.aSearchBar()->searchField();
    ASSERT_TRUE(ui::Driver::type(*field, keyword)) << ui::Driver::lastRefusal();
    ASSERT_TRUE(ui::Driver::pressReturn(*field)) << ui::Driver::lastRefusal();
    // The search key starts a load in the page's own web view. Waiting for it to finish lets
    // callers read the final URL, HTML and status.
    ASSERT_TRUE(runUntil([&] { return !page.aWebView()->isLoading(); }));
  }

  // This takes a member pointer into the resource model and returns that skin field's image URL.
  // It uses EXPECT rather than ASSERT, so a portal without a skin still reaches url().
  static std::string skinURL(shell::skin_image::Field field) {
    EXPECT_NE(foundation::currentAppInfoModel()->resModel(), nullptr) << "the demo portal has a skin";
    return shell::skin_image::url(field);
  }
};

TEST_F(SearchPageTest, PushedWithTheBottomBarHiddenAndItsParts) {
  auto page = openSearch("1002");
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->hidesBottomBarWhenPushed());
  EXPECT_EQ(page->title(), "搜索");
  EXPECT_EQ(page->type(), 0u);
  EXPECT_EQ(page->aSearchBar()->placehoder(), "查找你想要的产品、商铺");
  EXPECT_EQ(page->aSearchBar()->leftButton()->currentTitle(), "产品");
  EXPECT_FALSE(page->popView()->isOpen());
  // A closed type list is a zero-sized frame at (25, 45). Open, it is (3, 45, 160, 160), as the
  // animation test shows.
  EXPECT_EQ(page->popView()->frame(), ui::Rect(25, 45, 0, 0));
  // Its table starts with the frame a closed list has, the one closing it leaves.
  EXPECT_EQ(page->popView()->aTableView()->frame(), ui::Rect(2, 2, 0, 0));
  // The list is in front of the web view.
  EXPECT_EQ(page->view()->subviews().back(), page->popView());
}

// One raw keyword and its percent-encoded form in the results URL. For example, "c++" becomes
// "c%2B%2B", because '+' is byte 0x2B and must not read as a space.
struct KeywordCase {
  const char* keyword;
  const char* escaped;  // as it stands in the URL
};

class KeywordTest : public SearchPageTest, public ::testing::WithParamInterface<KeywordCase> {};

TEST_P(KeywordTest, ResultsUrlCarriesTheKeywordAsOneValue) {
  const auto& c = GetParam();
  auto page = openSearch("1002");
  ASSERT_NE(page, nullptr);
  search(*page, c.keyword);
  const std::string root = foundation::Config::sharedConfig().hostURL();
  // The URL's type is the page's type plus one. A fresh page has type 0, so the URL carries
  // type=1.
  const std::string expected = root + "index.php?m=search&c=index&a=search&type=1&keyword=" + c.escaped + "&appid=1002";
  EXPECT_EQ(page->aWebView()->currentURL(), expected);
  // Whatever the keyword holds, the query has one keyword and the portal's own appid.
  auto items = base::url::queryItems(page->aWebView()->currentURL());
  int appids = 0;
  for (const auto& [key, value] : items) {
    if (key == "appid") {
      ++appids;
      EXPECT_EQ(value, "1002");
    }
    if (key == "keyword") { EXPECT_EQ(value, c.keyword); }
  }
  // Exactly one appid is allowed, whatever the keyword held.
  EXPECT_EQ(appids, 1);
  EXPECT_EQ(page->aWebView()->statusCode(), 200);
}

// The cases cover an empty keyword, non-ASCII text, the query's own delimiters, a space encoded as
// %20 rather than '+', plus signs, and URL reserved characters.
INSTANTIATE_TEST_SUITE_P(Keywords, KeywordTest,
                         ::testing::Values(KeywordCase{"", ""}, KeywordCase{"资讯", "%E8%B5%84%E8%AE%AF"},
                                           KeywordCase{"a&appid=9", "a%26appid%3D9"},
                                           KeywordCase{"x=y", "x%3Dy"}, KeywordCase{"two words", "two%20words"},
                                           KeywordCase{"c++", "c%2B%2B"}, KeywordCase{"p#q?/:", "p%23q%3F%2F%3A"}));

TEST_F(SearchPageTest, ChoosingATypeChangesTheButtonAndTheUrl) {
  auto page = openSearch("1002");
  ASSERT_NE(page, nullptr);
  auto pop = page->popView();
  ASSERT_TRUE(ui::Driver::tap(page->aSearchBar()->leftButton())) << ui::Driver::lastRefusal();
  // A full animation is needed before the rows are read; the list only takes its open state when
  // the animation ends.
  advance(QDPopView::kAnimationSeconds);
  ASSERT_TRUE(pop->isOpen());
  ASSERT_EQ(pop->aTableView()->numberOfRowsInSection(0), 3);
  EXPECT_EQ(pop->aTableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(2, 0))->textLabel()->text(), "资讯");

  ASSERT_TRUE(ui::Driver::selectRow(*pop->aTableView(), ui::IndexPath::forRow(2, 0))) << ui::Driver::lastRefusal();
  // The page's type is the chosen row's index. Row 2 gives type 2, and the left button takes that
  // row's title.
  EXPECT_EQ(page->type(), 2u);
  EXPECT_EQ(page->aSearchBar()->leftButton()->currentTitle(), "资讯");
  advance(QDPopView::kAnimationSeconds);
  // Choosing a row also closes the list, which is back at the closed frame after one animation.
  EXPECT_EQ(pop->frame(), ui::Rect(25, 45, 0, 0));

  search(*page, "展会");
  auto query = base::url::queryDictionary(page->aWebView()->currentURL());
  // Type 2 on the page gives type=3 in the URL, the plus-one rule again. The results HTML names
  // the chosen type.
  EXPECT_EQ(query["type"], "3");
  EXPECT_NE(page->aWebView()->html().find("类型：资讯"), std::string::npos);
}

TEST_F(SearchPageTest, TypeListOpensAndClosesOverTheAnimation) {
  auto page = openSearch("1002");
  ASSERT_NE(page, nullptr);
  auto pop = page->popView();
  auto leftButton = page->aSearchBar()->leftButton();

  ASSERT_TRUE(ui::Driver::tap(leftButton));
  // Nothing moves before the animation ends.
  advance(QDPopView::kAnimationSeconds / 2);
  EXPECT_EQ(pop->frame(), ui::Rect(25, 45, 0, 0));
  EXPECT_TRUE(pop->aTableView()->isHidden());
  advance(QDPopView::kAnimationSeconds / 2);
  EXPECT_EQ(pop->frame(), ui::Rect(3, 45, 160, 160));
  // The table sits 2 points inside the list's origin, at 156 by 155 within the 160 by 160 list.
  EXPECT_EQ(pop->aTableView()->frame(), ui::Rect(2, 2, 156, 155));
  EXPECT_FALSE(pop->aTableView()->isHidden());
  EXPECT_FALSE(pop->icon()->isHidden());
  EXPECT_EQ(pop->describe(), "open");

  // Closing is the reverse: the table and icon hide at the tap, and the frames shrink only when
  // the animation ends.
  ASSERT_TRUE(ui::Driver::tap(leftButton));
  EXPECT_TRUE(pop->aTableView()->isHidden());
  EXPECT_TRUE(pop->icon()->isHidden());
  advance(QDPopView::kAnimationSeconds);
  EXPECT_EQ(pop->frame(), ui::Rect(25, 45, 0, 0));
  EXPECT_EQ(pop->aTableView()->frame(), ui::Rect(2, 2, 0, 0));
  EXPECT_EQ(pop->describe(), "closed");

  // Two taps within one animation: the second reverses the first, and the list ends closed.
  ASSERT_TRUE(ui::Driver::tap(leftButton));
  ASSERT_TRUE(ui::Driver::tap(leftButton));
  advance(QDPopView::kAnimationSeconds);
  EXPECT_FALSE(pop->isOpen());
  EXPECT_EQ(pop->frame().width(), 0);
  EXPECT_TRUE(pop->aTableView()->isHidden());
}

// Making the bar first responder closes an open type list over one animation while the bar keeps
// focus.
TEST_F(SearchPageTest, BeginningToEditClosesTheTypeList) {
  auto page = openSearch("1002");
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(ui::Driver::tap(page->aSearchBar()->leftButton()));
  advance(QDPopView::kAnimationSeconds);
  ASSERT_TRUE(page->popView()->isOpen());
  ASSERT_TRUE(page->aSearchBar()->becomeFirstResponder());
  advance(QDPopView::kAnimationSeconds);
  EXPECT_FALSE(page->popView()->isOpen());
  EXPECT_EQ(page->popView()->frame(), ui::Rect(25, 45, 0, 0));
  EXPECT_TRUE(page->aSearchBar()->isFirstResponder());
}

TEST_F(SearchPageTest, ClearButtonCycle) {
  auto page = openSearch("1002");
  ASSERT_NE(page, nullptr);
  auto bar = page->aSearchBar();
  auto button = bar->searchButton();
  const auto icon = skinURL(&foundation::ResourceModel::search_icon);
  const auto clear = skinURL(&foundation::ResourceModel::search_clear);
  // Draining lets the skin images load into the button cache before the button's image is compared
  // with the cached one.
  drain();
  EXPECT_EQ(button->currentImage(), ui::ImageLoading::buttonCache().imageForURL(icon));
  EXPECT_FALSE(bar->isClear());

  // A tap on the icon before editing does nothing.
  ASSERT_TRUE(ui::Driver::tap(button));
  EXPECT_FALSE(bar->isClear());

  search(*page, "鞋");
  drain();
  // The search ends editing but leaves clear mode: the button still shows the clear image.
  EXPECT_FALSE(bar->isFirstResponder());
  // Pressing the search key resigns the field but does not leave clear mode, so the button keeps
  // the clear image.
  EXPECT_TRUE(bar->isClear());
  ASSERT_NE(ui::ImageLoading::buttonCache().imageForURL(clear), nullptr);
  EXPECT_EQ(button->currentImage(), ui::ImageLoading::buttonCache().imageForURL(clear));

  // In clear mode a tap empties the text, leaves clear mode and brings back the search icon.
  ASSERT_TRUE(ui::Driver::tap(button));
  drain();
  EXPECT_FALSE(bar->isClear());
  EXPECT_EQ(bar->text(), "");
  EXPECT_EQ(button->currentImage(), ui::ImageLoading::buttonCache().imageForURL(icon));
}

// Portal 1016 uses template one.
TEST_F(SearchPageTest, TemplateOneDrawsItsOutlineAndHasNoTextButton) {
  auto page = openSearch("1016");
  ASSERT_NE(page, nullptr);
  auto bar = page->aSearchBar();
  EXPECT_EQ(bar->textSearchButton(), nullptr);
  EXPECT_EQ(ui::Driver::findButton(*page->view(), "搜索"), nullptr);
  auto outline = bar->roundedView();
  // The outline is drawn, not an image: 10 points narrower than the bar, with no image view.
  EXPECT_EQ(outline->frame().width(), bar->frame().width() - 10);
  EXPECT_EQ(outline->searchBarImageView(), nullptr);
  const auto drawing = outline->drawRect(outline->bounds());
  // Five draw commands. The first clips to a rounded rect of radius 12, 4 points down and 32 high;
  // commands 3 and 4 stroke, and 3 has radius 16.
  ASSERT_EQ(drawing.size(), 5u);
  using Kind = shell::RoundedView::DrawCommand::Kind;
  EXPECT_EQ(drawing[0].kind, Kind::ClipRoundedRect);
  EXPECT_EQ(drawing[0].rect, ui::Rect(0, 4, outline->frame().width(), 32));
  EXPECT_EQ(drawing[0].radius, 12);
  EXPECT_EQ(drawing[3].kind, Kind::StrokeRoundedRect);
  EXPECT_EQ(drawing[3].radius, 16);
  EXPECT_EQ(drawing[4].kind, Kind::StrokeRoundedRect);
  EXPECT_NE(outline->describe().find("stroke rounded"), std::string::npos);
  // Both strokes draw with the navigation bar's look, a pattern of its background image,
  // and the dump says so.
  auto barImage = page->navigationController()->navigationBar()->barBackgroundImage();
  ASSERT_NE(barImage, nullptr);
  // Both strokes use the navigation bar's background image as a pattern and set no plain colour.
  for (std::size_t i : {3u, 4u}) {
    EXPECT_EQ(drawing[i].strokeColor.patternImage, barImage);
    EXPECT_FALSE(drawing[i].strokeColor.color.has_value());
  }
  EXPECT_NE(outline->describe().find("r=16 pattern=" + barImage->describe() + "]"), std::string::npos)
      << outline->describe();
  // A bar given no line colour strokes in its default red.
  auto plain = QDSearchBar::init();
  const auto plainDrawing = plain->roundedView()->drawRect(plain->roundedView()->bounds());
  ASSERT_EQ(plainDrawing.size(), 5u);
  EXPECT_EQ(plainDrawing[3].strokeColor.color, ui::Color::rgba(0.79, 0.25, 0.28));
  EXPECT_EQ(plainDrawing[3].strokeColor.patternImage, nullptr);
  EXPECT_NE(plain->roundedView()->describe().find(" color=" + ui::Color::rgba(0.79, 0.25, 0.28).hexString() + "]"),
            std::string::npos)
      << plain->roundedView()->describe();
  // Without a text button, the search button's centre sits 25 points from the bar's right edge.
  // The skin template below puts it 69 in.
  EXPECT_EQ(bar->searchButton()->center().x, bar->frame().width() - 25);

  // The keyboard's search key is the only way to search.
  search(*page, "茶");
  EXPECT_NE(page->aWebView()->currentURL().find("a=search"), std::string::npos);
}

// Templates other than one draw nothing in the outline. They show the skin image view and add a 44
// by 44 text button 50 points from the right.
TEST_F(SearchPageTest, OtherTemplatesShowTheSkinBarAndSearchWithTheTextButton) {
  auto page = openSearch("1002");
  ASSERT_NE(page, nullptr);
  auto bar = page->aSearchBar();
  ASSERT_NE(bar->textSearchButton(), nullptr);
  EXPECT_EQ(bar->textSearchButton()->currentTitle(), "搜索");
  EXPECT_EQ(bar->textSearchButton()->frame(), ui::Rect(bar->frame().width() - 50, 0, 44, 44));
  EXPECT_TRUE(bar->roundedView()->drawRect(bar->roundedView()->bounds()).empty());
  ASSERT_NE(bar->roundedView()->searchBarImageView(), nullptr);
  EXPECT_EQ(bar->searchButton()->center().x, bar->frame().width() - 69);

  // The text is set directly, with no typing or return key, so only the text button's tap can
  // start this search.
  bar->setText("灯");
  ASSERT_TRUE(ui::Driver::tap(bar->textSearchButton())) << ui::Driver::lastRefusal();
  ASSERT_TRUE(runUntil([&] { return !page->aWebView()->isLoading(); }));
  EXPECT_EQ(base::url::queryDictionary(page->aWebView()->currentURL())["keyword"], "灯");
}

// The navigation depth is recorded before the search, so it can be shown unchanged after the link
// is followed.
TEST_F(SearchPageTest, ResultLinksStayInTheSameWebView) {
  auto page = openSearch("1002");
  ASSERT_NE(page, nullptr);
  auto nav = tab(0);
  const auto depth = nav->viewControllers().size();
  search(*page, "茶");
  const std::string link = foundation::Config::sharedConfig().hostURL() +
                           "index.php?m=content&c=index&a=show&id=1&appid=1002";
  ASSERT_NE(page->aWebView()->html().find(link), std::string::npos) << page->aWebView()->html();
  EXPECT_TRUE(page->aWebView()->followLink(link));
  ASSERT_TRUE(runUntil([&] { return !page->aWebView()->isLoading(); }));
  EXPECT_EQ(page->aWebView()->currentURL(), link);
  // Following a results link loads it in the same web view. No page is pushed, and the search page
  // stays on top.
  EXPECT_EQ(nav->viewControllers().size(), depth);
  EXPECT_EQ(nav->topViewController(), page);
}

// A delegate that answers only the search key: the bar asks before each call.
class SearchKeyOnly : public QDSearchBarDelegate {
 public:
  bool respondsToOperation(Operation operation) const override { return operation == Operation::SearchButtonClicked; }
  bool searchBarShouldBeginEditing(QDSearchBar&) override {
    ++unexpected;
    return false;
  }
  void searchBarSelectedAction(QDSearchBar&, ui::Button&) override { ++unexpected; }
  void searchBarTextDidChange(QDSearchBar&, const std::string&) override { ++unexpected; }
  void searchBarTextDidBeginEditing(QDSearchBar&) override { ++unexpected; }
  void searchBarTextDidEndEditing(QDSearchBar&) override { ++unexpected; }
  void searchBarSearchButtonClicked(QDSearchBar&) override { ++searches; }
  int unexpected = 0;
  int searches = 0;
};

TEST_F(SearchPageTest, BarSendsOnlyWhatItsDelegateAnswers) {
  auto bar = QDSearchBar::init();
  auto delegate = std::make_shared<SearchKeyOnly>();
  bar->setDelegate(delegate);
  auto field = bar->searchField();
  // Without an answer the field may begin editing.
  EXPECT_TRUE(field->becomeFirstResponder());
  EXPECT_TRUE(bar->isClear());
  field->typeText("ab");
  EXPECT_EQ(bar->text(), "ab");
  // The left button's action is sent directly, bypassing the Driver. The delegate does not answer
  // the selected action, so nothing is sent.
  bar->leftButton()->sendActions(ui::ControlEventTouchUpInside);
  EXPECT_TRUE(field->pressReturn());
  bar->resignFirstResponder();
  EXPECT_FALSE(field->isEditing());
  // Only the return key reached the delegate, exactly once.
  EXPECT_EQ(delegate->searches, 1);
  EXPECT_EQ(delegate->unexpected, 0);

  // No delegate at all: nothing is sent and nothing breaks.
  auto lone = QDSearchBar::init();
  EXPECT_TRUE(lone->searchField()->becomeFirstResponder());
  EXPECT_TRUE(lone->searchField()->pressReturn());
}

}  // namespace
