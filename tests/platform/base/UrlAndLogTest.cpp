#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/base/Url.h"
#include "support/TestEnvironment.h"

namespace {

namespace url = base::url;

TEST(UrlTest, ResolvesAgainstABase) {
  struct Case { const char* base; const char* ref; const char* expected; };
  const Case cases[] = {
      {"http://h:8080/", "index.php?c=data_app", "http://h:8080/index.php?c=data_app"},
      {"http://h/app/", "index.php?m=a", "http://h/app/index.php?m=a"},
      {"http://h/app/page.html", "other.html", "http://h/app/other.html"},
      {"http://h/app/", "https://x.y/z?q=1", "https://x.y/z?q=1"},
      {"http://h/a/b/", "../c", "http://h/a/c"},
      {"http://h/a/", "/root", "http://h/root"},
      // A path that dot segments leave starting with "//" stays a path, never a host.
      {"http://h/a/", "https:/x/..//other.example/p", "https:/.//other.example/p"},
  };
  for (const auto& c : cases) EXPECT_EQ(url::resolve(c.base, c.ref), c.expected) << c.ref;
  EXPECT_FALSE(url::resolve("http://h/", "http://bad host/"));
}

TEST(UrlTest, QueryRoundTripAndEscaping) {
  auto items = url::queryItems("http://h/p?a=1&b=x%20y&c=&d&e=a+b#frag");
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[1], (std::pair<std::string, std::string>{"b", "x y"}));
  EXPECT_EQ(items[2].second, "");
  EXPECT_EQ(items[3].first, "d");
  EXPECT_EQ(items[4].second, "a b");
  EXPECT_EQ(url::percentEscape("a&b=c d/é"), "a%26b%3Dc%20d%2F%C3%A9");
  EXPECT_EQ(url::percentUnescape(url::percentEscape("x&y=1%")), "x&y=1%");
  EXPECT_EQ(url::percentUnescape("100%"), "100%");
  EXPECT_EQ(url::queryString(std::map<std::string, std::string>{{"k", "a&b"}, {"z", "1"}}), "k=a%26b&z=1");
  EXPECT_TRUE(url::queryItems("http://h/p").empty());
}

TEST(UrlTest, MembershipUnderABackendRoot) {
  struct Case { const char* url; const char* root; bool under; };
  const Case cases[] = {
      {"http://h:8080/index.php?m=a", "http://h:8080/", true},
      {"http://H:8080/x", "http://h:8080/", true},
      {"http://h:8081/x", "http://h:8080/", false},
      {"https://h:8080/x", "http://h:8080/", false},
      {"http://evil.com/?u=http://h:8080/", "http://h:8080/", false},
      {"http://h:8080.evil.com/", "http://h:8080/", false},
      {"http://h/app/index.php", "http://h/app/", true},
      {"http://h/application", "http://h/app/", false},
      {"http://h/app", "http://h/app/", true},
      {"http://h/", "http://h:80/", true},
      {"http://h/x", "", false},
      {"not a url", "http://h/", false},
      // Dot segments count as the transfer resolves them before asking.
      {"http://h/app/../admin/", "http://h/app/", false},
      {"http://h/app/x/../../admin", "http://h/app/", false},
      {"http://h/app/./x/../page", "http://h/app/", true},
      {"http://h/other/../app/page", "http://h/app/", true},
      {"http://h/app/..", "http://h/app/", false},
      {"http://h/app/.", "http://h/app/", true},
      {"http://h/app/x/..", "http://h/app/", true},
      // Escaped dots are the server's to read: not known to stay under the root.
      {"http://h/app/%2e%2e/admin/", "http://h/app/", false},
      {"http://h/app/.%2E/admin/", "http://h/app/", false},
      {"http://h/app/%2e/page", "http://h/app/", false},
      {"http://h/app/x%2ey/page", "http://h/app/", true},
  };
  for (const auto& c : cases) EXPECT_EQ(url::isUnderRoot(c.url, c.root), c.under) << c.url << " under " << c.root;
}

