// Readings of a stored JSON value.
#include <gtest/gtest.h>

#include <limits>

#include "platform/json/Value.h"

namespace {

using Json = nlohmann::json;

TEST(Value, IntegerValueOfEveryType) {
  struct Case {
    Json in;
    long long expected;
  };
  const Case cases[] = {
      {Json(1), 1},
      {Json(-4), -4},
      {Json(2.9), 2},
      {Json(-2.9), -2},
      {Json(true), 1},
      {Json(false), 0},
      {Json("1"), 1},
      {Json("  42abc"), 42},
      {Json("-7"), -7},
      {Json("+3"), 3},
      {Json("01"), 1},
      {Json("abc"), 0},
      {Json(""), 0},
      {Json("99999999999999999999"), std::numeric_limits<long long>::max()},
      {Json(1e300), std::numeric_limits<long long>::max()},
      {Json(18446744073709551615ull), std::numeric_limits<long long>::max()},
      {Json(), 0},
      {Json::array({1}), 0},
      {Json::object({{"a", 1}}), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json::Value(c.in).integerValue(), c.expected) << c.in.dump();
  }
}

TEST(Value, TextIsOnlyForStrings) {
  EXPECT_EQ(json::Value("a").text(), "a");
  EXPECT_FALSE(json::Value(5).text());
  EXPECT_FALSE(json::Value().text());
  EXPECT_EQ(json::Value(5).textOr("-"), "-");
  EXPECT_TRUE(json::Value().isNil());
  EXPECT_TRUE(json::Value(Json()).isNil());
  EXPECT_TRUE(json::Value(static_cast<const char*>(nullptr)).isNil());
}

TEST(Value, DescriptionAndDouble) {
  EXPECT_EQ(json::Value(12).description(), "12");
  EXPECT_EQ(json::Value("x y").description(), "x y");
  EXPECT_EQ(json::Value().description(), "");
  EXPECT_EQ(json::Value(Json::parse(R"({"a":1})")).description(), R"({"a":1})");
  EXPECT_DOUBLE_EQ(json::Value(" 2.5px").doubleValue(), 2.5);
  EXPECT_DOUBLE_EQ(json::Value(3).doubleValue(), 3.0);
  EXPECT_DOUBLE_EQ(json::Value("x").doubleValue(), 0.0);
}

}  // namespace
