// A page's control bars: mapping of bars, items, actions and styles, and the selection of
// a top bar's title, centre and side items.
#include <gtest/gtest.h>

#include "foundation/models/ControlsBarModel.h"
#include "foundation/models/ColorHelpers.h"
#include "platform/base/Log.h"

namespace {

using Json = nlohmann::json;
using foundation::ControlsBarModel;
using foundation::ControlsItemModel;

// Maps the parsed text, reporting a failure as a test error, and returns the model, which is null
// when mapping failed.
std::shared_ptr<ControlsBarModel> bar(const std::string& text) {
  auto r = ControlsBarModel::fromJSON(Json::parse(text));
  EXPECT_TRUE(r) << text << ": " << r.error().message;
  return r.value();
}

// position 1 is kPositionTop and item type 4 is kTypeTitle; the index arrives as the text 2; a
// colour without # still reads, so fff is white; the height keeps its fraction; topTitleColor
// comes from the title item's textColor, #ff0000.
TEST(ControlsBarModel, MapsABarWithItsItems) {
  auto b = bar(R"({
    "css": {"background": "http://h/top.png", "background-color": "#00ff00", "textColor": "fff",
            "width": 60, "height": 44.5, "padding": 2},
    "effect": "e", "layout": "l", "position": 1, "type": 7,
    "node": [
      {"css": {"textColor": "#ff0000"}, "href": {"type": 2, "action": "go();"},
       "icon": "http://h/i.png", "text": "A", "index": "2", "type": 4},
      {"href": {"type": 3, "action": "search"}, "index": "0", "type": 3}
    ]})");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->position(), ControlsBarModel::kPositionTop);
  EXPECT_EQ(b->type(), 7u);
  EXPECT_EQ(b->effect().text(), "e");
  EXPECT_EQ(b->layout().text(), "l");
  ASSERT_TRUE(b->css());
  EXPECT_EQ(b->css()->background().text(), "http://h/top.png");
  EXPECT_EQ(b->css()->backgroundColor(), ui::Color::rgba(0, 1, 0, 1));
  EXPECT_EQ(b->css()->textColor(), ui::Color::whiteColor());
  EXPECT_EQ(b->css()->width(), 60);
  EXPECT_EQ(b->css()->height(), 44.5);
  EXPECT_EQ(b->css()->padding(), 2);
  ASSERT_TRUE(b->items());
  ASSERT_EQ(b->items()->size(), 2u);
  const auto& first = (*b->items())[0];
  EXPECT_EQ(first->text().text(), "A");
  EXPECT_EQ(first->icon().text(), "http://h/i.png");
  EXPECT_EQ(first->index(), 2u);
  EXPECT_EQ(first->type(), ControlsItemModel::kTypeTitle);
  ASSERT_TRUE(first->href());
  EXPECT_EQ(first->href()->type(), 2u);
  EXPECT_EQ(first->href()->action().text(), "go();");
  EXPECT_EQ((*b->items())[1]->href()->action().text(), "search");
  EXPECT_EQ(b->topTitleColor(), ui::Color::rgba(1, 0, 0, 1));
}

TEST(ControlsBarModel, ItemsThatFailToMapFailTheWholeBar) {
  // Strict fields fail the whole bar: an index must be a text within slots 0 to 4, an item type a
  // number and not 2, position and bar type non-null numbers, and node an array of objects; a
  // non-empty object as node fails too.
  const char* const cases[] = {
      R"({"node": [{"index": 2, "type": 3}]})",      // index as a number
      R"({"node": [{"index": "2", "type": "3"}]})",  // type as a text
      R"({"node": [{"index": "5", "type": 3}]})",
      R"({"node": [{"index": null}]})",
      R"({"node": [{"type": null}]})",
      R"({"node": [{"type": 2}]})",
      R"({"node": [{"index": "1", "type": 3}, "x"]})",  // an element that is not an object
      R"({"node": "items"})",                            // "node" not an array
      R"({"node": 3})",
      R"({"node": {"a": {"index": "1"}}})",
      R"({"position": null})",
      R"({"type": null})",
      R"({"position": "1"})",
  };
  for (const char* text : cases) {
    auto r = ControlsBarModel::fromJSON(Json::parse(text));
    EXPECT_FALSE(r) << text;
    EXPECT_FALSE(r.value());
    EXPECT_FALSE(r.error().message.empty());
  }
}

