#pragma once
// The outside payment and WeChat services as the demo stands in for them: the merchant's
// Alipay key pair (made once per process, never stored), which the demo portals' descriptions
// carry in place of their key placeholders, and the WeChat OAuth routes (an access token for
// a code, then the user's profile for the token).
#include <map>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace httplib {
struct Response;
}

namespace demo {

class PayRoutes {
 public:
  // Placeholders of the portal fixtures for the merchant's key texts.
  static constexpr const char* kPrivateKeyPlaceholder = "{{merchant_private_key}}";
  static constexpr const char* kPublicKeyPlaceholder = "{{merchant_public_key}}";

  // The key pair as PEM text (RSA 2048).
  static const std::string& merchantPrivateKeyPem();
  static const std::string& merchantPublicKeyPem();
  // A PEM text's Base64 body on one line, without its marker lines.
  static std::string pemBody(const std::string& pem);

  // Puts the merchant's keys (Base64 bodies) where the description holds the placeholders.
  static void applyMerchantKeys(nlohmann::json& description);

  // Answers GET "/sns/oauth2/access_token" and "/sns/userinfo"; false for other paths.
  // `root` is the demo's root URL ("http://127.0.0.1:PORT/").
  bool handle(const std::string& method, const std::string& path, const std::map<std::string, std::string>& query,
              const std::string& root, httplib::Response& res);

 private:
  std::mutex mutex_;
  std::map<std::string, std::string> tokens_;  // access token → open id
};

}  // namespace demo
