/*
 * Checks the string helpers with fixed inputs: picking the device's IPv4 address from an interface
 * list, formatting times, DES encryption in base64 and its inverse, hex rendering of a token,
 * choosing a database directory, substring search, splitting and the UTF-8-only byte conversion.
 * Values that depend on the host, such as its interfaces or the clock, are checked by their shape
 * only. Log capture tells a refused encryption, which logs a failure line, apart from a refused
 * decryption, which logs nothing.
 */
#include "foundation/StringCategory.h"

#include <regex>

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "foundation/DataString.h"
#include "platform/base/Directories.h"
#include "platform/base/Log.h"
#include "platform/crypto/Crypto.h"
#include "support/TestEnvironment.h"

namespace {

using string_category::InterfaceAddress;

class StringCategoryTest : public testsupport::PortalTest {};

TEST_F(StringCategoryTest, IPAddressTakesTheLastEn0IPv4Entry) {
  const struct {
    const char* name;
    std::vector<InterfaceAddress> list;
    std::string expected;
  } cases[] = {
      {"none", {}, "error"},
      {"only loopback and cellular", {{"lo0", AF_INET, "127.0.0.1"}, {"pdp_ip0", AF_INET, "10.1.2.3"}}, "error"},
      {"en0 IPv6 only", {{"en0", AF_INET6, "fe80::1"}}, "error"},
      {"one en0", {{"lo0", AF_INET, "127.0.0.1"}, {"en0", AF_INET, "192.168.1.5"}}, "192.168.1.5"},
      {"two en0, later wins",
       {{"en0", AF_INET, "192.168.1.5"}, {"en1", AF_INET, "10.0.0.9"}, {"en0", AF_INET, "192.168.1.77"},
        {"en0", AF_INET6, "fe80::2"}},
       "192.168.1.77"},
      {"name must match exactly", {{"en00", AF_INET, "1.2.3.4"}, {"xen0", AF_INET, "5.6.7.8"}}, "error"},
  };
  for (const auto& c : cases) EXPECT_EQ(string_category::getIPAddress(c.list), c.expected) << c.name;
  // The device's own list: "error" on hosts without en0, else a dotted address.
  std::string live = string_category::getIPAddress();
  EXPECT_TRUE(live == "error" || std::regex_match(live, std::regex(R"(\d+\.\d+\.\d+\.\d+)"))) << live;
}

// tm_mon counts from zero, so 5 prints as 06, and single-digit hour, minute and second print
// zero-padded as 08:05:09.
TEST_F(StringCategoryTest, CurrentTimeFormat) {
  std::tm t{};
  t.tm_year = 2015 - 1900;
  t.tm_mon = 5;
  t.tm_mday = 1;
  t.tm_hour = 8;
  t.tm_min = 5;
  t.tm_sec = 9;
  // -1 lets mktime decide daylight saving itself, so the local-time round trip gives back these
  // same fields.
  t.tm_isdst = -1;
  EXPECT_EQ(string_category::getCurrentTime(std::mktime(&t)), "2015-06-01 08:05:09");
  t.tm_hour = 23;
  t.tm_min = 59;
  t.tm_mon = 11;
  t.tm_mday = 31;
  EXPECT_EQ(string_category::getCurrentTime(std::mktime(&t)), "2015-12-31 23:59:09");
  EXPECT_TRUE(std::regex_match(string_category::getCurrentTime(),
                               std::regex(R"(\d{4}-\d{2}-\d{2} ([01]\d|2[0-3]):[0-5]\d:[0-5]\d)")));
}

// Padding always adds at least one byte, rounding the cipher up to the next multiple of 8: 7 bytes
// give 8, 8 give 16, 1016 give 1024. From 1024 input bytes on, the result is empty and a failure
// line is logged.
TEST_F(StringCategoryTest, KeyCodeLengthsAndLimit) {
  const struct {
    std::size_t inputBytes;
    std::optional<std::size_t> cipherBytes;
  } cases[] = {{0, 8}, {7, 8}, {8, 16}, {1015, 1016}, {1016, 1024}, {1023, 1024}, {1024, std::nullopt}, {5000, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inputBytes);
    base::log::Capture capture;
    auto code = string_category::encryptUseDES(std::string(c.inputBytes, 'k'));
    if (!c.cipherBytes) {
      EXPECT_FALSE(code);
      EXPECT_TRUE(capture.contains("DES加密失败"));
      continue;
    }
    ASSERT_TRUE(code);
    EXPECT_FALSE(capture.contains("DES加密失败"));
    // Base64 uses 4 characters for each started 3-byte group: 16 cipher bytes make 6 groups, so 24
    // characters.
    EXPECT_EQ(code->size(), (*c.cipherBytes + 2) / 3 * 4);
    EXPECT_EQ(crypto::base64Decode(*code)->size(), *c.cipherBytes);
    EXPECT_EQ(string_category::decryptUseDES(*code), std::string(c.inputBytes, 'k'));
  }
  EXPECT_EQ(string_category::encryptUseDES("1234567")->size(), 12u);
  EXPECT_EQ(string_category::encryptUseDES("12345678")->size(), 24u);
}

TEST_F(StringCategoryTest, KeyCodeKnownVectorAndInverse) {
  // Made with the openssl command line under the build's key "20150601".
  EXPECT_EQ(string_category::encryptUseDES("demoportal1001"), "XYlREFq0E+imvE5qr25uaQ==");
  // The fixed code and its exact inverse pin down the key, cipher mode and padding together.
  EXPECT_EQ(string_category::decryptUseDES("XYlREFq0E+imvE5qr25uaQ=="), "demoportal1001");
  std::string chinese = "\xe9\x97\xa8\xe6\x88\xb7";
  EXPECT_EQ(string_category::decryptUseDES(*string_category::encryptUseDES(chinese)), chinese);
}

TEST_F(StringCategoryTest, DecryptRejectsBrokenInputWithoutLogging) {
  base::log::Capture capture;
  // Encrypted directly with the crypto helper, so the plain text exceeds what encryptUseDES
  // accepts and decryption's own length limit is reached.
  std::string tooLong = crypto::base64Encode(*crypto::desEcbEncrypt("20150601", std::string(1030, 'a')));
  std::string notUtf8 = crypto::base64Encode(*crypto::desEcbEncrypt("20150601", "\xff\xfe"));
  // Text that isn't base64, a short well-formed base64 text, an over-long cipher, a plain text
  // that isn't UTF-8 and the empty string must each give an empty result.
  for (const std::string& bad : {std::string("not base64!"), std::string("QUJD"), tooLong, notUtf8, std::string()}) {
    EXPECT_FALSE(string_category::decryptUseDES(bad)) << bad;
  }
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(StringCategoryTest, DeviceTokenAsLowerHex) {
  std::string token;
  // Bytes step by 3 from 0xA0; each becomes two lowercase hex digits with no separator, so the
  // first three give a0a3a6 and 32 bytes give 64 characters.
  for (int i = 0; i < 32; ++i) token.push_back(static_cast<char>(0xA0 + i * 3));
  std::string text = string_category::parseWithToken(token);
  EXPECT_EQ(text.size(), 64u);
  EXPECT_TRUE(std::regex_match(text, std::regex("[0-9a-f]{64}")));
  EXPECT_EQ(text.substr(0, 6), "a0a3a6");
  // The explicit length keeps the NUL byte; leading zeros are printed, so 0x00 and 0x0F give 000f.
  EXPECT_EQ(string_category::parseWithToken(std::string("\x00\x0f", 2)), "000f");
}

// The name goes under the documents directory, or under the temporary directory while documents
// are marked unavailable.
TEST_F(StringCategoryTest, DatabasePathFallsBackToTemporary) {
  auto documents = base::Directories::documents();
  ASSERT_TRUE(documents);
  EXPECT_EQ(string_category::databasePathWithFileName("userdata.sqlite"), (*documents / "userdata.sqlite").string());
  base::Directories::setDocumentsAvailable(false);
  EXPECT_EQ(string_category::databasePathWithFileName("userdata.sqlite"),
            (base::Directories::temporary() / "userdata.sqlite").string());
  base::Directories::setDocumentsAvailable(true);
}

TEST_F(StringCategoryTest, ContainsAndSplit) {
  EXPECT_TRUE(string_category::containsSubString("wxpay_order", "wxpay"));
  EXPECT_TRUE(string_category::containsSubString("abc", "abc"));
  EXPECT_FALSE(string_category::containsSubString("abc", "abcd"));
  // An empty needle counts as not found, unlike std::string::find, which finds it at position 0.
  EXPECT_FALSE(string_category::containsSubString("abc", ""));
  using V = std::vector<std::string>;
  // Empty fields are kept, a trailing separator adds an empty last field, empty input gives one
  // empty field and an empty separator leaves the text whole.
  EXPECT_EQ(string_category::splitstring("a,b,,c", ","), (V{"a", "b", "", "c"}));
  EXPECT_EQ(string_category::splitstring("a::b::", "::"), (V{"a", "b", ""}));
  EXPECT_EQ(string_category::splitstring("plain", ","), (V{"plain"}));
  EXPECT_EQ(string_category::splitstring("", ","), (V{""}));
  EXPECT_EQ(string_category::splitstring("abc", ""), (V{"abc"}));
}

TEST_F(StringCategoryTest, DataStringOnlyForUtf8) {
  EXPECT_EQ(data_string::string("{\"msg\":\"\xe5\xa5\xbd\"}"), "{\"msg\":\"\xe5\xa5\xbd\"}");
  EXPECT_EQ(data_string::string(""), "");
  // Bytes that are not valid UTF-8, or a multi-byte character cut short as in the next check, give
  // an empty result.
  EXPECT_FALSE(data_string::string("\xd6\xd0"));
  EXPECT_FALSE(data_string::string(std::string("ok\xe5\xa5", 4)));
}

}  // namespace
