#pragma once
// RSA over OpenSSL 3's EVP interfaces: key pairs, PKCS#1 v1.5 signatures over SHA-1, and a
// comparison of secrets that takes the same time wherever they differ. Keys are PEM text in
// memory; nothing here reads or writes a file.
#include <optional>
#include <string>
#include <string_view>

namespace crypto {

struct RsaKeyPair {
  std::string privatePem;  // unencrypted PKCS#8 ("BEGIN PRIVATE KEY")
  std::string publicPem;   // SubjectPublicKeyInfo ("BEGIN PUBLIC KEY")
};

// A fresh key pair of `bits` bits; nullopt (lastError() says why) when OpenSSL fails.
std::optional<RsaKeyPair> rsaGenerateKeyPair(int bits);

enum class RsaSignError {
  none,
  keyUnreadable,   // not PEM, or not a private key
  notRsa,          // a private key of another algorithm
  keyTooLarge,     // modulus over the caller's limit
  keyCheckFailed,  // the key's parts do not belong together
  signFailed,
};

struct RsaSignResult {
  std::optional<std::string> signature;  // raw signature bytes
  RsaSignError error = RsaSignError::none;
  int keyBits = 0;  // modulus size, when the key read
};

// Signs SHA-1(message) with PKCS#1 v1.5 padding. `maxBits` > 0 refuses larger keys.
RsaSignResult rsaSha1Sign(std::string_view privateKeyPem, std::string_view message, int maxBits = 0);

// Whether `signature` is a PKCS#1 v1.5 SHA-1 signature of `message` under the public key
// (PEM "PUBLIC KEY") or the public half of a private key PEM.
bool rsaSha1Verify(std::string_view publicKeyPem, std::string_view message, std::string_view signature);

// Equal texts, compared in time that depends only on their lengths.
bool constantTimeEquals(std::string_view a, std::string_view b);

}  // namespace crypto
