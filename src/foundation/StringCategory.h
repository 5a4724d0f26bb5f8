#pragma once
// The string operations of the backend request frame and the store path: the device's
// "en0" IPv4 address, the request time stamp, the key code cipher, the device-token text,
// the store's file path, and two small text helpers.
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace string_category {

// One entry of the device's interface address list.
struct InterfaceAddress {
  std::string name;     // "en0", "lo", ...
  int family = 0;       // AF_INET, AF_INET6, ...
  std::string address;  // numeric text
};

// The IPv4 address of the interface "en0" (the last one listed), or "error".
std::string getIPAddress();
std::string getIPAddress(const std::vector<InterfaceAddress>& interfaces);

// "yyyy-MM-dd HH:mm:ss" in the local time zone.
std::string getCurrentTime();
std::string getCurrentTime(std::time_t at);

// DES-ECB/PKCS#7 under the build's key code key, as Base64. Inputs of 1024 bytes or more
// (and any cipher failure) log "DES加密失败" and yield nothing.
std::optional<std::string> encryptUseDES(const std::string& text);
// The inverse; any failure (also text that is not UTF-8) yields nothing, without a log line.
std::optional<std::string> decryptUseDES(const std::string& base64Text);

// Device token bytes as lower-case hexadecimal digits, two per byte.
std::string parseWithToken(const std::string& tokenBytes);

// The file in the documents folder, or in the temporary folder when there is none.
std::string databasePathWithFileName(const std::string& fileName);

// True when `text` contains `part` anywhere; an empty `part` is never contained.
bool containsSubString(const std::string& text, const std::string& part);

// The pieces of `text` between occurrences of `separator` (empty pieces kept).
std::vector<std::string> splitstring(const std::string& text, const std::string& separator);

}  // namespace string_category