TEST(ControlsBarModel, NodeAbsentNullOrEmpty) {
  struct Case {
    const char* json;
    bool hasItems;
  };
  // Absent node gives no item list; null, an empty object or an empty array give an empty one. In
  // each case position is 0 and no title, centre or side item is picked.
  const Case cases[] = {{R"({})", false}, {R"({"node": null})", true},
                        {R"({"node": {}})", true}, {R"({"node": []})", true}};
  for (const auto& c : cases) {
    auto b = bar(c.json);
    ASSERT_TRUE(b);
    EXPECT_EQ(static_cast<bool>(b->items()), c.hasItems) << c.json;
    if (b->items()) { EXPECT_TRUE(b->items()->empty()); }
    EXPECT_EQ(b->position(), 0u);
    EXPECT_TRUE(b->topTitle().isNil());
    EXPECT_FALSE(b->topTitleColor());
    EXPECT_TRUE(b->cententItem().empty());
    EXPECT_TRUE(b->leftItem().empty());
    EXPECT_TRUE(b->rightItem().empty());
  }
}

// A broken style or action drops only that sub-object while the bar and its item still map; nulls
// here drop it too, unlike a null position or type, which fail the bar.
TEST(ControlsBarModel, BrokenStylesAndActionsAreDroppedNotTheBar) {
  const char* const cases[] = {
      R"({"css": {"background-color": 255}, "node": [{"css": {"width": null}, "href": {"type": 5}}]})",
      R"({"css": {"textColor": ["#fff"]}, "node": [{"css": {"height": "44"}, "href": {"type": null}}]})",
      R"({"css": "plain", "node": [{"css": 1, "href": "http://h/x"}]})",
      R"({"css": {"padding": null}, "node": [{"css": {"textColor": {}}, "href": {"type": "1"}}]})",
  };
  for (const char* text : cases) {
    auto b = bar(text);
    ASSERT_TRUE(b) << text;
    EXPECT_FALSE(b->css()) << text;
    ASSERT_EQ(b->items()->size(), 1u) << text;
    EXPECT_FALSE((*b->items())[0]->css()) << text;
    EXPECT_FALSE((*b->items())[0]->href()) << text;
  }
}

TEST(ControlsBarModel, StyleDetails) {
  // A null colour leaves the colour empty; the hyphenated key is the only background
  // colour read; an action without type maps with type 0.
  auto b = bar(R"({"css": {"background-color": null, "textColor": "#ffffff00"},
                   "node": [{"css": {"backgroundColor": "#fff"}, "href": {"action": "x"}}]})");
  ASSERT_TRUE(b && b->css());
  EXPECT_FALSE(b->css()->backgroundColor());
  EXPECT_EQ(b->css()->textColor(), ui::Color::rgba(1, 1, 1, 0));
  const auto& item = (*b->items())[0];
  ASSERT_TRUE(item->css());
  EXPECT_FALSE(item->css()->backgroundColor());
  ASSERT_TRUE(item->href());
  EXPECT_EQ(item->href()->type(), 0u);
}

// Items described as "<index>/<type>/<text>", index "" and type 0 meaning absent.
std::string nodeOf(std::initializer_list<const char*> items) {
  Json node = Json::array();
  // For example 2/4/A becomes index text 2, type 4 and text A, and /3/noindex has no index key;
  // every bar built here has position 1.
  for (std::string spec : items) {
    auto p1 = spec.find('/'), p2 = spec.find('/', p1 + 1);
    Json item = Json::object();
    std::string index = spec.substr(0, p1);
    int type = std::stoi(spec.substr(p1 + 1, p2 - p1 - 1));
    std::string text = spec.substr(p2 + 1);
    if (!index.empty()) item["index"] = index;
    if (type) item["type"] = type;
    if (!text.empty()) item["text"] = text;
    node.push_back(item);
  }
  return Json{{"position", 1}, {"node", node}}.dump();
}

// Joins the texts with a comma after each and - for an item without text, giving for example
// L1,L0,.
std::string texts(const ControlsBarModel::Items& items) {
  std::string out;
  for (const auto& item : items) out += item->text().textOr("-") + ",";
  return out;
}

