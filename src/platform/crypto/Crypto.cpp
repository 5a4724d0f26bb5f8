/*
 * Wraps OpenSSL 3 for single-DES ECB, AES-256-GCM sealing, digests, hex, Base64 and random bytes.
 * A failing call returns nullopt or "" and leaves a message in a per-thread text that lastError
 * reads; fail adds OpenSSL's queued error to that message and then clears the queue. providers()
 * loads the default and legacy providers once for the process before cipher use, and the DES
 * cipher and each digest algorithm are fetched once and kept.
 */
#include "platform/crypto/Crypto.h"

#include <map>
#include <memory>
#include <mutex>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

namespace crypto {

namespace {

// Being thread_local, one thread's failure never overwrites another's message; a success does not
// clear it, so the message lasts until that thread's next failure.
thread_local std::string g_lastError;

void fail(const std::string& what) {
  std::string text = what;
  // Only the oldest queued error is described; the whole queue is then cleared so that a later
  // failure does not report stale errors.
  unsigned long code = ERR_get_error();
  if (code != 0) {
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    text += ": ";
    text += buffer;
  }
  ERR_clear_error();
  g_lastError = text;
}

// The unique_ptr deleters free the context and the cipher on every early return.
struct CipherCtxDeleter {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
struct CipherDeleter {
  void operator()(EVP_CIPHER* c) const { EVP_CIPHER_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;
using Cipher = std::unique_ptr<EVP_CIPHER, CipherDeleter>;

// Single DES lives only in OpenSSL 3's legacy provider. Loading an explicit provider switches
// off the implicit default one, so both are loaded, once for the process.
struct Providers {
  bool legacy = false;
  std::string error;
};

const Providers& providers() {
  // The local static runs this once, and C++ makes that first run thread-safe; the provider
  // handles are not kept, so the providers stay loaded for the life of the process.
  static Providers p = [] {
    Providers r;
    OSSL_PROVIDER* def = OSSL_PROVIDER_load(nullptr, "default");
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    r.legacy = legacy != nullptr;
    if (!def) r.error = "OpenSSL default provider could not be loaded";
    // When both loads fail, the legacy message is the one kept because it is written last; only
    // DES checks this result.
    if (!legacy) r.error = "OpenSSL legacy provider could not be loaded (single DES unavailable)";
    ERR_clear_error();
    return r;
  }();
  return p;
}

std::optional<std::string> desEcb(std::string_view key, std::string_view input, bool encrypt) {
  const Providers& p = providers();
  if (!p.legacy) {
    g_lastError = p.error;
    return std::nullopt;
  }
  if (key.size() != 8) {
    g_lastError = "DES key must be 8 bytes";
    return std::nullopt;
  }
  // Fetched once: a fetch searches the providers under a global lock.
  static const Cipher cipher(EVP_CIPHER_fetch(nullptr, "DES-ECB", nullptr));
  // If the fetch failed, the null static remains for the process, and every later call fails here.
  if (!cipher) {
    fail("DES-ECB is not available");
    return std::nullopt;
  }
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) {
    fail("cipher context");
    return std::nullopt;
  }
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  if (EVP_CipherInit_ex2(ctx.get(), cipher.get(), k, nullptr, encrypt ? 1 : 0, nullptr) != 1) {
    fail("DES-ECB init");
    return std::nullopt;
  }
  // With padding on, encryption always adds 1 to 8 bytes, so 8 bytes of plain text give 16 bytes
  // of cipher text.
  EVP_CIPHER_CTX_set_padding(ctx.get(), 1);
  // The 16 spare bytes cover the padding block that encryption can add.
  std::string out(input.size() + 16, '\0');
  int len1 = 0;
  int len2 = 0;
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  if (EVP_CipherUpdate(ctx.get(), o, &len1, reinterpret_cast<const unsigned char*>(input.data()),
                       static_cast<int>(input.size())) != 1) {
    fail("DES-ECB update");
    return std::nullopt;
  }
  // On decryption this is where the padding is checked, so a wrong key usually shows up here.
  if (EVP_CipherFinal_ex(ctx.get(), o + len1, &len2) != 1) {
    fail(encrypt ? "DES-ECB final" : "DES-ECB final (bad padding or length)");
    return std::nullopt;
  }
  out.resize(static_cast<std::size_t>(len1 + len2));
  return out;
}

// The digest algorithms are fetched once each and kept for the process: a fetch searches the
// providers under a global lock, which threads hashing cache keys side by side would share.
// The table is never destroyed: an algorithm freed at exit could outlive OpenSSL's own
// clean-up, which may run first.
const EVP_MD* digestAlgorithm(const char* name) {
  // The returned EVP_MD is shared by every caller and stays owned by the table.
  static std::mutex mutex;
  static auto* const fetched = new std::map<std::string, EVP_MD*>();
  std::lock_guard<std::mutex> lock(mutex);
  auto it = fetched->find(name);
  if (it != fetched->end()) return it->second;
  EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
  if (md) fetched->emplace(name, md);  // a failed fetch is tried again next time
  return md;
}

std::string digest(const char* name, std::string_view bytes) {
  // EVP_MAX_MD_SIZE holds any digest; since a real digest is never empty, "" means failure.
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  const EVP_MD* md_alg = digestAlgorithm(name);
  if (!md_alg || EVP_Digest(bytes.data(), bytes.size(), md, &len, md_alg, nullptr) != 1) {
    fail(std::string("digest ") + name);
    return {};
  }
  return std::string(reinterpret_cast<const char*>(md), len);
}

std::string hex(std::string_view bytes, const char* digits) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    // High nibble first, so the byte 0xAB becomes "ab" or "AB".
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 0x0f]);
  }
  return out;
}

