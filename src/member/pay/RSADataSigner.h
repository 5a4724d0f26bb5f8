#pragma once
// Signs an Alipay order string with the merchant's RSA private key (PKCS#1 v1.5 over SHA-1)
// and answers the signature as URL-escaped Base64. The key is read from memory and never
// written anywhere; keys over 2048 bits are refused.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace member {

// What the wallet needs of a signer.
class DataSigner {
 public:
  virtual ~DataSigner() = default;
  virtual std::string algorithmName() const = 0;
  virtual std::optional<std::string> signString(const std::string& string) = 0;
};

class RSADataSigner : public DataSigner {
 public:
  // The signature buffer's size: the largest modulus accepted is 2048 bits.
  static constexpr std::size_t kSignatureBufferSize = 256;

  explicit RSADataSigner(std::string privateKey) : privateKey_(std::move(privateKey)) {}
  static std::shared_ptr<RSADataSigner> initWithPrivateKey(const std::string& privateKey);

  std::string algorithmName() const override { return "RSA"; }
  // The URL-escaped Base64 signature, or nothing when the key does not read or sign.
  std::optional<std::string> signString(const std::string& string) override;

  // Begin marker, the key's characters without CR/LF in lines of 79, end marker.
  static std::string formatPrivateKey(const std::string& privateKey);
  // Every character outside the unreserved URL set, and each of "!*'();:@&=+$,/?%#[]",
  // as "%XX" (upper-case hexadecimal) of its UTF-8 bytes.
  static std::string urlEncodedString(const std::string& string);

 private:
  std::string privateKey_;
};

std::shared_ptr<RSADataSigner> CreateRSADataSigner(const std::string& privateKey);

// Signs SHA-1(message) with the PEM private key held in memory into `signature` (at least
// RSADataSigner::kSignatureBufferSize bytes). 1 on success, 0 on failure (logged).
int rsa_sign_with_private_key_pem(const char* message, std::size_t message_length, unsigned char* signature,
                                  unsigned int* signature_length, const std::string& private_key_pem);

// Standard alphabet, "=" fill, no line breaks.
std::string base64StringFromData(const unsigned char* data, std::size_t length);

}  // namespace member
