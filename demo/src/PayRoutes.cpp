/*
 * Stands in for the merchant key pair and the WeChat OAuth endpoints. The RSA pair is generated on
 * first use and kept in a function-local static for the whole process, so every description
 * patched by applyMerchantKeys carries the same pair. handle serves the two OAuth steps in order:
 * access_token issues a random token and records its open id in tokens_ under mutex_, and userinfo
 * accepts only a token from that map together with its matching open id.
 */
#include "demo/src/PayRoutes.h"

#include <stdexcept>

#include <httplib.h>

#include "platform/crypto/Crypto.h"
#include "platform/crypto/Rsa.h"

namespace demo {

namespace {

const crypto::RsaKeyPair& merchantKeys() {
  // Made on the first call only; the static's initialisation is thread-safe, and if it throws, the
  // next call tries again.
  static const crypto::RsaKeyPair keys = [] {
    auto pair = crypto::rsaGenerateKeyPair(2048);
    if (!pair) throw std::runtime_error("the demo merchant key pair could not be made");
    return *pair;
  }();
  return keys;
}

// An absent key reads as an empty string, which the callers treat as missing.
std::string value(const std::map<std::string, std::string>& fields, const std::string& key) {
  auto it = fields.find(key);
  return it == fields.end() ? std::string() : it->second;
}

void answer(httplib::Response& res, const nlohmann::json& body) {
  res.set_content(body.dump(), "application/json; charset=utf-8");
}

}  // namespace

const std::string& PayRoutes::merchantPrivateKeyPem() { return merchantKeys().privatePem; }
const std::string& PayRoutes::merchantPublicKeyPem() { return merchantKeys().publicPem; }

std::string PayRoutes::pemBody(const std::string& pem) {
  std::string body;
  std::size_t from = 0;
  // Walks the text line by line; "\n" and "\r\n" endings both work, every line starting with
  // "-----" is dropped, and the rest are joined without separators.
  while (from < pem.size()) {
    std::size_t end = pem.find('\n', from);
    if (end == std::string::npos) end = pem.size();
    std::string line = pem.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("-----", 0) != 0) body += line;
    from = end + 1;
  }
  return body;
}

void PayRoutes::applyMerchantKeys(nlohmann::json& description) {
  if (!description.is_object()) return;
  for (auto& [field, value] : description.items()) {
    if (!value.is_string()) continue;
    // Only exact top-level string values are replaced; a placeholder inside a longer string or a
    // nested object stays as it is.
    if (value == kPrivateKeyPlaceholder) value = pemBody(merchantPrivateKeyPem());
    else if (value == kPublicKeyPlaceholder) value = pemBody(merchantPublicKeyPem());
  }
}

bool PayRoutes::handle(const std::string& method, const std::string& path,
                       const std::map<std::string, std::string>& query, const std::string& root,
                       httplib::Response& res) {
  if (method != "GET") return false;
  if (path == "/sns/oauth2/access_token") {
    const std::string code = value(query, "code");
    // All three must hold; a wrong grant type, empty code or empty appid gets the error body,
    // still returning true since the path was handled.
    if (value(query, "grant_type") != "authorization_code" || code.empty() || value(query, "appid").empty()) {
      answer(res, {{"errcode", 40029}, {"errmsg", "invalid code"}});
      return true;
    }
    const std::string token = crypto::hexLower(crypto::randomBytes(16));
    // One WeChat user per code: the same code always names the same demo user.
    const std::string openid = "oDemo" + crypto::hexLower(crypto::sha1(code)).substr(0, 23);
    {
      std::lock_guard lock(mutex_);
      // Tokens stay for the object's lifetime; each exchange adds one, even for a code seen
      // before.
      tokens_[token] = openid;
    }
    answer(res, {{"access_token", token},
                 {"expires_in", 7200},
                 {"refresh_token", crypto::hexLower(crypto::randomBytes(16))},
                 {"openid", openid},
                 {"scope", "snsapi_userinfo"}});
    return true;
  }
  if (path == "/sns/userinfo") {
    std::string openid;
    {
      std::lock_guard lock(mutex_);
      auto it = tokens_.find(value(query, "access_token"));
      if (it != tokens_.end()) openid = it->second;
    }
    // An unknown token leaves openid empty and is refused here; a valid token sent with another
    // open id is refused too.
    if (openid.empty() || openid != value(query, "openid")) {
      answer(res, {{"errcode", 40001}, {"errmsg", "invalid credential, access_token is invalid or not latest"}});
      return true;
    }
    answer(res, {{"openid", openid},
                 {"nickname", "微信演示用户"},
                 {"sex", 1},
                 {"headimgurl", root + "static/skin/wx_head.png"},
                 {"privilege", nlohmann::json::array()}});
    return true;
  }
  // Non-GET requests and other paths are left unanswered and reported with false.
  return false;
}

}  // namespace demo
