/*
 * Tests web::html::links, which pulls the links from page markup along with the text a reader
 * sees. Tags, blanks and character references in the text are resolved, and links in scripts,
 * comments, textareas, templates, noscript or hidden parts are left out. Further tests bound the
 * link count, text length and target length. Deep nesting and unclosed markup check that the scan
 * keeps to one pass without recursion.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/web/Html.h"

namespace {

using web::html::Link;

// Writes each link as [text|target] so a whole list compares as one string; no links give an empty
// string.
std::string shown(const std::vector<Link>& links) {
  std::string out;
  for (const auto& l : links) out += "[" + l.text + "|" + l.target + "]";
  return out;
}

// A page and its links as shown() writes them.
struct Case {
  const char* name;
  std::string html;
  std::string expected;
};

// Each case's name goes into the failure message to tell which page failed.
void expectLinks(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(shown(web::html::links(c.html)), c.expected) << c.name;
}

TEST(HtmlLinksTest, TheLinksOfAPageWithTheirTexts) {
  // Blanks in link text collapse to single spaces and are trimmed at the ends. Links with no href
  // or an empty one are dropped, and a title stands in when there is no text.
  expectLinks({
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
  });
}

TEST(HtmlLinksTest, LinksThePageHidesAreNoLinks) {
  // Hiding follows display and visibility in style attributes, whatever their case or spacing, as
  // well as the hidden attribute. Visibility can be undone inside a hidden part, display:none
  // cannot, and void elements open no hidden part.
  expectLinks({
      {"display:none on an ancestor", "<div style=\"color:red; DISPLAY : none\"><p><a href=no>no</a></p></div><a href=yes>yes</a>",
       "[yes|yes]"},
      {"display:none on the link", "<a href=no style='display:none !important'>no</a><a href=yes>yes</a>", "[yes|yes]"},
      {"visibility:hidden", "<span style=visibility:hidden><a href=no>no</a></span><a href=yes>yes</a>", "[yes|yes]"},
      {"visibility:collapse on the link", "<a style='visibility: collapse' href=no>no</a>", ""},
      {"visible again inside a hidden one", "<div style=visibility:hidden><a href=yes style=visibility:visible>yes</a></div>",
       "[yes|yes]"},
      {"display:none is not undone inside", "<div style=display:none><a href=no style='display:block'>no</a></div>", ""},
      {"the hidden attribute", "<section hidden><a href=no>no</a></section><a hidden href=no2>no</a><a href=yes>yes</a>",
       "[yes|yes]"},
      {"hidden shown again by its own style", "<div hidden style=display:block><a href=yes>yes</a></div>", "[yes|yes]"},
      {"template and noscript", "<template><a href=no>no</a></template><noscript><a href=no2>no</a></noscript><a href=yes>yes</a>",
       "[yes|yes]"},
      {"the hidden part ends at its end tag", "<ul><li hidden><a href=no>no</a></li><li><a href=yes>yes</a></li></ul>",
       "[yes|yes]"},
      {"ends implied by the next item", "<ul><li hidden><a href=no>no<li><a href=yes>yes</a></ul><p hidden>x<div><a href=y2>y2</a></div>",
       "[yes|yes][y2|y2]"},
      {"a stray end tag ends nothing", "<div hidden></span></p><a href=no>no</a></div>", ""},
      {"a hidden part of a link's text", "<a href=t>buy <span style=display:none>secret</span>now</a>", "[buy now|t]"},
      {"void elements open nothing", "<div><img hidden src=x><br style=display:none><a href=yes>yes</a></div>", "[yes|yes]"},
      {"a hidden link ends the open one", "<a href=one>one<a hidden href=no>no</a><a href=two>two</a>", "[one|one][two|two]"},
  });
}

TEST(HtmlLinksTest, NestingBeyondTheBoundNeverShowsAHiddenLink) {
  // Deeper than the scanner keeps count of: a hidden element there hides all that follows
  // until the page closes back within the bound; nothing is read by recursion.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<div>";
  EXPECT_EQ(shown(web::html::links(deep + "<a href=deep>deep</a>")), "[deep|deep]");
  // A hidden element above the deep nest hides the link far below it.
  EXPECT_TRUE(web::html::links("<div hidden>" + deep + "<a href=no>no</a>").empty());
  // A hidden element past the bound hides the rest of the page, even links after its end tag,
  // because that end tag cannot be matched.
  EXPECT_TRUE(web::html::links(deep + "<span hidden><b><a href=no>no</a></b></span><a href=no2>no</a>").empty());
  std::string shallow;
  for (int i = 0; i < 10; ++i) shallow += "<div>";
  // Within the bound, the hidden part ends at its end tag and the next link shows.
  EXPECT_EQ(shown(web::html::links(shallow + "<span hidden><a href=no>no</a></span><a href=yes>yes</a>")), "[yes|yes]");
}

TEST(HtmlLinksTest, BoundedInCountTextAndTarget) {
  std::string many;
  // Links past kMaxLinks are dropped, so the last one kept has index kMaxLinks - 1.
  for (std::size_t i = 0; i < web::html::kMaxLinks + 50; ++i) many += "<a href=\"p" + std::to_string(i) + "\">" + std::to_string(i) + "</a>";
  const auto kept = web::html::links(many);
  ASSERT_EQ(kept.size(), web::html::kMaxLinks);
  EXPECT_EQ(kept.back().target, "p" + std::to_string(web::html::kMaxLinks - 1));

  // A long text is cut on a character boundary; a huge target is no link.
  std::string longText;
  for (int i = 0; i < 1000; ++i) longText += "长";
  // A target one byte over kMaxLinkTarget drops that link entirely.
  const auto cut = web::html::links("<a href=t>" + longText + "</a><a href=\"" + std::string(web::html::kMaxLinkTarget + 1, 'u') + "\">u</a>");
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_LE(cut[0].text.size(), web::html::kMaxLinkText);
  // Each of these characters is three bytes in UTF-8, so a size divisible by 3 and an intact first
  // character show the cut fell between characters.
  EXPECT_EQ(cut[0].text.size() % 3, 0u);
  EXPECT_EQ(cut[0].text.substr(0, 3), "长");
}

TEST(HtmlLinksTest, OnePassOverHostileMarkup) {
  // Unclosed links, tags and scripts in bulk give their links without quadratic rescans.
  const std::string open(200000, '<');
  // Each input is large enough that rescanning from every open tag would take quadratic time.
  EXPECT_TRUE(web::html::links(open).empty());
  std::string unclosed;
  for (int i = 0; i < 20000; ++i) unclosed += "<a href=x>";
  // Twenty thousand unclosed links each end the one before, and the result is capped at kMaxLinks.
  EXPECT_EQ(web::html::links(unclosed).size(), web::html::kMaxLinks);
  // An unclosed script turns the rest of the page into script, so nothing after it is a link.
  EXPECT_TRUE(web::html::links(std::string(100000, 'x') + "<script>" + std::string(100000, '<')).empty());
  // Start tags that would end an open paragraph, each over a deep stack it cannot end.
  std::string deep = "<div hidden><p><button>";
  for (int i = 0; i < 200000; ++i) deep += "<div>";
  // The hidden div above the paragraph stays in force under 200000 more divs.
  EXPECT_TRUE(web::html::links(deep + "<a href=no>no</a>").empty());
  // Bare ampersands are no references, so they stay as text and are cut to kMaxLinkText.
  const auto text = web::html::links("<a href=y>" + std::string(300000, '&') + "</a>");
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].text, std::string(web::html::kMaxLinkText, '&'));
}

}  // namespace
