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
  };
  for (const auto& c : cases) EXPECT_EQ(url::isUnderRoot(c.url, c.root), c.under) << c.url << " under " << c.root;
}

TEST(LogTest, CaptureSeesLinesAndRedactHidesSecrets) {
  base::log::Capture capture;
  base::log::info("hello {}", 42);
  EXPECT_TRUE(capture.contains("hello 42"));
  EXPECT_EQ(base::log::redact("pwd=abc&session_id=s1", {"abc", "s1", ""}), "pwd=***&session_id=***");
}

}  // namespace
