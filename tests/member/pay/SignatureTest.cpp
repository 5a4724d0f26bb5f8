// The two signatures of the payments, checked against the openssl command line.
#include <filesystem>

#include <gtest/gtest.h>

#include "member/pay/PayHelper.h"
#include "member/pay/RSADataSigner.h"
#include "member/pay/WXUtil.h"
#include "member/pay/payRequsestHandler.h"
#include "member/pay/PayTestFixture.h"
#include "platform/base/Log.h"
#include "platform/base/Url.h"

namespace paytest {
namespace {

using member::payRequsestHandler;
using member::RSADataSigner;

class SignatureTest : public PayTest {
 protected:
  // MD5 of `text` as the openssl command line computes it, upper case.
  std::string opensslMd5(const std::string& text) {
    const auto file = home() / "md5-input.txt";
    writeFile(file, text);
    auto [out, ok] = shell("openssl dgst -md5 -r " + quoted(file));
    EXPECT_TRUE(ok);
    std::string hex = out.substr(0, out.find(' '));
    for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return hex;
  }
  // Base64 of `openssl dgst -sha1 -sign` over `message` with the PEM key.
  std::string opensslSignature(const std::string& keyPem, const std::string& message) {
    const auto key = home() / "sign-key.pem";
    const auto msg = home() / "sign-input.txt";
    writeFile(key, keyPem);
    writeFile(msg, message);
    auto [out, ok] =
        shell("openssl dgst -sha1 -sign " + quoted(key) + " " + quoted(msg) + " | openssl base64 -A");
    EXPECT_TRUE(ok);
    std::filesystem::remove(key);
    return out;
  }
};

TEST_F(SignatureTest, Md5SignatureSortsNumericallySkipsEmptySignAndKey) {
  payRequsestHandler handler;
  handler.init("wx0001", "10001");
  handler.setKey("merchantSecretKey0000000000000001");
  const payRequsestHandler::Params params{
      {"a10", "ten"}, {"a2", "two"}, {"b", "中文 & <x>"}, {"empty", ""}, {"sign", "IGNORED"}, {"key", "IGNORED"},
      {"A", "upper"}};
  const std::string signedText = "A=upper&a2=two&a10=ten&b=中文 & <x>&key=merchantSecretKey0000000000000001";
  EXPECT_EQ(handler.createMd5Sign(params), opensslMd5(signedText));

  // The debug text shows what was signed, with the merchant key masked.
  const std::string debug = handler.getDebugifo();
  EXPECT_EQ(debug, "MD5签名字符串：\nA=upper&a2=two&a10=ten&b=中文 & <x>&key=***\n\n");
  EXPECT_EQ(debug.find("merchantSecretKey"), std::string::npos);
  EXPECT_EQ(handler.getDebugifo(), "") << "reading the debug text empties it";
}

TEST_F(SignatureTest, NumericKeyOrder) {
  struct Case {
    const char* a;
    const char* b;
    bool less;
  };
  const Case cases[] = {
      {"a2", "a10", true},   {"a10", "a2", false},  {"a", "a1", true},     {"B", "a", true},
      {"a9b", "a10a", true}, {"x02", "x2", false},  {"x2", "x02", true},   {"x2", "x2", false},
      {"mch_id", "nonce_str", true}, {"appid", "appid", false},
      {"n99999999999999999999", "n100000000000000000000", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " < " + c.b);
    EXPECT_EQ(payRequsestHandler::numericLess(c.a, c.b), c.less);
  }
}

TEST_F(SignatureTest, BodyEscapesValuesAndCarriesEmptyOnesWhileTheSignatureCoversRawValues) {
  payRequsestHandler handler;
  handler.init("wx0001", "10001");
  handler.setKey("k");
  const payRequsestHandler::Params params{{"body", "A&B <c>"}, {"device_info", ""}, {"total_fee", "1"}};
  const std::string xml = handler.genPackage(params);
  const std::string sign = member::WXUtil::md5("body=A&B <c>&total_fee=1&key=k");
  EXPECT_EQ(xml, "<xml>\n<body>A&amp;B &lt;c&gt;</body>\n<device_info></device_info>\n<total_fee>1</total_fee>\n<sign>" +
                     sign + "</sign>\n</xml>");
}

TEST_F(SignatureTest, NonceIsADecimalFromTheRandomGenerator) {
  const std::string a = payRequsestHandler::nonce(), b = payRequsestHandler::nonce();
  for (const auto& n : {a, b}) {
    ASSERT_FALSE(n.empty());
    EXPECT_EQ(n.find_first_not_of("0123456789"), std::string::npos) << n;
    EXPECT_LE(std::stoull(n), 0x7fffffffull);
  }
  // Two draws in the same second differ (a time-seeded generator gives the same number).
  EXPECT_NE(a + b, payRequsestHandler::nonce() + payRequsestHandler::nonce());
}

TEST_F(SignatureTest, DigestForms) {
  EXPECT_EQ(member::WXUtil::md5("abc"), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(member::WXUtil::sha1("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST_F(SignatureTest, RsaSignatureMatchesOpensslAndIsUrlEscaped) {
  const std::string pem = opensslKey(2048, "merchant.pem");
  const std::string order =
      "partner=\"2088\"&seller_id=\"s@x\"&out_trade_no=\"T1\"&subject=\"a \\\"q\\\" & b\"&body=\"演示\"&total_fee=\"12.50\"";
  const std::string expected = opensslSignature(pem, order);
  ASSERT_FALSE(expected.empty());

  auto signer = member::CreateRSADataSigner(pemBody(pem));
  auto signature = signer->signString(order);
  ASSERT_TRUE(signature);
  EXPECT_EQ(base::url::percentUnescape(*signature), expected);
  EXPECT_EQ(*signature, RSADataSigner::urlEncodedString(expected));
  EXPECT_EQ(signature->find_first_of("+/="), std::string::npos) << *signature;
  EXPECT_EQ(signature->substr(signature->size() - 6), "%3D%3D") << "256 bytes end in two fill characters";
  if (expected.find('+') != std::string::npos) { EXPECT_NE(signature->find("%2B"), std::string::npos); }
  if (expected.find('/') != std::string::npos) { EXPECT_NE(signature->find("%2F"), std::string::npos); }

  // Nothing of the key reaches the disk.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home())) {
    if (!entry.is_regular_file() || entry.path().filename() == "merchant.pem") continue;
    EXPECT_NE(entry.path().filename(), "AlixPay-RSAPrivateKey");
    EXPECT_EQ(readFile(entry.path()).find(pemBody(pem).substr(0, 64)), std::string::npos) << entry.path();
  }
}

TEST_F(SignatureTest, KeyWithLineBreaksSignsAsOnOneLine) {
  const std::string body = pemBody(opensslKey(2048, "lines.pem"));
  const std::string order = "partner=\"1\"&subject=\"x\"";
  auto reference = member::CreateRSADataSigner(body)->signString(order);
  ASSERT_TRUE(reference);
  for (const char* newline : {"\n", "\r", "\r\n"}) {
    std::string broken;
    for (std::size_t i = 0; i < body.size(); i += 64) broken += body.substr(i, 64) + newline;
    SCOPED_TRACE(testing::PrintToString(std::string(newline)));
    EXPECT_EQ(member::CreateRSADataSigner(broken)->signString(order), reference);
  }
}

TEST_F(SignatureTest, PemHasLinesOf79) {
  const std::string body(200, 'A');
  EXPECT_EQ(RSADataSigner::formatPrivateKey(body),
            "-----BEGIN PRIVATE KEY-----\n" + std::string(79, 'A') + "\n" + std::string(79, 'A') + "\n" +
                std::string(42, 'A') + "\n-----END PRIVATE KEY-----");
  // A body of whole lines ends in an empty line before the end marker.
  EXPECT_EQ(RSADataSigner::formatPrivateKey(std::string(79, 'B') + "\r\n"),
            "-----BEGIN PRIVATE KEY-----\n" + std::string(79, 'B') + "\n\n-----END PRIVATE KEY-----");
}

TEST_F(SignatureTest, RefusedKeys) {
  const std::string big = pemBody(opensslKey(4096, "big.pem"));
  struct Case {
    const char* what;
    std::string key;
    const char* logLine;
  };
  const Case cases[] = {
      {"4096 bits", big, "rsa_private key of 4096 bits refused"},
      {"not a key", "bm90IGEga2V5", "rsa_private read error : private key is NULL"},
      {"empty", "", "rsa_private read error : private key is NULL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    base::log::Capture log;
    EXPECT_FALSE(member::CreateRSADataSigner(c.key)->signString("partner=\"1\""));
    EXPECT_TRUE(log.contains(c.logLine)) << log.joined();
  }
}

TEST_F(SignatureTest, UrlEscaping) {
  EXPECT_EQ(RSADataSigner::urlEncodedString("aZ09-._~"), "aZ09-._~");
  EXPECT_EQ(RSADataSigner::urlEncodedString("!*'();:@&=+$,/?%#[]"),
            "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D");
  EXPECT_EQ(RSADataSigner::urlEncodedString("a b\"中"), "a%20b%22%E4%B8%AD");
}

}  // namespace
}  // namespace paytest
