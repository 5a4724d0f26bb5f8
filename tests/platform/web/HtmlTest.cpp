/*
 * Checks the HTML helpers against tables of markup and a few very large inputs. inlineScripts must
 * return the bodies of the inline scripts that would run, in document order. title must return the
 * first real title with its whitespace collapsed and its character references decoded, and
 * decodeEntities must decode references. Each table case goes through the function, and its name
 * or input is streamed into the failure message. Two tests build huge inputs to check that memory
 * stays bounded and that the search for a reference's ";" stays short. One test pads a script tag
 * with twenty attributes to check which attributes are read.
 */
#include "platform/web/Html.h"

#include <gtest/gtest.h>

#include <string>

#include "support/PeakMemory.h"

namespace {

using Scripts = std::vector<std::string>;

// One row of the script table: name labels a failure, and expected is the exact list of bodies in
// order, empty when nothing should run.
struct ScriptCase {
  const char* name;
  std::string html;
  Scripts expected;
};

// The rows cover filtering by type and language, a src attribute in any case and with or without a
// value, comments, and CDATA unwrapped only when its marker is not behind "//". They also cover
// script text hidden inside textarea and style, and malformed input that must give an empty list
// rather than stray text.
TEST(HtmlTest, InlineScriptsInDocumentOrder) {
  const ScriptCase cases[] = {
      {"plain", "<html><head><script>var a = 1;</script></head><body></body></html>",
       {"var a = 1;"}},
      {"order", "<script>one()</script><p>text</p><script>two()</script>", {"one()", "two()"}},
      {"upper-case tags", "<SCRIPT type='TEXT/JAVASCRIPT'>up()</ScRiPt>", {"up()"}},
      {"src skipped", "<script src=\"/a.js\"></script><script>inline()</script>", {"inline()"}},
      {"src without value", "<script SRC>ignored()</script>", {}},
      {"src in upper case", "<script type=text/javascript SRC='x.js'>ignored()</script>", {}},
      {"data-src is not src", "<script data-src=\"x\">kept()</script>", {"kept()"}},
      {"non-script types", "<script type=\"text/template\"><b>{{x}}</b></script>"
                           "<script type='application/json'>{\"a\":1}</script>"
                           "<script type=\"application/javascript; charset=utf-8\">js()</script>",
       {"js()"}},
      {"language attribute", "<script language=\"JavaScript\">old()</script>"
                             "<script language=\"vbscript\">no</script>",
       {"old()"}},
      {"commented out", "<!-- <script>hidden()</script> --><script>shown()</script>", {"shown()"}},
      {"cdata", "<script>\n<![CDATA[\nwrapped();\n]]>\n</script>", {"\nwrapped();\n"}},
      {"cdata in comments stays", "<script>//<![CDATA[\nx();\n//]]></script>",
       {"//<![CDATA[\nx();\n//]]>"}},
      {"markup inside a script", "<script>if (a < b && c > d) { s = '<div>'; }</script>",
       {"if (a < b && c > d) { s = '<div>'; }"}},
      {"closing tag needs a boundary", "<script>var t = '</scripts>';</script >", {"var t = '</scripts>';"}},
      {"script text in a textarea", "<textarea><script>no()</script></textarea><script>yes()</script>",
       {"yes()"}},
      {"script text in a style", "<style>/* <script>no()</script> */</style>", {}},
      {"unterminated script", "<script>tail()", {"tail()"}},
      {"attribute with '>'", "<script data-x=\"a>b\">ok()</script>", {"ok()"}},
      {"empty", "", {}},
      {"no tags at all", "just < text > here", {}},
      {"broken tag", "<script", {}},
      {"lone angle brackets", "<<<>>> </ > <!", {}},
  };
  // EXPECT rather than ASSERT, so every row is checked even after one fails.
  for (const auto& c : cases) {
    EXPECT_EQ(web::html::inlineScripts(c.html), c.expected) << c.name;
  }
}

// Title rows: runs of spaces, tabs and newlines become one space and the ends are trimmed. The
// first title wins, and titles inside comments or script text do not count. Tags inside a title
// stay as text, an unclosed title runs to the end, and no title gives "". Unknown names and a
// reference without ";" stay as written.
TEST(HtmlTest, TitleAsTheDocumentReportsIt) {
  const std::pair<std::string, std::string> cases[] = {
      {"<html><head><title>Shop</title></head></html>", "Shop"},
      {"<TITLE>\n   Two \t  words  \n</TITLE>", "Two words"},
      {"<title>A &amp; B &lt;C&gt; &#20013;&#x6587; &bogus; &amp</title>", "A & B <C> \xE4\xB8\xAD\xE6\x96\x87 &bogus; &amp"},
      {"<title>first</title><title>second</title>", "first"},
      {"<!-- <title>commented</title> --><title>real</title>", "real"},
      {"<script>document.write('<title>no</title>')</script><title>yes</title>", "yes"},
      {"<title><b>raw</b></title>", "<b>raw</b>"},
      {"<title>unclosed", "unclosed"},
      {"<p>no title</p>", ""},
      {"", ""},
  };
  // The input itself is the failure label, since these rows have no names.
  for (const auto& [html, expected] : cases) {
    EXPECT_EQ(web::html::title(html), expected) << html;
  }
}

// References are found only within their greatest length; a run of "&" is kept as it is and a
// reference right after it still decodes.
TEST(HtmlTest, EntityDecodingLooksForTheSemicolonOnlyNearby) {
  // 100000 lone "&" followed by "&amp;": each lone one is passed over after a short look ahead, so
  // the result is 100000 kept plus one decoded, 100001 in all.
  EXPECT_EQ(web::html::decodeEntities(std::string(100000, '&') + "&amp;"), std::string(100001, '&'));
  // Leading zeros count toward the distance: here ";" sits 12 characters after "&" and the
  // reference still decodes to "A".
  EXPECT_EQ(web::html::decodeEntities("&#x000000041;"), "A");                // ";" 12 after "&"
  // One more zero puts ";" 13 characters away, past the window, so the whole text is kept
  // unchanged.
  EXPECT_EQ(web::html::decodeEntities("&#x0000000041;"), "&#x0000000041;");  // 13 after
  // title decodes through the same rule: 50000 lone "&" stay, and the references after them still
  // decode.
  EXPECT_EQ(web::html::title("<title>" + std::string(50000, '&') + " &lt;x&gt;</title>"),
            std::string(50000, '&') + " <x>");
}

TEST(HtmlTest, EntityDecodingKeepsBadReferencesAsText) {
  // References to code point zero, to a surrogate and to a number beyond Unicode each become one
  // replacement character instead of being dropped.
  EXPECT_EQ(web::html::decodeEntities("&#0;&#xD800;&#99999999;"),
            "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  // A "&#" with no digits, digits followed by a letter, and "&" followed by a space are not
  // references and stay as text.
  EXPECT_EQ(web::html::decodeEntities("&#;&#x;&#12a;& amp;"), "&#;&#x;&#12a;& amp;");
  // Named and numeric references both decode; nbsp becomes the two-byte UTF-8 form of the no-break
  // space.
  EXPECT_EQ(web::html::decodeEntities("&quot;q&quot;&#39;&nbsp;"), "\"q\"'\xC2\xA0");
}

// The title before the huge tag and the script after it must still be found, so the scanner has to
// get through the whole tag.
TEST(HtmlTest, ATagWithMillionsOfAttributesIsScannedInBoundedMemory) {
  // An 8 MB page of one tag "<a b b b ...>": each attribute kept cost some 70 bytes, and
  // the scanner held them all, twice over while its list grew.
  std::string html = "<title>Many</title><a";
  for (int i = 0; i < 4'000'000; ++i) html += " b";
  html += "><script>var after = 1;</script>";
  testsupport::PeakMemory peak;
  EXPECT_EQ(web::html::inlineScripts(html), Scripts{"var after = 1;"});
  EXPECT_EQ(web::html::title(html), "Many");
  // At about 70 bytes each, four million kept attributes would come to roughly 280 MB; the growth
  // must stay under 32 << 20 bytes, that is 32 MiB.
  EXPECT_LT(peak.growth(), std::size_t(32) << 20);
}

TEST(HtmlTest, TheFirstAttributesOfATagAreTheOnesRead) {
  std::string filler;
  // Each filler attribute is like " data-0='&amp;>'": a quoted ">" must not end the tag, and the
  // reference in the value must not disturb the scan.
  for (int i = 0; i < 20; ++i) filler += " data-" + std::to_string(i) + "='&amp;>'";
  // Well within what a tag keeps, "src" and "type" count wherever they stand...
  EXPECT_EQ(web::html::inlineScripts("<script" + filler + " src=x.js>no()</script>"), Scripts{});
  // A type that is not JavaScript, placed after the twenty fillers, still keeps the script from
  // running.
  EXPECT_EQ(web::html::inlineScripts("<script" + filler + " type=text/template>no()</script>"),
            Scripts{});
  // ...and the first of duplicates still wins, and a ">" inside a quoted value is text.
  EXPECT_EQ(web::html::inlineScripts("<script type=text/javascript" + filler +
                                     " type=text/template>yes()</script>"),
            Scripts{"yes()"});
}

}  // namespace
