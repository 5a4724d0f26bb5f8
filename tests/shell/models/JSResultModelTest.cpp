// The JSON a page's script hands to the bridge.
#include <gtest/gtest.h>

#include "shell/models/JSResultModel.h"

namespace {

using Json = nlohmann::json;
using shell::JSResultModel;

// Only url, target and content are mapped, matching the three key paths; trade_no and price are
// dropped, and content keeps its raw object.
TEST(JSResultModel, MapsUrlTargetAndContent) {
  auto r = JSResultModel::fromJSON(Json::parse(R"({
      "url": "share", "target": "wxpay", "content": {"cnt": "text", "url": "http://h/p"},
      "trade_no": "T1", "price": "0.01"})"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->url().text(), "share");
  EXPECT_EQ(r->target().text(), "wxpay");
  EXPECT_EQ(r->content().raw()["cnt"], "text");
  EXPECT_EQ(JSResultModel::JSONKeyPathsByPropertyKey().size(), 3u);
}

// Matching is exact: only the strings blank and refreshNode count, so case, a trailing space,
// other types, null or a missing key give neither.
TEST(JSResultModel, TargetTests) {
  struct Case {
    const char* json;
    bool newTab, refresh;
  };
  const Case cases[] = {
      {R"({"target": "blank"})", true, false},
      {R"({"target": "refreshNode"})", false, true},
      {R"({"target": "self"})", false, false},
      {R"({"target": "Blank"})", false, false},
      {R"({"target": "blank "})", false, false},
      {R"({"target": "refreshnode"})", false, false},
      {R"({"target": 1})", false, false},
      {R"({"target": ["blank"]})", false, false},
      {R"({"target": null})", false, false},
      {R"({})", false, false},
  };
  for (const auto& c : cases) {
    auto r = JSResultModel::fromJSON(Json::parse(c.json));
    ASSERT_TRUE(r) << c.json;
    EXPECT_EQ(r->isNewOpenTab(), c.newTab) << c.json;
    EXPECT_EQ(r->isRefresNode(), c.refresh) << c.json;
  }
}

// A number under url is kept but gives no text, and mapping still succeeds.
TEST(JSResultModel, ValuesOfOtherTypesCountAsMissingText) {
  auto r = JSResultModel::fromJSON(Json::parse(R"({"url": 5, "content": "c"})"));
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->url().text());
  EXPECT_TRUE(r->url().isNumber());
  EXPECT_EQ(r->content().text(), "c");
}

// A top level that is not an object fails with a non-empty error message.
TEST(JSResultModel, ResultThatIsNotAnObjectGivesNoModel) {
  for (const char* text : {"null", "[]", "\"blank\"", "3", "true"}) {
    auto r = JSResultModel::fromJSON(Json::parse(text));
    EXPECT_FALSE(r) << text;
    EXPECT_FALSE(r.error().message.empty());
  }
}

}  // namespace