// 12 bytes is the nonce length set through EVP_CTRL_GCM_SET_IVLEN, and 16 is the full GCM tag.
constexpr std::size_t kNonce = 12;
constexpr std::size_t kTag = 16;

}  // namespace

std::optional<std::string> desEcbEncrypt(std::string_view key, std::string_view plain) {
  return desEcb(key, plain, true);
}

std::optional<std::string> desEcbDecrypt(std::string_view key, std::string_view cipher) {
  // Padding makes every valid cipher text a non-zero multiple of 8, so other lengths are refused
  // before OpenSSL sees them.
  if (cipher.empty() || cipher.size() % 8 != 0) {
    g_lastError = "DES cipher text must be a non-empty multiple of 8 bytes";
    return std::nullopt;
  }
  return desEcb(key, cipher, false);
}

std::optional<std::string> aes256GcmSeal(std::string_view key32, std::string_view plain) {
  if (key32.size() != 32) {
    g_lastError = "AES-256 key must be 32 bytes";
    return std::nullopt;
  }
  // Called only to load the providers; its result is not checked here, since AES is found in the
  // default provider.
  providers();
  // Each seal draws a fresh nonce; randomBytes returns "" on failure, which the size check catches
  // with lastError already set.
  std::string nonce = randomBytes(kNonce);
  if (nonce.size() != kNonce) return std::nullopt;
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  const auto* k = reinterpret_cast<const unsigned char*>(key32.data());
  const auto* n = reinterpret_cast<const unsigned char*>(nonce.data());
  // The cipher is set first, then the nonce length, and only then the key and nonce, because the
  // length must be known before the nonce is given.
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) != 1 ||
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, k, n) != 1) {
    fail("AES-GCM init");
    return std::nullopt;
  }
  std::string out = nonce;
  // GCM output is as long as its input, so the layout is nonce, cipher text, tag; sealing "" skips
  // the update and gives 28 bytes.
  out.resize(kNonce + plain.size() + kTag);
  auto* o = reinterpret_cast<unsigned char*>(out.data()) + kNonce;
  int len1 = 0;
  int len2 = 0;
  if (!plain.empty() &&
      EVP_EncryptUpdate(ctx.get(), o, &len1, reinterpret_cast<const unsigned char*>(plain.data()),
                        static_cast<int>(plain.size())) != 1) {
    fail("AES-GCM update");
    return std::nullopt;
  }
  if (EVP_EncryptFinal_ex(ctx.get(), o + len1, &len2) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTag, o + len1 + len2) != 1) {
    fail("AES-GCM final");
    return std::nullopt;
  }
  // A 5-byte plain text gives 12 + 5 + 16 = 33 bytes.
  out.resize(kNonce + static_cast<std::size_t>(len1 + len2) + kTag);
  return out;
}