TEST(LogTest, CaptureSeesLinesAndRedactHidesSecrets) {
  base::log::Capture capture;
  base::log::info("hello {}", 42);
  EXPECT_TRUE(capture.contains("hello 42"));
  EXPECT_EQ(base::log::redact("pwd=abc&session_id=s1", {"abc", "s1", ""}), "pwd=***&session_id=***");
}

TEST(LogTest, RedactQueryMasksSecretParameters) {
  struct Case { const char* url; const char* expected; };
  const Case cases[] = {
      {"http://h/p?session_id=s1&a=1", "http://h/p?session_id=***&a=1"},
      {"http://h/p?a=1&TOKEN=t#frag", "http://h/p?a=1&TOKEN=***#frag"},
      {"http://h/p?access_token=x&pwd=y&password=z&sessionid=w",
       "http://h/p?access_token=***&pwd=***&password=***&sessionid=***"},
      {"http://h/p?session%5Fid=s1&to%6Ben=t", "http://h/p?session%5Fid=***&to%6Ben=***"},
      {"http://h/p?mytoken=1&token_x=2&token", "http://h/p?mytoken=1&token_x=2&token"},
      {"http://h/session_id=s1?x=1", "http://h/session_id=s1?x=1"},
      {"http://h/p?token=", "http://h/p?token=***"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(base::log::redactQuery(c.url), c.expected) << c.url;
}

// A long secret value once sent the redaction's regular expression into a recursion per
// character.
TEST(LogTest, RedactQueryCopesWithAHugeSecretValue) {
  const std::string secret(100000, 'k');
  const std::string masked = base::log::redactQuery("http://h/p?a=1&token=" + secret + "&b=2");
  EXPECT_EQ(masked, "http://h/p?a=1&token=***&b=2");
}

TEST(LogTest, OutsideTextMasksSecretsInEveryEscapedForm) {
  struct Case { const char* text; std::vector<std::string> secrets; const char* expected; };
  const Case cases[] = {
      {"as is: pa/ss!", {"pa/ss!"}, "as is: ***"},
      {R"({"echo":"pa\/ss"})", {"pa/ss"}, R"({"echo":"***"})"},
      {R"({"echo":"p\u0061\/ss"})", {"pa/ss"}, R"({"echo":"***"})"},
      {R"({"echo":"\u5BC6\u7801\/9"})", {"密码/9"}, R"({"echo":"***"})"},
      {R"({"echo":"\ud83d\ude00 x"})", {"😀 x"}, R"({"echo":"***"})"},
      {R"({"echo":"\ud800 x"})", {"\xEF\xBF\xBD x"}, R"({"echo":"***"})"},
      {R"({"echo":"q\"uote\\"})", {"q\"uote\\"}, R"({"echo":"***"})"},
      {"password=pa%2Fss%21&x=1", {"pa/ss!"}, "password=***&x=1"},
      {"password=pa%2fss%21", {"pa/ss!"}, "password=***"},
      {"q=a+b%2Bc", {"a b+c"}, "q=***"},
      {"raw a+b stays", {"a+b"}, "raw *** stays"},
      {"two: s1 and s1s2", {"s1", "s1s2"}, "two: *** and ***"},
      {"nothing here", {"absent", ""}, "nothing here"},
      {"<i>&#112;&#x61;&#X2f;ss&#33;</i>", {"pa/ss!"}, "<i>***</i>"},
      {"&#112&#x61/ss! x", {"pa/ss!"}, "*** x"},
      {"&#00000112;a/ss!", {"pa/ss!"}, "***"},
      {"a &lt;b&GT; &amp;c&quot;&apos; d", {"<b> &c\"'"}, "a *** d"},
      {"&nbsp;x", {"\xC2\xA0x"}, "***"},
      {"&#x1F600; x", {"\xF0\x9F\x98\x80 x"}, "***"},
      {"&#xZZ; &#; &bogus; stay", {"q"}, "&#xZZ; &#; &bogus; stay"},
  };
  for (const auto& c : cases) EXPECT_EQ(base::log::outsideText(c.text, c.secrets), c.expected) << c.text;
}

