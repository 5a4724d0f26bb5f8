// Page control bars, asked for at the page's own URL with "node".
#include <set>

#include <gtest/gtest.h>

#include "demo/DemoTestFixture.h"

namespace demotest {
namespace {

using PageBarsTest = DemoBackendTest;

// Takes the page (a=) and the node separately, so a page can be asked for another node's bars.
std::string barsRoute(const std::string& page, const std::string& node) {
  return "index.php?m=content&c=index&a=" + page + "&appid=1001&node=" + node;
}

// Returns the first bar at the position (1 top, 2 bottom in these tests) or nullptr; the pointer
// points into answer, which must outlive it.
const nlohmann::json* barAt(const nlohmann::json& answer, int position) {
  for (const auto& bar : answer["node"]) {
    if (bar["position"] == position) return &bar;
  }
  return nullptr;
}

TEST_F(PageBarsTest, BarsByNode) {
  struct Case {
    const char* node;
    bool top;
    int bottomItems;  // -1: no bottom bar
  };
  // member and contact have a top bar but no bottom bar.
  const Case cases[] = {{"index", true, 5}, {"lists", true, 2}, {"show", true, 3},
                        {"cart", true, 4},  {"member", true, -1}, {"news", true, 2},
                        {"shop", true, 5},  {"contact", true, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.node);
    auto answer = post(barsRoute(c.node, c.node));
    ASSERT_TRUE(answer["node"].is_array());
    EXPECT_EQ(barAt(answer, 1) != nullptr, c.top);
    const auto* bottom = barAt(answer, 2);
    if (c.bottomItems < 0) {
      EXPECT_EQ(bottom, nullptr);
    } else {
      ASSERT_NE(bottom, nullptr);
      // Checks the number of items in the bottom bar.
      EXPECT_EQ((*bottom)["node"].size(), static_cast<std::size_t>(c.bottomItems));
    }
  }
}

// The settings screen's pages share "a=index" (so "node=index") with the home page; each gets
// a top bar of its own title, not the home page's bars.
TEST_F(PageBarsTest, SettingsPagesHaveBarsOfTheirOwn) {
  struct Case {
    const char* m;
    const char* title;
  };
  for (const Case& c : {Case{"about", "关于我们"}, Case{"feedback", "意见反馈"}, Case{"unioninfo", "联盟信息"}}) {
    SCOPED_TRACE(c.m);
    auto answer = post(std::string("index.php?m=") + c.m + "&c=index&a=index&appid=1001&node=index");
    const auto* top = barAt(answer, 1);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(barAt(answer, 2), nullptr);
    std::set<std::string> texts;
    // Items without text add "", so equality with the single title fails if any top item lacks it.
    for (const auto& item : (*top)["node"]) texts.insert(item.value("text", ""));
    EXPECT_EQ(texts, std::set<std::string>{c.title});
  }
  // The home page keeps its own.
  auto home = post("index.php?m=content&c=index&a=index&appid=1001&node=index");
  // The home page must still have its bottom bar.
  ASSERT_NE(barAt(home, 2), nullptr);
}

// Across every node with bars, each bar and item must have the field types the client reads, and
// the href types and native actions seen must be exactly the expected sets.
TEST_F(PageBarsTest, ItemsFollowTheBarFormat) {
  std::set<int> actionTypes;
  std::set<std::string> nativeActions;
  for (const char* node : {"index", "lists", "show", "cart", "member", "news", "shop"}) {
    auto answer = post(barsRoute(node, node));
    for (const auto& bar : answer["node"]) {
      ASSERT_TRUE(bar["css"].is_object());
      EXPECT_TRUE(bar["css"].contains("background-color"));
      EXPECT_TRUE(bar["position"].is_number());
      EXPECT_TRUE(bar["type"].is_number());
      for (const auto& item : bar["node"]) {
        // "index" is a text and "type" a number: the client maps no other forms.
        ASSERT_TRUE(item["index"].is_string()) << item;
        // The slot index must be a string from "0" to "4".
        EXPECT_TRUE(std::set<std::string>({"0", "1", "2", "3", "4"}).count(item["index"]));
        ASSERT_TRUE(item["type"].is_number()) << item;
        EXPECT_TRUE(item["type"] == 3 || item["type"] == 4);
        if (item.contains("href")) {
          actionTypes.insert(item["href"]["type"].get<int>());
          if (item["href"]["type"] == 3) nativeActions.insert(item["href"]["action"]);
          if (item["href"]["type"] == 1) {
            // Type-1 actions must start with this server's root.
            EXPECT_EQ(item["href"]["action"].get<std::string>().rfind(backend->rootURL(), 0), 0u);
          }
        }
      }
    }
  }
  // Equality, not inclusion: every type must appear and no other.
  EXPECT_EQ(actionTypes, (std::set<int>{1, 2, 3}));
  EXPECT_EQ(nativeActions, (std::set<std::string>{"search", "login", "slideMenu"}));
}

TEST_F(PageBarsTest, TopBarOfHomeHasTitleCentreAndBothSides) {
  auto answer = post(barsRoute("index", "index"));
  const auto* top = barAt(answer, 1);
  ASSERT_NE(top, nullptr);
  std::set<std::string> slots;
  // "2" is the centre slot; "0"/"1" and "3"/"4" are the two sides, at least one of each required.
  for (const auto& item : (*top)["node"]) slots.insert(item["index"]);
  EXPECT_TRUE(slots.count("2"));
  EXPECT_TRUE(slots.count("0") || slots.count("1"));
  EXPECT_TRUE(slots.count("3") || slots.count("4"));

  // The product list has a centre button after its title: the last centre item decides.
  auto lists = post(barsRoute("lists", "lists"));
  const auto& items = (*barAt(lists, 1))["node"];
  // Stays 0 if there is no centre item, which fails the check below.
  int lastCentreType = 0;
  for (const auto& item : items) {
    if (item["index"] == "2") lastCentreType = item["type"];
  }
  EXPECT_EQ(lastCentreType, 3);
}

TEST_F(PageBarsTest, SelfTargetNodeAndSessionParameterAreAccepted) {
  // The page container appends "&node=index" to whatever page it loads with "self".
  auto answer = post("index.php?m=content&c=index&a=show&id=1&appid=1001&session_id=abc&node=index");
  // Two bars are expected: the home node's top and bottom.
  EXPECT_EQ(answer["node"].size(), 2u);
}

TEST_F(PageBarsTest, UnknownNodeHasNoBars) {
  auto answer = post(barsRoute("index", "no_such_node"));
  ASSERT_TRUE(answer["node"].is_array());
  // An unknown node gets an empty array, not a refusal.
  EXPECT_TRUE(answer["node"].empty());
}

TEST_F(PageBarsTest, BarRequestWithoutFrameIsRefused) {
  // An empty body carries no public parameters, so even a bar request is refused with flag 0.
  auto res = client->Post(("/" + barsRoute("index", "index")).c_str(), "",
                          "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  EXPECT_EQ(nlohmann::json::parse(res->body)["flag"], 0);
}

}  // namespace
}  // namespace demotest
