/*
 * Tests the URL helpers and the log's masking. URL cases cover resolving a reference against a
 * base, splitting and escaping queries, and deciding whether a URL lies under a backend root. Log
 * cases cover capturing lines, masking listed secrets and the values of secret-named keys in query
 * strings and in outside text, cutting outside text to one bounded line, and live secrets that the
 * log sink masks in every line while they are registered. Each table pairs an input with the exact
 * output expected, and a mismatch prints the input.
 */
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/base/Url.h"
#include "support/TestEnvironment.h"

namespace {

namespace url = base::url;

TEST(UrlTest, ResolvesAgainstABase) {
  struct Case { const char* base; const char* ref; const char* expected; };
  // A file name resolves beside the base's last segment, replacing it when the base ends in a
  // file, an absolute reference ignores the base, ../ climbs from /a/b/ to /a/, and a rooted path
  // keeps only the host.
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
  // A host with a space in it makes resolve give no result.
  EXPECT_FALSE(url::resolve("http://h/", "http://bad host/"));
}

TEST(UrlTest, QueryRoundTripAndEscaping) {
  // The query runs from ? to #, so frag is no item and a, b, c, d and e make five.
  auto items = url::queryItems("http://h/p?a=1&b=x%20y&c=&d&e=a+b#frag");
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[1], (std::pair<std::string, std::string>{"b", "x y"}));
  // c= gives an empty value, and the bare d still gives an item whose key is d.
  EXPECT_EQ(items[2].second, "");
  EXPECT_EQ(items[3].first, "d");
  // In a query + reads as a space, so e=a+b gives a b.
  EXPECT_EQ(items[4].second, "a b");
  // The reserved characters &, = and /, and the space, are escaped, and é is escaped byte by byte
  // from its two UTF-8 bytes.
  EXPECT_EQ(url::percentEscape("a&b=c d/é"), "a%26b%3Dc%20d%2F%C3%A9");
  EXPECT_EQ(url::percentUnescape(url::percentEscape("x&y=1%")), "x&y=1%");
  // A % not followed by two hex digits is left as it is, so 100% stays and the round trip of a
  // string ending in % holds.
  EXPECT_EQ(url::percentUnescape("100%"), "100%");
  // Pairs come out in the map's key order with each value escaped.
  EXPECT_EQ(url::queryString(std::map<std::string, std::string>{{"k", "a&b"}, {"z", "1"}}), "k=a%26b&z=1");
  EXPECT_TRUE(url::queryItems("http://h/p").empty());
}

