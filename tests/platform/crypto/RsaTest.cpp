// RSA signatures and the constant-time comparison.
#include <gtest/gtest.h>

#include "platform/crypto/Crypto.h"
#include "platform/crypto/Rsa.h"

namespace {

const crypto::RsaKeyPair& pair2048() {
  static const crypto::RsaKeyPair pair = *crypto::rsaGenerateKeyPair(2048);
  return pair;
}

TEST(RsaTest, SignatureVerifiesWithThePublicKeyOnlyForTheSameText) {
  const auto& keys = pair2048();
  auto result = crypto::rsaSha1Sign(keys.privatePem, "order text", 2048);
  ASSERT_TRUE(result.signature) << static_cast<int>(result.error);
  EXPECT_EQ(result.keyBits, 2048);
  EXPECT_EQ(result.signature->size(), 256u);
  EXPECT_TRUE(crypto::rsaSha1Verify(keys.publicPem, "order text", *result.signature));
  EXPECT_TRUE(crypto::rsaSha1Verify(keys.privatePem, "order text", *result.signature)) << "public half of a private key";
  EXPECT_FALSE(crypto::rsaSha1Verify(keys.publicPem, "order text!", *result.signature));
  std::string flipped = *result.signature;
  flipped[10] ^= 1;
  EXPECT_FALSE(crypto::rsaSha1Verify(keys.publicPem, "order text", flipped));
  EXPECT_FALSE(crypto::rsaSha1Verify("not a key", "order text", *result.signature));
  auto other = crypto::rsaGenerateKeyPair(1024);
  ASSERT_TRUE(other);
  EXPECT_FALSE(crypto::rsaSha1Verify(other->publicPem, "order text", *result.signature));
  // PKCS#1 v1.5 is deterministic: the same key and text give the same signature.
  EXPECT_EQ(crypto::rsaSha1Sign(keys.privatePem, "order text").signature, result.signature);
}

TEST(RsaTest, RefusedKeys) {
  auto small = crypto::rsaGenerateKeyPair(1024);
  ASSERT_TRUE(small);
  struct Case {
    const char* what;
    std::string pem;
    int maxBits;
    crypto::RsaSignError error;
  };
  const Case cases[] = {
      {"over the limit", pair2048().privatePem, 1024, crypto::RsaSignError::keyTooLarge},
      {"a public key", pair2048().publicPem, 0, crypto::RsaSignError::keyUnreadable},
      {"garbage", "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----", 0, crypto::RsaSignError::keyUnreadable},
      {"empty", "", 0, crypto::RsaSignError::keyUnreadable},
      {"oversized text", std::string(100000, 'A'), 0, crypto::RsaSignError::keyUnreadable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto result = crypto::rsaSha1Sign(c.pem, "text", c.maxBits);
    EXPECT_FALSE(result.signature);
    EXPECT_EQ(result.error, c.error);
  }
  EXPECT_TRUE(crypto::rsaSha1Sign(small->privatePem, "text", 2048).signature) << "at the limit or below signs";
}

TEST(RsaTest, ConstantTimeEquals) {
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"", "", true}, {"ABC", "ABC", true}, {"ABC", "abc", false}, {"ABC", "ABCD", false}, {"ABD", "ABC", false},
  };
  for (const auto& [a, b, equal] : cases) EXPECT_EQ(crypto::constantTimeEquals(a, b), equal) << a << " / " << b;
}

}  // namespace
