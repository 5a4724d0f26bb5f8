#include "platform/crypto/Crypto.h"

#include <string>

#include <gtest/gtest.h>

namespace {

std::string unhex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

struct DesVector {
  const char* name;
  std::string key;
  std::string plainHex;
  std::string cipherHex;
};

// Produced with `openssl enc -des-ecb -provider legacy -provider default -nosalt -K <key>`.
const DesVector kDesVectors[] = {
    {"key code sample", "20150601", "64656d6f706f7274616c31303031",
     "5d8951105ab413e8a6bc4e6aaf6e6e69"},
    {"one full block gains a padding block", "20150601", "3132333435363738",
     "cbd5a153138547ddc37a6e26b7dbe44f"},
    {"short input", unhex("0123456789abcdef"), "68656c6c6f", "d40747c31c123d26"},
};

TEST(CryptoDes, KnownAnswers) {
  for (const auto& v : kDesVectors) {
    SCOPED_TRACE(v.name);
    auto cipher = crypto::desEcbEncrypt(v.key, unhex(v.plainHex));
    ASSERT_TRUE(cipher) << crypto::lastError();
    EXPECT_EQ(crypto::hexLower(*cipher), v.cipherHex);
    auto plain = crypto::desEcbDecrypt(v.key, *cipher);
    ASSERT_TRUE(plain) << crypto::lastError();
    EXPECT_EQ(crypto::hexLower(*plain), v.plainHex);
  }
}

TEST(CryptoDes, FipsBlockVector) {
  // The classic single-block test vector; PKCS#7 then adds one block of padding.
  auto cipher = crypto::desEcbEncrypt(unhex("133457799bbcdff1"), unhex("0123456789abcdef"));
  ASSERT_TRUE(cipher) << crypto::lastError();
  ASSERT_EQ(cipher->size(), 16u);
  EXPECT_EQ(crypto::hexLower(cipher->substr(0, 8)), "85e813540f0ab405");
}

TEST(CryptoDes, OutputLengthIsInputRoundedDownPlusOneBlock) {
  for (std::size_t n : {0u, 1u, 7u, 8u, 9u, 1023u, 1024u}) {
    auto cipher = crypto::desEcbEncrypt("20150601", std::string(n, 'x'));
    ASSERT_TRUE(cipher);
    EXPECT_EQ(cipher->size(), n / 8 * 8 + 8) << n;
  }
}

TEST(CryptoDes, RejectsBadKeyAndBrokenCipherText) {
  EXPECT_FALSE(crypto::desEcbEncrypt("short", "abc"));
  EXPECT_NE(crypto::lastError(), "");
  auto cipher = crypto::desEcbEncrypt("20150601", "abc");
  ASSERT_TRUE(cipher);
  EXPECT_FALSE(crypto::desEcbDecrypt("20150601", cipher->substr(0, 5)));
  EXPECT_FALSE(crypto::desEcbDecrypt("20150601", ""));
  // A wrong key almost always leaves invalid padding; the answer must not be the plain text.
  auto wrong = crypto::desEcbDecrypt("87654321", *cipher);
  EXPECT_TRUE(!wrong || *wrong != "abc");
}

TEST(CryptoAes, SealOpenRoundTripAndTamper) {
  std::string key = crypto::randomBytes(32);
  for (std::string plain : {std::string(), std::string("secret text"), std::string(5000, 'a')}) {
    auto sealed = crypto::aes256GcmSeal(key, plain);
    ASSERT_TRUE(sealed) << crypto::lastError();
    EXPECT_EQ(sealed->size(), plain.size() + 12 + 16);
    auto opened = crypto::aes256GcmOpen(key, *sealed);
    ASSERT_TRUE(opened) << crypto::lastError();
    EXPECT_EQ(*opened, plain);

    std::string tampered = *sealed;
    tampered[tampered.size() / 2] ^= 0x01;
    EXPECT_FALSE(crypto::aes256GcmOpen(key, tampered));
    EXPECT_FALSE(crypto::aes256GcmOpen(crypto::randomBytes(32), *sealed));
  }
  // Fresh nonce every time.
  EXPECT_NE(crypto::aes256GcmSeal(key, "x"), crypto::aes256GcmSeal(key, "x"));
  EXPECT_FALSE(crypto::aes256GcmSeal("short key", "x"));
  EXPECT_FALSE(crypto::aes256GcmOpen(key, "too short"));
}

TEST(CryptoBase64, Rfc4648Vectors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(crypto::base64Encode(plain), encoded);
    auto decoded = crypto::base64Decode(encoded);
    ASSERT_TRUE(decoded) << encoded;
    EXPECT_EQ(*decoded, plain);
  }
}

TEST(CryptoBase64, NoLineBreaksAndBinarySafe) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes.push_back(static_cast<char>(i));
  std::string text = crypto::base64Encode(bytes);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(text.size(), 400u);
  EXPECT_EQ(crypto::base64Decode(text), bytes);
  EXPECT_EQ(crypto::base64Encode("\xfb\xff"), "+/8=");
}

TEST(CryptoBase64, RejectsMalformedText) {
  for (const char* bad : {"Zg=", "Zm9v\n", "Z===", "Zg==Zg==", "Zm9-", "Zm 9"}) {
    EXPECT_FALSE(crypto::base64Decode(bad)) << bad;
  }
}

TEST(CryptoDigest, KnownAnswers) {
  EXPECT_EQ(crypto::hexLower(crypto::md5("abc")), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(crypto::hexLower(crypto::md5("")), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(crypto::hexLower(crypto::sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(crypto::hexLower(crypto::sha256("abc")),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(crypto::hexUpper(crypto::md5("abc")), "900150983CD24FB0D6963F7D28E17F72");
}

TEST(CryptoRandom, LengthAndVariation) {
  EXPECT_EQ(crypto::randomBytes(0), "");
  EXPECT_EQ(crypto::randomBytes(33).size(), 33u);
  EXPECT_NE(crypto::randomBytes(16), crypto::randomBytes(16));
}

}  // namespace