std::optional<std::string> aes256GcmOpen(std::string_view key32, std::string_view sealed) {
  if (key32.size() != 32) {
    g_lastError = "AES-256 key must be 32 bytes";
    return std::nullopt;
  }
  if (sealed.size() < kNonce + kTag) {
    g_lastError = "sealed data too short";
    return std::nullopt;
  }
  providers();
  std::string_view nonce = sealed.substr(0, kNonce);
  // The first 12 bytes are the nonce and the last 16 the tag, with the cipher text between them; a
  // 28-byte input opens to "".
  std::string_view body = sealed.substr(kNonce, sealed.size() - kNonce - kTag);
  // The tag is copied because the control call takes a non-const pointer.
  std::string tag(sealed.substr(sealed.size() - kTag));
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  const auto* k = reinterpret_cast<const unsigned char*>(key32.data());
  const auto* n = reinterpret_cast<const unsigned char*>(nonce.data());
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) != 1 ||
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, k, n) != 1) {
    fail("AES-GCM init");
    return std::nullopt;
  }
  std::string out(body.size() + kTag, '\0');
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  int len1 = 0;
  int len2 = 0;
  if (!body.empty() &&
      EVP_DecryptUpdate(ctx.get(), o, &len1, reinterpret_cast<const unsigned char*>(body.data()),
                        static_cast<int>(body.size())) != 1) {
    fail("AES-GCM update");
    return std::nullopt;
  }
  // The tag must be set before the final call, which compares it; a wrong key, a changed byte or a
  // wrong tag all fail here, and the plain text already written to out is discarded.
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTag, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), o + len1, &len2) != 1) {
    fail("AES-GCM authentication failed");
    return std::nullopt;
  }
  out.resize(static_cast<std::size_t>(len1 + len2));
  return out;
}

std::string base64Encode(std::string_view bytes) {
  if (bytes.empty()) return {};
  // Four characters per started 3-byte group, plus one for the NUL that EVP_EncodeBlock writes and
  // the resize drops: 5 bytes give 8 characters.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
  // Strict standard alphabet with padding; no whitespace tolerated.
  if (text.size() % 4 != 0) {
    g_lastError = "Base64 length is not a multiple of 4";
    return std::nullopt;
  }
  if (text.empty()) return std::string();
  std::size_t pad = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '+' || c == '/';
    if (c == '=') {
      // "=" is accepted only in the last two positions, and no data character may follow one, so
      // "ab=c" is refused at the "c".
      if (i < text.size() - 2) {
        g_lastError = "Base64 padding in the middle";
        return std::nullopt;
      }
      ++pad;
    } else if (!alpha || pad > 0) {
      g_lastError = "invalid Base64 character";
      return std::nullopt;
    }
  }
  std::string out(text.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()));
  if (n < 0) {
    fail("Base64 decode");
    return std::nullopt;
  }
  // EVP_DecodeBlock counts padding as zero bytes: "QQ==" decodes to 3 bytes, and removing the 2
  // padding bytes leaves 1.
  out.resize(static_cast<std::size_t>(n) - pad);
  return out;
}

std::string md5(std::string_view bytes) { return digest("MD5", bytes); }
std::string sha1(std::string_view bytes) { return digest("SHA1", bytes); }
std::string sha256(std::string_view bytes) { return digest("SHA256", bytes); }

std::string hexLower(std::string_view bytes) { return hex(bytes, "0123456789abcdef"); }
std::string hexUpper(std::string_view bytes) { return hex(bytes, "0123456789ABCDEF"); }

std::string randomBytes(std::size_t count) {
  std::string out(count, '\0');
  // A count of 0 returns "" without calling RAND_bytes; for any other count, "" means failure.
  if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()),
                              static_cast<int>(count)) != 1) {
    fail("random bytes");
    return {};
  }
  return out;
}

// A copy of this thread's most recent failure message, or "" if the thread has had none.
std::string lastError() { return g_lastError; }

}  // namespace crypto