// Slot 2 is the centre, 0 and 1 the left and 3 and 4 the right. Each side lists higher slots
// first, so L1 before L0 and R4 before R3 whatever the list order. The top title is the first
// type-4 item in slot 2; the centre is decided by the last slot-2 item, a button for type 3 or its
// text for type 4.
TEST(ControlsBarModel, Selection) {
  struct Case {
    std::string node;
    std::string topTitle;     // "" for nil
    std::string centre;       // "item:<text>", "text:<text>" or "" for nil
    std::string left, right;  // texts in order
  };
  const Case cases[] = {
      {nodeOf({"2/4/A"}), "A", "text:A", "", ""},
      // The last centre item decides; the title is still the first type-4 one.
      {nodeOf({"2/4/A", "2/3/btn"}), "A", "item:btn", "", ""},
      {nodeOf({"2/4/A", "2/4/B"}), "A", "text:B", "", ""},
      {nodeOf({"2/3/btn", "2/4/A"}), "A", "text:A", "", ""},
      // A type-4 centre item without text gives no centre.
      {nodeOf({"2/3/btn", "2/4/"}), "", "", "", ""},
      {nodeOf({"0/3/L0", "1/3/L1", "3/3/R3", "4/3/R4"}), "", "", "L1,L0,", "R4,R3,"},
      {nodeOf({"4/3/R4", "3/3/R3", "0/3/L0", "1/3/L1"}), "", "", "L1,L0,", "R4,R3,"},
      // Equal slots keep list order; titles and typeless items are picked by none.
      {nodeOf({"1/3/a", "0/3/b", "1/3/c", "0/4/t", "3/4/u", "1/0/n"}), "", "", "a,c,b,", ""},
      // An item without index sits in slot 0, a left slot.
      {nodeOf({"/3/noindex", "/4/t"}), "", "", "noindex,", ""},
  };
  for (const auto& c : cases) {
    auto b = bar(c.node);
    ASSERT_TRUE(b) << c.node;
    EXPECT_EQ(b->topTitle().textOr(""), c.topTitle) << c.node;
    auto centre = b->cententItem();
    // The centre holds either a button item or a title text; neither means empty.
    std::string got = centre.button ? "item:" + centre.button->text().textOr("")
                      : !centre.title.isNil() ? "text:" + centre.title.textOr("")
                                              : "";
    EXPECT_EQ(got, c.centre) << c.node;
    EXPECT_EQ(centre.empty(), c.centre.empty()) << c.node;
    EXPECT_EQ(texts(b->leftItem()), c.left) << c.node;
    EXPECT_EQ(texts(b->rightItem()), c.right) << c.node;
  }
}

// Only the first title item's textColor counts; it has none, so the second item's colour is not
// used.
TEST(ControlsBarModel, TopTitleColourComesFromTheFirstTitleItem) {
  auto b = bar(R"({"node": [{"index": "2", "type": 4, "text": "A"},
                            {"index": "2", "type": 4, "text": "B", "css": {"textColor": "#000"}}]})");
  EXPECT_EQ(b->topTitle().text(), "A");
  EXPECT_FALSE(b->topTitleColor());
}

// Array elements that are not objects or fail to map, such as the one with a numeric index, are
// dropped with a log line; a node that is not an array gives no bars.
TEST(ControlsBarModel, BarsFromNodeKeepTheBarsThatMap) {
  base::log::Capture log;
  auto bars = ControlsBarModel::barsFromNode(Json::parse(R"([
      {"position": 1}, "x", {"position": 2, "node": [{"index": 2}]}, null, {"position": 2}])"));
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0]->position(), 1u);
  EXPECT_EQ(bars[1]->position(), 2u);
  EXPECT_TRUE(log.contains("control bar left out"));
  for (const Json& node : std::vector<Json>{Json(), Json("x"), Json::object({{"position", 1}})}) {
    EXPECT_TRUE(ControlsBarModel::barsFromNode(node).empty()) << node.dump();
  }
}

// CSS reads the hyphenated background-color but the camel-case textColor.
TEST(ControlsBarModel, KeyTables) {
  EXPECT_EQ(ControlsBarModel::JSONKeyPathsByPropertyKey().at("items"), "node");
  EXPECT_EQ(foundation::CSSModel::JSONKeyPathsByPropertyKey().at("backgroundColor"),
            "background-color");
  EXPECT_EQ(foundation::CSSModel::JSONKeyPathsByPropertyKey().at("textColor"), "textColor");
  EXPECT_EQ(ControlsItemModel::JSONKeyPathsByPropertyKey().size(), 6u);
  EXPECT_EQ(foundation::HerfModel::JSONKeyPathsByPropertyKey().size(), 2u);
}

}  // namespace
