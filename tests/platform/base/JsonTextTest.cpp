/*
 * Tests the JSON text helpers that keep parsing and printing bounded against very deep nesting and
 * bytes that are not UTF-8, plus the UTF-8 check and repair. parse refuses text nested deeper than
 * 512 levels, withinDepth measures a built value, dump writes replacement bytes instead of
 * throwing, and describe stops at a byte limit. nested() builds deep text and deepValue() the
 * matching value in a loop, so the tests never recurse themselves.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/base/JsonText.h"
#include "platform/base/Utf8.h"

namespace {

namespace json_text = base::json_text;
using nlohmann::json;

// nested(2) gives "[[1]]".
std::string nested(std::size_t depth, const std::string& inner = "1") {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

// Built without recursion, as a parser would.
json deepValue(std::size_t depth) {
  json value = 1;
  for (std::size_t i = 0; i < depth; ++i) {
    json outer = json::array();
    outer.push_back(std::move(value));
    value = std::move(outer);
  }
  return value;
}

// 512 levels pass and 513 fail, bare or inside an object; the 200000-level text checks the refusal
// comes without deep recursion.
TEST(JsonTextTest, ParseRefusesDeepNestingBeforeBuildingAnything) {
  std::string error;
  EXPECT_FALSE(json_text::parse(nested(200000), &error));
  EXPECT_EQ(error, "the JSON text nests deeper than 512 levels");
  EXPECT_FALSE(json_text::parse(R"({"a":)" + nested(513) + "}"));
  EXPECT_TRUE(json_text::parse(nested(512)));
  // Brackets inside strings, escaped quotes included, are text.
  EXPECT_TRUE(json_text::parse(R"({"a":")" + std::string(5000, '[') + R"(\"[[["})"));
}

TEST(JsonTextTest, ParseErrorsAreShortAndNamed) {
  std::string error;
  EXPECT_FALSE(json_text::parse("{not json", &error));
  EXPECT_NE(error.find("parse error"), std::string::npos) << error;
  // The library quotes the token it failed on; a huge one does not make a huge message.
  EXPECT_FALSE(json_text::parse("\"" + std::string(1000000, 'x') + "\x01\"", &error));
  // The message stays within 210 bytes however long the offending token is.
  EXPECT_LE(error.size(), 210u);
}

TEST(JsonTextTest, DepthOfABuiltValueIsMeasuredWithoutRecursion) {
  EXPECT_FALSE(json_text::withinDepth(deepValue(200000)));
  EXPECT_TRUE(json_text::withinDepth(deepValue(512)));
  EXPECT_FALSE(json_text::withinDepth(deepValue(513)));
  EXPECT_TRUE(json_text::withinDepth(json("text")));
}

TEST(JsonTextTest, DumpNeverFailsOnTextThatIsNotUtf8) {
  json value{{"result", "\xFF"}, {"k\xFE", {"2.0\xFF"}}};
  // Plain dump throws on these bytes. json_text::dump writes replacement bytes instead, as parsing
  // its output shows, and gives "null" for the over-deep value.
  EXPECT_THROW(value.dump(), json::type_error);
  const std::string text = json_text::dump(value);
  EXPECT_TRUE(base::utf8::isValid(text));
  EXPECT_EQ(json::parse(text)["result"], "\xEF\xBF\xBD");
  EXPECT_EQ(json_text::dump(deepValue(200000)), "null");
}

TEST(JsonTextTest, DescribeCutsWhileWriting) {
  struct Case { json value; std::size_t limit; std::string expected; };
  // The limit is in bytes and includes the three dots: ["abcde... is exactly 10. For 日本語 a limit
  // of 9 stops after 日 (1 + 3 + 3 = 7 bytes), since the next 3-byte character would pass it.
  const Case cases[] = {
      {json{{"a", 1}, {"b", {true, nullptr}}}, 40, R"({"a":1,"b":[true,null]})"},
      {json::array({"abcdefghij", 2}), 10, R"(["abcde...)"},
      {json(std::string(1000000, 'x')), 8, "\"xxxx..."},
      {json("\xFF"), 40, "\"\xEF\xBF\xBD\""},
      {json("日本語の文字"), 9, "\"日..."},
  };
  for (const auto& c : cases) EXPECT_EQ(json_text::describe(c.value, c.limit), c.expected) << c.value.type_name();
  EXPECT_EQ(json_text::describe(deepValue(200000), 12), "[[[[[[[[[...");
}

TEST(Utf8Test, ValidityAndRepair) {
  struct Case { std::string bytes; bool valid; std::string repaired; };
  // Each rejected byte gets its own replacement sequence, so the two cut-off bytes give two and
  // the 4-byte value gives four.
  const Case cases[] = {
      {"plain", true, "plain"},
      {"\xC3\xA9", true, "\xC3\xA9"},
      {"\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80"},
      {"a\xFF" "b", false, "a\xEF\xBF\xBD" "b"},
      {"\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},              // overlong "/"
      {"\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xF4\x90\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
      {"\xE6\x97", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},              // cut off
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base::utf8::isValid(c.bytes), c.valid) << c.bytes;
    EXPECT_EQ(base::utf8::repaired(c.bytes), c.repaired) << c.bytes;
  }
}

}  // namespace
