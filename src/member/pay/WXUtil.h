#pragma once
// Digests in the forms the WeChat merchant service uses, and the synchronous exchange with it.
#include <optional>
#include <string>

namespace member {

class WXUtil {
 public:
  // Time-out of the synchronous exchange, seconds.
  static constexpr double kSendTimeout = 5;

  // MD5 of the UTF-8 bytes: 32 upper-case hexadecimal digits.
  static std::string md5(const std::string& text);
  // SHA-1 of the UTF-8 bytes: 40 lower-case hexadecimal digits.
  static std::string sha1(const std::string& text);
  // Sends `data` to `url` with `method` and waits (at most kSendTimeout) for the answer's
  // body, whatever its status; nothing when no answer came. No cached answer is ever used.
  static std::optional<std::string> httpSend(const std::string& url, const std::string& method,
                                             const std::string& data);
};

}  // namespace member
