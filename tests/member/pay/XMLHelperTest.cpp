// Reading the merchant service's answers.
#include <gtest/gtest.h>

#include "member/pay/XMLHelper.h"

namespace {

using Dict = member::XMLHelper::Dictionary;

TEST(XMLHelperTest, LeafTextWithCdata) {
  struct Case {
    const char* what;
    std::string xml;
    Dict expected;
  };
  const Case cases[] = {
      {"CDATA values, as the service answers",
       "<xml>\n<return_code><![CDATA[SUCCESS]]></return_code>\n<sign><![CDATA[ABC]]></sign>\n</xml>",
       {{"return_code", "SUCCESS"}, {"sign", "ABC"}}},
      {"plain text and entities", "<xml><a>x &amp; y</a><b>&lt;z&gt;</b></xml>", {{"a", "x & y"}, {"b", "<z>"}}},
      {"text and CDATA together", "<xml><a>one <![CDATA[<two>]]></a></xml>", {{"a", "one <two>"}}},
      {"an element without text stores nothing (not the text last seen)",
       "<xml><a>first</a><empty></empty><self/></xml>", {{"a", "first"}}},
      {"a lone newline is no value", "<xml><a>\n</a><b>v</b></xml>", {{"b", "v"}}},
      {"the enclosing element is not stored", "<xml><outer><inner>v</inner></outer></xml>", {{"inner", "v"}}},
      {"a later element of the same name wins", "<xml><a>1</a><g><a>2</a></g></xml>", {{"a", "2"}}},
      {"an element named root is skipped", "<xml><root>r</root><a>1</a></xml>", {{"a", "1"}}},
      {"attributes are ignored", "<xml><a k=\"v\">t</a></xml>", {{"a", "t"}}},
      {"not XML", "<xml><a>unclosed", {}},
      {"empty", "", {}},
      {"text without elements", "SUCCESS", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    member::XMLHelper helper;
    helper.startParse(c.xml);
    EXPECT_EQ(helper.getDict(), c.expected);
  }
}

TEST(XMLHelperTest, DeepOrHugeAnswersAreNotRead) {
  std::string deep;
  for (int i = 0; i < 10000; ++i) deep += "<a>";
  deep += "<return_code>SUCCESS</return_code>";
  for (int i = 0; i < 10000; ++i) deep += "</a>";
  member::XMLHelper helper;
  helper.startParse(deep);
  EXPECT_TRUE(helper.getDict().empty());

  std::string huge = "<xml><return_code>SUCCESS</return_code><pad>" +
                     std::string(member::XMLHelper::kMaxAnswerSize, 'x') + "</pad></xml>";
  helper.startParse(huge);
  EXPECT_TRUE(helper.getDict().empty());

  // An earlier result does not survive a failed parse.
  helper.startParse("<xml><a>1</a></xml>");
  helper.startParse("<broken");
  EXPECT_TRUE(helper.getDict().empty());
}

}  // namespace