// The value of a secret-named key is masked whether or not the text parses, and in any of
// the notations an answer uses.
TEST(LogTest, OutsideTextMasksSecretNamedKeysInTextThatDoesNotParse) {
  struct Case { const char* text; const char* expected; };
  const Case cases[] = {
      {R"({"msg":{"session_id":"s-1","name":"a")", R"({"msg":{"session_id":"***","name":"a")"},
      {R"({"msg":{"session_id" : "s-1)", R"({"msg":{"session_id" : "***)"},
      {R"({"Session_ID":"s\"1", "b":2})", R"({"Session_ID":"***", "b":2})"},
      {R"({"\u0073ession_id":"s-1"})", R"({"\u0073ession_id":"***"})"},
      {R"({"token":12345,"x":1})", R"({"token":***,"x":1})"},
      {R"({"password":{"a":"p-1","b":["}"]},"x":1})", R"({"password":***,"x":1})"},
      {R"({"access_token": ["t-1", "t-2")", R"({"access_token": ***)"},
      {"a=1&pwd=p-1&b=2", "a=1&pwd=***&b=2"},
      {"session%5Fid=s-1&b=2", "session%5Fid=***&b=2"},
      {"<p>session_id=s-1&amp;x=1</p>", "<p>session_id=***&amp;x=1</p>"},
      {"passWorld='p-1' next", "passWorld='***' next"},
      {"the password is wrong; session_idx=1, my_token=2", "the password is wrong; session_idx=1, my_token=2"},
      {"pwd=", "pwd="},
  };
  for (const auto& c : cases) EXPECT_EQ(base::log::outsideText(c.text), c.expected) << c.text;
}

// Outside text comes out as one bounded line: cut after the limit with its full length noted,
// control characters and stray bytes escaped, characters whole, and a secret that straddles
// the cut masked, not half shown.
TEST(LogTest, OutsideTextIsCutAndEscapedOnOneLine) {
  const std::size_t limit = base::log::kOutsideTextLimit;
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> secrets;
    std::string expected;
  };
  const std::string as(limit - 3, 'a');
  const Case cases[] = {
      {"controls", std::string("a\0b\n[x] c\r\td\x7F\x1B[0m", 17), {}, "a\\x00b\\n[x] c\\r\\td\\x7F\\x1B[0m"},
      {"stray bytes, C1 controls, characters", "\xFF\xC0\xAF 中\xC2\x9B\xC2\xA0", {}, "\\xFF\\xC0\\xAF 中\\xC2\\x9B\xC2\xA0"},
      {"short text is whole", std::string(limit, 'b'), {}, std::string(limit, 'b')},
      {"long text is cut", std::string(limit + 1, 'b'), {}, std::string(limit, 'b') + "... (" + std::to_string(limit + 1) + " bytes in all)"},
      {"a character is not split", std::string(limit - 2, 'a') + "中中", {},
       std::string(limit - 2, 'a') + "... (" + std::to_string(limit + 4) + " bytes in all)"},
      {"a secret across the cut", as + "secret12 and more", {"secret12"}, as + "***... (" + std::to_string(limit + 14) + " bytes in all)"},
      {"an escaped secret across the cut", as + "&#115;&#101;&#99;&#114;&#101;&#116;12", {"secret12"},
       as + "***... (" + std::to_string(limit + 34) + " bytes in all)"},
      {"a keyed value across the cut", std::string(limit - 16, 'a') + "\"session_id\":\"s-1234567\"", {},
       std::string(limit - 16, 'a') + "\"session_id\":\"***... (" + std::to_string(limit + 8) + " bytes in all)"},
  };
  for (const auto& c : cases) EXPECT_EQ(base::log::outsideText(c.text, c.secrets), c.expected) << c.what;

  const std::string huge(7 * 1024 * 1024, '\n');
  std::string expected;
  for (std::size_t k = 0; k < limit; ++k) expected += "\\n";
  expected += "... (" + std::to_string(huge.size()) + " bytes in all)";
  EXPECT_EQ(base::log::outsideText(huge, {"secret12"}), expected);
}

}  // namespace