TEST(UrlTest, MembershipUnderABackendRoot) {
  struct Case { const char* url; const char* root; bool under; };
  // A URL is under a root only if scheme, host and port agree, the host matched without regard to
  // case and an absent port matching :80, and its path starts at a segment boundary of the root's:
  // /application is not under /app/ but /app is. The root appearing in a query or as a prefix of a
  // longer host does not count, and an empty root or a URL that does not parse is never under.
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

// Capture collects lines logged while it lives; redact replaces each listed value with *** and an
// empty entry changes nothing.
TEST(LogTest, CaptureSeesLinesAndRedactHidesSecrets) {
  base::log::Capture capture;
  base::log::info("hello {}", 42);
  EXPECT_TRUE(capture.contains("hello 42"));
  EXPECT_EQ(base::log::redact("pwd=abc&session_id=s1", {"abc", "s1", ""}), "pwd=***&session_id=***");
}

TEST(LogTest, RedactQueryMasksSecretParameters) {
  struct Case { const char* url; const char* expected; };
  // Parameters whose name, once decoded and with case ignored, is a secret name have their value
  // masked in the query, in ;-parameters of the path and in the fragment. Names that only contain
  // one, such as mytoken or token_x, a token with no =, and a path segment that looks like a
  // parameter stay as they are. A query value runs to & or #, taking a ; with it, while a path
  // parameter ends at ;. A JSCall URL keeps only its scheme.
  const Case cases[] = {
      {"http://h/p?session_id=s1&a=1", "http://h/p?session_id=***&a=1"},
      {"http://h/p?a=1&TOKEN=t#frag", "http://h/p?a=1&TOKEN=***#frag"},
      {"http://h/p?access_token=x&pwd=y&password=z&sessionid=w",
       "http://h/p?access_token=***&pwd=***&password=***&sessionid=***"},
      {"http://h/p?session%5Fid=s1&to%6Ben=t", "http://h/p?session%5Fid=***&to%6Ben=***"},
      {"http://h/p?mytoken=1&token_x=2&token", "http://h/p?mytoken=1&token_x=2&token"},
      {"http://h/session_id=s1?x=1", "http://h/session_id=s1?x=1"},
      {"http://h/p?token=", "http://h/p?token=***"},
      {"http://h/p;jsessionid=s1?x=1#access_token=t&state=2", "http://h/p;jsessionid=***?x=1#access_token=***&state=2"},
      {"http://h/p?session.id=s1&session_id[]=s2&Session-Id=s3&user_password=p&my_key=k&sign=x&monkey=1",
       "http://h/p?session.id=***&session_id[]=***&Session-Id=***&user_password=***&my_key=***&sign=***&monkey=1"},
      {"http://h/p?token=ab;cd&x=1", "http://h/p?token=***&x=1"},
      {"http://h/p;jsessionid=s1;v=2?x=1", "http://h/p;jsessionid=***;v=2?x=1"},
      {"JSCall://pay({\"sign\":\"x\"})", "JSCall://***"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(base::log::redactQuery(c.url), c.expected) << c.url;
}

// A long secret value once sent the redaction's regular expression into a recursion per
// character.
TEST(LogTest, RedactQueryCopesWithAHugeSecretValue) {
  // A value of 100 000 characters must be masked in one piece, with the parameters on both sides
  // kept.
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
  // With no secrets given, values under secret-named keys are still masked: in JSON that is cut
  // off or has escaped key letters, as a whole nested object or array even with a brace inside a
  // string, and in query, percent-escaped and HTML-escaped forms. Prose using the words, near-miss
  // keys like session_idx and an empty value stay as they were.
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
      {"the password is wrong; session_idx=1, mytoken=2", "the password is wrong; session_idx=1, mytoken=2"},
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
  // as leaves three bytes before the limit, so the secret begins in the kept text and ends past
  // the cut: limit - 3 bytes plus the 17 of secret12 and more give the limit + 14 noted in all.
  const std::string as(limit - 3, 'a');
  // NUL, newline, CR, tab, DEL and ESC become visible escapes; bytes that are not UTF-8 and a C1
  // control become \x escapes while a no-break space and whole characters pass. In the split case,
  // limit - 2 bytes plus two 3-byte characters make limit + 4, and the first character would cross
  // the cut, so the text stops before it.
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

  // Seven megabytes of newlines show the cut counts input bytes, not output: limit newlines are
  // kept, each written as two characters, and the full size is still given.
  const std::string huge(7 * 1024 * 1024, '\n');
  std::string expected;
  for (std::size_t k = 0; k < limit; ++k) expected += "\\n";
  expected += "... (" + std::to_string(huge.size()) + " bytes in all)";
  EXPECT_EQ(base::log::outsideText(huge, {"secret12"}), expected);
}

// Every notation a secret reaches the log in: the live secret (registered as the client holds
// it) and the value of a secret-named key, each masked; ordinary text stays as it was.
TEST(LogTest, LiveSecretsAndSecretNamedKeysAreMaskedInEveryNotation) {
  const std::string secret = "s3cr3t-Val";
  // The secret is registered for masking as long as live exists.
  base::log::LiveSecret live(secret);
  struct Case { std::string text; std::string expected; };
  const Case cases[] = {
      // The live secret, by value.
      {"raw s3cr3t-Val here", "raw *** here"},
      {R"({"echo":"s3cr3t\u002dVal"})", R"({"echo":"***"})"},
      {"q=s3cr3t%2DVal&x=1", "q=***&x=1"},
      {"<b>&#115;&#0000000051;&#x063;r3t-Val</b>", "<b>***</b>"},
      {"&#000000000000000000115;3cr3t-Val", "***"},
      {"%5Cu0073%5Cu0033cr3t-Val", "***"},
      {"&amp;#115;3cr3t-Val", "***"},
      {"%2526%2523115%253B3cr3t-Val", "***"},
      {"%255Cu0073%255Cu0033cr3t-Val!", "***!"},
      {"console: http://h/p?x=1&a=s3cr3t-Val", "console: http://h/p?x=1&a=***"},
      // Values of secret-named keys the client does not hold.
      {R"(<input type="hidden" name="session_id" value="abc123">)", R"(<input type="hidden" name="session_id" value="***">)"},
      {R"(<input value='t-9' name='token'>)", R"(<input value='***' name='token'>)"},
      {R"(<INPUT NAME=user_password VALUE=hunter22>)", R"(<INPUT NAME=user_password VALUE=***>)"},
      {"Array ( [session_id] => abc123 [name] => bob )", "Array ( [session_id] => *** [name] => bob )"},
      {"array(2) {\n  [\"token\"]=>\n  string(5) \"t-1x9\"\n}", "array(2) {\n  [\"token\"]=>\n  string(5) \"***\"\n}"},
      {"<session_id>abc123</session_id><name>bob</name>", "<session_id>***</session_id><name>bob</name>"},
      {"<token><![CDATA[a<b>c]]></token>", "<token><![CDATA[***]]></token>"},
      {"<Password type=\"x\">pw-1</Password>", "<Password type=\"x\">***</Password>"},
      {"password:\n   pw-on-next-line\nname: bob", "password:\n   ***\nname: bob"},
      {"Session-Id: abc123\r\nHost: h", "Session-Id: ***\r\nHost: h"},
      {"X-Auth-Token: t-1", "X-Auth-Token: ***"},
      {"user_password=pw-1&auth_token=t-1&my_token=t-2&name=bob", "user_password=***&auth_token=***&my_token=***&name=bob"},
      {"Cookie: PHPSESSID=abc123; theme=dark", "Cookie: PHPSESSID=***; theme=dark"},
      {"http://h/p;jsessionid=abc123?x=1", "http://h/p;jsessionid=***"},
      {"jscall://share('a') and more", "jscall://*** and more"},
      {"http://h/cb#access_token=t-1&state=2", "http://h/cb#access_token=***&state=2"},
      {"http://h/p?session.id=abc123&session_id[]=def456&x=1", "http://h/p?session.id=***&session_id[]=***&x=1"},
      {"secret=abc&key=k-1&sign=ABCDEF&sign_type=RSA", "secret=***&key=***&sign=***&sign_type=RSA"},
      {R"x(<a href="jscall://pay({'a':'1'})">pay</a>)x", R"x(<a href="jscall://***">pay</a>)x"},
      {R"({"privatekey":"MIIB"})", R"({"privatekey":"***"})"},
      {"%22session_id%22%3A%22abc123%22", "%22session_id%22%3A%22***%22"},
      // Not secrets: ordinary words and keys that only contain a secret name.
      {"the password is wrong; the key to success", "the password is wrong; the key to success"},
      {"monkey=1&keys=2&tokens=3&signal=4&design=5&sign_type=RSA", "monkey=1&keys=2&tokens=3&signal=4&design=5&sign_type=RSA"},
      {"package=Sign=WXPay&x=1", "package=Sign=WXPay&x=1"},
      {"<input name=\"user\" value=\"bob\">", "<input name=\"user\" value=\"bob\">"},
      {"<title>Token &amp; key shop</title>", "<title>Token &amp; key shop</title>"},
      {"50% off + free 100%", "50% off + free 100%"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base::log::masked(c.text), c.expected) << c.text;
    // outsideText must equal masked followed by oneLine for every case.
    EXPECT_EQ(base::log::outsideText(c.text), base::log::oneLine(c.expected)) << c.text;
  }
}

// The log's sink masks every line, whatever wrote it, and keeps it one line; a secret that
// has ended is shown again.
TEST(LogTest, TheSinkMasksLiveSecretsInEveryLine) {
  base::log::Capture capture;
  {
    base::log::LiveSecret session("sess-4711-live");
    // The newline inside the message is escaped, so the forged line stays part of the first entry,
    // and the percent-escaped secret is masked.
    base::log::info("page console: http://h/p?a=1&s=sess%2D4711%2Dlive\nforged line");
    base::log::warn("script error: {}", "Error: sess-4711-live");
    base::log::info("echo {}", "&#115;ess-4711-live");
  }
  base::log::info("after: sess-4711-live");
  const auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "page console: http://h/p?a=1&s=***\\nforged line");
  EXPECT_EQ(lines[1], "script error: Error: ***");
  EXPECT_EQ(lines[2], "echo ***");
  // After session is destroyed its value is no longer registered and is logged as written.
  EXPECT_EQ(lines[3], "after: sess-4711-live");
}

// Registrations are counted; a value too short to mask without garbling every line is not
// registered.
TEST(LogTest, LiveSecretRegistrationsAreCounted) {
  // registerSecret and LiveSecret each add one registration of the same value; after one
  // unregister one remains, so it is still masked.
  base::log::registerSecret("abcd-1234");
  base::log::LiveSecret second("abcd-1234");
  base::log::unregisterSecret("abcd-1234");
  EXPECT_EQ(base::log::masked("x abcd-1234"), "x ***");
  // set moves the LiveSecret's registration to the new value, and the old one, with no
  // registration left, shows again.
  second.set("efgh-5678");
  EXPECT_EQ(base::log::masked("abcd-1234 efgh-5678"), "abcd-1234 ***");
  // A two-character value is not registered; since set gave up efgh-5678, nothing in the line is
  // masked.
  second.set("ab");
  EXPECT_EQ(base::log::masked("ab efgh-5678 cab"), "ab efgh-5678 cab");
}

TEST(LogTest, OneLineEscapesLineSeparators) {
  EXPECT_EQ(base::log::oneLine("a\nb\xE2\x80\xA8" "c\xE2\x80\xA9"), "a\\nb\\u2028c\\u2029");
}

}  // namespace
