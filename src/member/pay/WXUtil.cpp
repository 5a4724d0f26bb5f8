#include "member/pay/WXUtil.h"

#include "platform/crypto/Crypto.h"
#include "platform/net/HttpClient.h"

namespace member {

std::string WXUtil::md5(const std::string& text) { return crypto::hexUpper(crypto::md5(text)); }

std::string WXUtil::sha1(const std::string& text) { return crypto::hexLower(crypto::sha1(text)); }

std::optional<std::string> WXUtil::httpSend(const std::string& url, const std::string& method,
                                            const std::string& data) {
  net::HttpRequest request;
  request.url = url;
  request.method = method;
  request.timeout = base::Seconds(kSendTimeout);
  request.connectTimeout = base::Seconds(kSendTimeout);
  request.headers.emplace_back("Content-Type", "text/xml");
  request.setHeader("charset", "UTF-8");
  // No cached answer: the HTTP client keeps none, every send goes to the server.
  request.body = data;
  auto result = net::HttpClient::sendSynchronous(request);
  if (!result.response) return std::nullopt;
  return result.response->body;
}

}  // namespace member
