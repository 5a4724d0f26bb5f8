// The model mapper's contract, on small models declared here.
#include <gtest/gtest.h>

#include "platform/json/Mapper.h"

namespace {

using Json = nlohmann::json;

struct Leaf {
  json::Value name;
  static const json::Table<Leaf>& jsonTable() {
    static const json::Table<Leaf> table{"Leaf", {json::value("name", "n", &Leaf::name)}};
    return table;
  }
};

struct Sample {
  json::Value title;         // "title_key"
  json::Value own;           // not in the key table: read from "own"
  unsigned long kind = 0;      // value mapping "1" -> 1, "2" -> 2
  std::optional<unsigned long> level;  // value mapping 3 -> 3, optional: no result is empty
  double width = 0;            // plain number
  std::shared_ptr<Leaf> leaf;  // nested model
  std::optional<json::ModelList<Leaf>> leaves;  // nested model array

  static const json::Table<Sample>& jsonTable() {
    using namespace ::json;
    static const Table<Sample> table{
        "Sample",
        {
            value("title", "title_key", &Sample::title),
            value("own", &Sample::own),
            transformed("kind", "k", &Sample::kind,
                        valueMapping<unsigned long>({{"1", 1}, {"2", 2}})),
            transformed("level", "level", &Sample::level, valueMapping<unsigned long>({{3, 3}})),
            number("width", "width", &Sample::width),
            model("leaf", "leaf", &Sample::leaf),
            modelArray("leaves", "leaves", &Sample::leaves),
        }};
    return table;
  }
};

TEST(Mapper, MapsEveryKindOfBinding) {
  auto r = json::fromJSON<Sample>(Json::parse(R"({
      "title_key": "T", "own": 7, "k": "2", "level": 3, "width": 12.5,
      "leaf": {"n": "a"}, "leaves": [{"n": "b"}, "x", {"n": "c"}, null, 5, {"n": null}],
      "unknown": true})"));
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(r->title.text(), "T");
  // A number under a text property stays a number.
  EXPECT_TRUE(r->own.isNumber());
  EXPECT_EQ(r->own.integerValue(), 7);
  EXPECT_FALSE(r->own.text());
  EXPECT_EQ(r->kind, 2u);
  EXPECT_EQ(r->level, 3u);
  EXPECT_DOUBLE_EQ(r->width, 12.5);
  ASSERT_TRUE(r->leaf);
  EXPECT_EQ(r->leaf->name.text(), "a");
  ASSERT_TRUE(r->leaves);
  ASSERT_EQ(r->leaves->size(), 3u);
  EXPECT_EQ((*r->leaves)[0]->name.text(), "b");
  EXPECT_EQ((*r->leaves)[1]->name.text(), "c");
  EXPECT_TRUE((*r->leaves)[2]->name.isNil());
}

TEST(Mapper, MissingKeysKeepInitialValues) {
  auto r = json::fromJSON<Sample>(Json::object());
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->title.isNil());
  EXPECT_EQ(r->kind, 0u);
  EXPECT_FALSE(r->level);
  EXPECT_EQ(r->width, 0);
  EXPECT_FALSE(r->leaf);
  EXPECT_FALSE(r->leaves);
}

TEST(Mapper, NullIsNoValue) {
  auto r = json::fromJSON<Sample>(
      Json::parse(R"({"title_key": null, "level": null, "leaf": null, "leaves": null})"));
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_TRUE(r->title.isNil());
  EXPECT_FALSE(r->level);
  EXPECT_FALSE(r->leaf);
  EXPECT_FALSE(r->leaves);
}

TEST(Mapper, NestedValuesThatDoNotMapGiveNoResult) {
  auto r = json::fromJSON<Sample>(Json::parse(R"({"leaf": "x", "leaves": {"n": "a"}})"));
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_FALSE(r->leaf);
  EXPECT_FALSE(r->leaves);
}

TEST(Mapper, ValueMappingCountsTheJsonType) {
  struct Case {
    const char* json;
    bool maps;
    unsigned long kind;
  };
  const Case cases[] = {
      {R"({"k": "1"})", true, 1},  {R"({"k": "2"})", true, 2}, {R"({})", true, 0},
      {R"({"k": 1})", false, 0},   {R"({"k": "3"})", false, 0}, {R"({"k": null})", false, 0},
      {R"({"k": " 1"})", false, 0}, {R"({"k": true})", false, 0},
  };
  for (const auto& c : cases) {
    auto r = json::fromJSON<Sample>(Json::parse(c.json));
    EXPECT_EQ(static_cast<bool>(r), c.maps) << c.json;
    if (r) {
      EXPECT_EQ(r->kind, c.kind) << c.json;
    } else {
      EXPECT_FALSE(r.value());
      EXPECT_NE(r.error().message.find("kind"), std::string::npos) << r.error().message;
    }
  }
  // An optional property takes "no result" as empty instead of failing.
  auto r = json::fromJSON<Sample>(Json::parse(R"({"level": "3"})"));
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->level);
}

TEST(Mapper, NumberPropertiesRejectNullAndOtherTypes) {
  for (const char* text : {R"({"width": null})", R"({"width": "12"})", R"({"width": [1]})"}) {
    auto r = json::fromJSON<Sample>(Json::parse(text));
    EXPECT_FALSE(r) << text;
    EXPECT_NE(r.error().message.find("width"), std::string::npos) << r.error().message;
  }
}

// The error quotes the wrong value in at most 40 characters, written no further: a value too
// deep to serialise, or text that is not UTF-8, gives the same short error.
TEST(Mapper, ErrorsQuoteWrongValuesBriefly) {
  Json deep = 1;
  for (int i = 0; i < 200000; ++i) {
    Json outer = Json::array();
    outer.push_back(std::move(deep));
    deep = std::move(outer);
  }
  struct Case { Json width; std::string quoted; };
  Case cases[] = {
      {std::move(deep), std::string(37, '[') + "..."},
      {Json(std::string(1000000, 'w')), "\"" + std::string(36, 'w') + "..."},
      {Json("\xFF"), "\"\xEF\xBF\xBD\""},
  };
  for (auto& c : cases) {
    Json in = Json::object();
    in["width"] = std::move(c.width);  // a copy would recurse once per level
    auto r = json::fromJSON<Sample>(in);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "Sample.width (\"width\"): expected a number, got " + c.quoted);
  }
}

TEST(Mapper, InputThatIsNotAnObjectFails) {
  for (const Json& in : std::vector<Json>{Json(), Json::array({1}), Json("x"), Json(3),
                         Json(Json::value_t::discarded)}) {
    auto r = json::fromJSON<Sample>(in);
    EXPECT_FALSE(r) << in.dump();
    EXPECT_FALSE(r.error().message.empty());
  }
}

TEST(Mapper, KeyTableListsOnlyDeclaredKeys) {
  auto paths = json::keyPaths<Sample>();
  EXPECT_EQ(paths.at("title"), "title_key");
  EXPECT_EQ(paths.count("own"), 0u);
  EXPECT_EQ(paths.at("kind"), "k");
}

TEST(Mapper, SerialisesBackToTheSameModel) {
  auto in = Json::parse(R"({"title_key": "T", "own": 7, "k": "2", "level": 3, "width": 4,
                            "leaf": {"n": "a"}, "leaves": [{"n": "b"}]})");
  auto r = json::fromJSON<Sample>(in);
  ASSERT_TRUE(r);
  EXPECT_EQ(json::toJSON(*r), in);
  // Empty properties are left out.
  EXPECT_EQ(json::toJSON(Sample{}), Json::parse(R"({"width": 0.0})"));
}

}  // namespace
