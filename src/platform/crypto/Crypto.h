#pragma once
// Ciphers, digests and encodings over OpenSSL 3. Byte strings are std::string.
#include <optional>
#include <string>
#include <string_view>

namespace crypto {

// DES (single, ECB, PKCS#7 padding) under an 8-byte key. Needs OpenSSL's "legacy" provider,
// loaded on first use; when it is missing these fail (nullopt) and lastError() says why.
std::optional<std::string> desEcbEncrypt(std::string_view key, std::string_view plain);
std::optional<std::string> desEcbDecrypt(std::string_view key, std::string_view cipher);

// AES-256-GCM: nonce (12 bytes) + ciphertext + tag (16 bytes) in one string.
std::optional<std::string> aes256GcmSeal(std::string_view key32, std::string_view plain);
std::optional<std::string> aes256GcmOpen(std::string_view key32, std::string_view sealed);

// Standard alphabet, "=" padding, no line breaks.
std::string base64Encode(std::string_view bytes);
std::optional<std::string> base64Decode(std::string_view text);

std::string md5(std::string_view bytes);    // 16 raw bytes
std::string sha1(std::string_view bytes);   // 20 raw bytes
std::string sha256(std::string_view bytes); // 32 raw bytes
std::string hexLower(std::string_view bytes);
std::string hexUpper(std::string_view bytes);
std::string randomBytes(std::size_t count);

// The last failure of this thread's crypto call, for logs.
std::string lastError();

}  // namespace crypto
