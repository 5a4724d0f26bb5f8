#include "member/pay/RSADataSigner.h"

#include <cstring>

#include "platform/base/Log.h"
#include "platform/crypto/Crypto.h"
#include "platform/crypto/Rsa.h"

namespace member {

namespace {

constexpr std::size_t kPemLineLength = 79;
constexpr int kMaxKeyBits = static_cast<int>(RSADataSigner::kSignatureBufferSize) * 8;

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

std::shared_ptr<RSADataSigner> RSADataSigner::initWithPrivateKey(const std::string& privateKey) {
  return std::make_shared<RSADataSigner>(privateKey);
}

std::shared_ptr<RSADataSigner> CreateRSADataSigner(const std::string& privateKey) {
  return RSADataSigner::initWithPrivateKey(privateKey);
}

std::string RSADataSigner::formatPrivateKey(const std::string& privateKey) {
  std::string result = "-----BEGIN PRIVATE KEY-----\n";
  std::size_t count = 0;
  for (char c : privateKey) {
    if (c == '\r' || c == '\n') continue;
    result.push_back(c);
    if (++count % kPemLineLength == 0) result.push_back('\n');
  }
  result += "\n-----END PRIVATE KEY-----";
  return result;
}

std::string RSADataSigner::urlEncodedString(const std::string& string) {
  static const char* const kDigits = "0123456789ABCDEF";
  std::string out;
  out.reserve(string.size() * 3);
  for (unsigned char c : string) {
    if (isUnreserved(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kDigits[c >> 4]);
      out.push_back(kDigits[c & 0x0f]);
    }
  }
  return out;
}

std::optional<std::string> RSADataSigner::signString(const std::string& string) {
  const std::string pem = formatPrivateKey(privateKey_);
  unsigned char signature[kSignatureBufferSize];
  unsigned int length = 0;
  if (rsa_sign_with_private_key_pem(string.data(), string.size(), signature, &length, pem) != 1) return std::nullopt;
  return urlEncodedString(base64StringFromData(signature, length));
}

int rsa_sign_with_private_key_pem(const char* message, std::size_t message_length, unsigned char* signature,
                                  unsigned int* signature_length, const std::string& private_key_pem) {
  auto result = crypto::rsaSha1Sign(private_key_pem, std::string_view(message, message_length), kMaxKeyBits);
  switch (result.error) {
    case crypto::RsaSignError::none:
      break;
    case crypto::RsaSignError::keyUnreadable:
    case crypto::RsaSignError::notRsa:
      base::log::error("rsa_private read error : private key is NULL");
      return 0;
    case crypto::RsaSignError::keyTooLarge:
      base::log::error("rsa_private key of {} bits refused: at most {} bits are signed", result.keyBits, kMaxKeyBits);
      return 0;
    case crypto::RsaSignError::keyCheckFailed:
      base::log::error("rsa_private key check failed");
      return 0;
    case crypto::RsaSignError::signFailed:
      base::log::error("rsa_private sign failed");
      return 0;
  }
  if (!result.signature || result.signature->size() > RSADataSigner::kSignatureBufferSize) return 0;
  std::memcpy(signature, result.signature->data(), result.signature->size());
  *signature_length = static_cast<unsigned int>(result.signature->size());
  return 1;
}

std::string base64StringFromData(const unsigned char* data, std::size_t length) {
  return crypto::base64Encode(std::string_view(reinterpret_cast<const char*>(data), length));
}

}  // namespace member
