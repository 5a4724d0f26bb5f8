#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/web/Html.h"

namespace {

using web::html::Link;

std::string shown(const std::vector<Link>& links) {
  std::string out;
  for (const auto& l : links) out += "[" + l.text + "|" + l.target + "]";
  return out;
}

TEST(HtmlLinksTest, TheLinksOfAPageWithTheirTexts) {
  struct Case {
    const char* name;
    std::string html;
    std::string expected;
  } cases[] = {
      {"plain", "<p><a href=\"setting://\">设置</a> <a href='message://'>消息</a></p>",
       "[设置|setting://][消息|message://]"},
      {"inner tags and blanks", "<A HREF=x.html>\n  <span>演示</span>\n  <b>产品</b> 1 </A>", "[演示 产品 1|x.html]"},
      {"references", "<a href=\"a?x=1&amp;y=2\">Tom &amp; Jerry</a>", "[Tom & Jerry|a?x=1&y=2]"},
      {"no href, empty href", "<a name=top>top</a><a href=\"\">empty</a><a href=\"b\">b</a>", "[b|b]"},
      {"title when no text", "<a href=\"c\" title=\"Cart\"><img src=c.png></a>", "[Cart|c]"},
      {"unclosed link ends at the next", "<a href=1>one<a href=2>two", "[one|1][two|2]"},
      {"not in scripts or comments",
       "<script>var s = '<a href=\"no\">no</a>';</script><!-- <a href=\"no\">no</a> -->"
       "<textarea><a href=no>no</a></textarea><a href=yes>yes</a>",
       "[yes|yes]"},
      {"script inside a link is no text", "<a href=d>buy<script>x('<b>')</script> now</a>", "[buy now|d]"},
      {"broken markup", "<a href=e>e < f</a><a href=\"g", "[e < f|e]"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(web::html::links(c.html)), c.expected) << c.name;
}

TEST(HtmlLinksTest, BoundedInCountTextAndTarget) {
  std::string many;
  for (std::size_t i = 0; i < web::html::kMaxLinks + 50; ++i) many += "<a href=\"p" + std::to_string(i) + "\">" + std::to_string(i) + "</a>";
  const auto kept = web::html::links(many);
  ASSERT_EQ(kept.size(), web::html::kMaxLinks);
  EXPECT_EQ(kept.back().target, "p" + std::to_string(web::html::kMaxLinks - 1));

  // A long text is cut on a character boundary; a huge target is no link.
  std::string longText;
  for (int i = 0; i < 1000; ++i) longText += "长";
  const auto cut = web::html::links("<a href=t>" + longText + "</a><a href=\"" + std::string(web::html::kMaxLinkTarget + 1, 'u') + "\">u</a>");
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_LE(cut[0].text.size(), web::html::kMaxLinkText);
  EXPECT_EQ(cut[0].text.size() % 3, 0u);
  EXPECT_EQ(cut[0].text.substr(0, 3), "长");
}

TEST(HtmlLinksTest, OnePassOverHostileMarkup) {
  // Unclosed links, tags and scripts in bulk give their links without quadratic rescans.
  const std::string open(200000, '<');
  EXPECT_TRUE(web::html::links(open).empty());
  std::string unclosed;
  for (int i = 0; i < 20000; ++i) unclosed += "<a href=x>";
  EXPECT_EQ(web::html::links(unclosed).size(), web::html::kMaxLinks);
  EXPECT_TRUE(web::html::links(std::string(100000, 'x') + "<script>" + std::string(100000, '<')).empty());
  const auto text = web::html::links("<a href=y>" + std::string(300000, '&') + "</a>");
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].text, std::string(web::html::kMaxLinkText, '&'));
}

}  // namespace
