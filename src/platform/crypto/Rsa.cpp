#include "platform/crypto/Rsa.h"

#include <memory>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include "platform/crypto/Crypto.h"

namespace crypto {

namespace {

// Long enough for any key we accept; a PEM text beyond it is refused before parsing.
constexpr std::size_t kMaxPemSize = 64 * 1024;

struct PkeyDeleter {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct PkeyCtxDeleter {
  void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct MdCtxDeleter {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct BioDeleter {
  void operator()(BIO* b) const { BIO_free_all(b); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyDeleter>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxDeleter>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxDeleter>;
using Bio = std::unique_ptr<BIO, BioDeleter>;

// The OpenSSL error queue is per thread; leave it empty for the next caller.
void clearErrors() { ERR_clear_error(); }

Bio memoryBio(std::string_view text) {
  if (text.empty() || text.size() > kMaxPemSize) return nullptr;
  return Bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
}

std::string bioText(BIO* bio) {
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  return n > 0 ? std::string(data, static_cast<std::size_t>(n)) : std::string();
}

// Public key PEM, or the public half of a private key PEM.
Pkey readPublicKey(std::string_view pem) {
  if (Bio bio = memoryBio(pem)) {
    if (EVP_PKEY* k = PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr)) return Pkey(k);
  }
  clearErrors();
  if (Bio bio = memoryBio(pem)) {
    if (EVP_PKEY* k = PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, const_cast<char*>(""))) return Pkey(k);
  }
  clearErrors();
  return nullptr;
}

}  // namespace

std::optional<RsaKeyPair> rsaGenerateKeyPair(int bits) {
  Pkey key(EVP_RSA_gen(static_cast<unsigned int>(bits)));
  if (!key) {
    clearErrors();
    return std::nullopt;
  }
  Bio priv(BIO_new(BIO_s_mem()));
  Bio pub(BIO_new(BIO_s_mem()));
  if (!priv || !pub ||
      PEM_write_bio_PrivateKey(priv.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1 ||
      PEM_write_bio_PUBKEY(pub.get(), key.get()) != 1) {
    clearErrors();
    return std::nullopt;
  }
  return RsaKeyPair{bioText(priv.get()), bioText(pub.get())};
}

RsaSignResult rsaSha1Sign(std::string_view privateKeyPem, std::string_view message, int maxBits) {
  RsaSignResult result;
  Bio bio = memoryBio(privateKeyPem);
  // The empty pass phrase: an encrypted key is refused rather than prompted for.
  Pkey key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, const_cast<char*>("")) : nullptr);
  if (!key) {
    clearErrors();
    result.error = RsaSignError::keyUnreadable;
    return result;
  }
  if (!EVP_PKEY_is_a(key.get(), "RSA")) {
    result.error = RsaSignError::notRsa;
    return result;
  }
  result.keyBits = EVP_PKEY_get_bits(key.get());
  if (maxBits > 0 && result.keyBits > maxBits) {
    result.error = RsaSignError::keyTooLarge;
    return result;
  }
  MdCtx md(EVP_MD_CTX_new());
  EVP_PKEY_CTX* pctx = nullptr;
  std::size_t length = 0;
  if (!md || EVP_DigestSignInit_ex(md.get(), &pctx, "SHA1", nullptr, nullptr, key.get(), nullptr) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) != 1 ||
      EVP_DigestSign(md.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(message.data()),
                     message.size()) != 1) {
    clearErrors();
    result.error = RsaSignError::signFailed;
    return result;
  }
  std::string signature(length, '\0');
  if (EVP_DigestSign(md.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                     reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1) {
    clearErrors();
    result.error = RsaSignError::signFailed;
    return result;
  }
  signature.resize(length);
  // The key's consistency check: a key whose parts do not belong together (a wrong private
  // exponent or prime) signs something its own public half does not accept. Checking the
  // one signature costs a fraction of OpenSSL's key check, whose primality tests take tens
  // of milliseconds.
  MdCtx verify(EVP_MD_CTX_new());
  EVP_PKEY_CTX* vctx = nullptr;
  if (!verify || EVP_DigestVerifyInit_ex(verify.get(), &vctx, "SHA1", nullptr, nullptr, key.get(), nullptr) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(vctx, RSA_PKCS1_PADDING) != 1 ||
      EVP_DigestVerify(verify.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                       reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1) {
    clearErrors();
    result.error = RsaSignError::keyCheckFailed;
    return result;
  }
  result.signature = std::move(signature);
  return result;
}

bool rsaSha1Verify(std::string_view publicKeyPem, std::string_view message, std::string_view signature) {
  Pkey key = readPublicKey(publicKeyPem);
  if (!key || !EVP_PKEY_is_a(key.get(), "RSA")) return false;
  MdCtx md(EVP_MD_CTX_new());
  EVP_PKEY_CTX* pctx = nullptr;
  bool ok = md && EVP_DigestVerifyInit_ex(md.get(), &pctx, "SHA1", nullptr, nullptr, key.get(), nullptr) == 1 &&
            EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) == 1 &&
            EVP_DigestVerify(md.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                             reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
  clearErrors();
  return ok;
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace crypto
