#include "foundation/URLController.h"

#include <gtest/gtest.h>

namespace {

using foundation::URLController;

struct BarCase {
  std::string page;
  std::string base;  // what comes before the "?"
  URLController::QueryPairs pairs;
};

// Pairs are written in no fixed order, so results are compared as address plus pairs.
TEST(URLControllerTest, BarRequestUrlKeepsThePageAndAddsNode) {
  const std::vector<BarCase> cases = {
      {"http://h/index.php?m=product&c=lists&a=show&id=3&appid=1001", "http://h/index.php",
       {{"m", "product"}, {"c", "lists"}, {"a", "show"}, {"node", "show"}, {"id", "3"}, {"appid", "1001"}}},
      // An existing node gives way to the action.
      {"http://h/index.php?node=old&a=lists", "http://h/index.php", {{"a", "lists"}, {"node", "lists"}}},
      // Without an action the query stays as it was, apart from order and escaping.
      {"http://h/p?x=1&y=a%20b&y=last", "http://h/p", {{"x", "1"}, {"y", "last"}}},
      // A key without "=" stays without a value.
      {"http://h/p?flag&a=", "http://h/p", {{"flag", std::nullopt}, {"a", ""}, {"node", ""}}},
      {"http://h/p?a=%E5%95%86%E5%93%81&q=1+2", "http://h/p",
       {{"a", "商品"}, {"node", "商品"}, {"q", "1 2"}}},
      // The fragment is never sent; the query must not end up behind it.
      {"http://h/p#top", "http://h/p", {}},
      {"http://h/p?a=show#x?y=1", "http://h/p", {{"a", "show"}, {"node", "show"}}},
      {"http://h/p", "http://h/p", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    auto url = URLController::stringWithURL(c.page);
    ASSERT_TRUE(url);
    auto q = url->find('?');
    ASSERT_NE(q, std::string::npos) << *url;
    EXPECT_EQ(url->substr(0, q), c.base);
    EXPECT_EQ(url->find('#'), std::string::npos);
    EXPECT_EQ(URLController::parseQuery(url->substr(q + 1)), c.pairs);
  }
}

TEST(URLControllerTest, NoPageGivesNothing) { EXPECT_FALSE(URLController::stringWithURL("")); }

TEST(URLControllerTest, QueryWritingEscapesAndRoundTrips) {
  URLController::QueryPairs pairs{{"k y", "a&b=c"}, {"中", "文/?#"}, {"bare", std::nullopt}};
  std::string text = URLController::writeQuery(pairs);
  EXPECT_EQ(text.find_first_of(" ?#/"), std::string::npos) << text;
  EXPECT_NE(text.find("bare"), std::string::npos);
  EXPECT_EQ(text.find("bare="), std::string::npos);
  EXPECT_EQ(URLController::parseQuery(text), pairs);
}

}  // namespace
