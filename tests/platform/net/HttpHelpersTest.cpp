/*
 * Table-driven checks of three network helpers: Content-Type parsing into a lowercased media type
 * and charset, form encoding of JSON parameters, and conversion of named charsets to UTF-8, whose
 * result tests false on bad input or an unknown charset.
 */
#include <gtest/gtest.h>

#include "platform/net/Charset.h"
#include "platform/net/FormEncoding.h"
#include "platform/net/HttpResponse.h"

namespace {

TEST(ContentType, ParsesMediaTypeAndCharset) {
  // Each case pairs a raw header with its expected type and charset. Case is folded, quotes, other
  // parameters and trailing spaces are dropped, and an empty header gives two empty strings.
  const struct {
    const char* header;
    const char* type;
    const char* charset;
  } cases[] = {
      {"text/html", "text/html", ""},
      {"Text/HTML; Charset=GBK", "text/html", "gbk"},
      {"application/json;charset=\"utf-8\"", "application/json", "utf-8"},
      {"text/html; boundary=x; charset=iso-8859-1 ", "text/html", "iso-8859-1"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    auto [type, charset] = net::parseContentType(c.header);
    EXPECT_EQ(type, c.type) << c.header;
    EXPECT_EQ(charset, c.charset) << c.header;
  }
}

TEST(FormEncoding, SortedKeysEscapingAndNesting) {
  nlohmann::json params = {{"b", "x y"}, {"a", 1}, {"c", true}, {"d", nullptr},
                           {"e", {{"k", "v"}}}, {"f", {1, 2}}, {"g~.-_", "&=+/"}};
  // The expected text shows sorted keys, a space as %20, true as 1, null as a bare key, nested
  // objects as bracketed keys and arrays as repeated [] keys. The characters ~.-_ pass through
  // while &=+/ are escaped.
  EXPECT_EQ(net::form_encoding::encode(params),
            "a=1&b=x%20y&c=1&d&e%5Bk%5D=v&f%5B%5D=1&f%5B%5D=2&g~.-_=%26%3D%2B%2F");
  EXPECT_EQ(net::form_encoding::encode(nullptr), "");
  EXPECT_EQ(net::form_encoding::encode(nlohmann::json::object()), "");
  EXPECT_EQ(net::form_encoding::encode({{"big", 12345678901234LL}}), "big=12345678901234");
}

TEST(Charset, ConvertsNamedEncodingsAndRejectsBadBytes) {
  EXPECT_EQ(net::charset::toUtf8("\xd6\xd0", "gbk"), "\xe4\xb8\xad");
  EXPECT_EQ(net::charset::toUtf8("caf\xe9", "iso-8859-1"), "caf\xc3\xa9");
  EXPECT_EQ(net::charset::toUtf8("plain", ""), "plain");
  EXPECT_FALSE(net::charset::toUtf8("\xc3", "utf-8"));         // truncated
  EXPECT_FALSE(net::charset::toUtf8("\xc0\xaf", "utf-8"));     // overlong
  EXPECT_FALSE(net::charset::toUtf8("\xed\xa0\x80", "utf-8")); // surrogate
  EXPECT_FALSE(net::charset::toUtf8("abc", "no-such-charset"));
  EXPECT_FALSE(net::charset::toUtf8("\xd6", "gbk"));           // half a character
}

}  // namespace
