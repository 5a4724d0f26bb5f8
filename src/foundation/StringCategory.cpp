/*
 * Implements the request-frame helpers on POSIX interface lookup, local time, the crypto module's
 * DES-ECB and Base64, and the platform directories. The address search takes a collected interface
 * list, so it can run without the system; both cipher calls share the build's key code key and the
 * 1024-byte limit.
 */
#include "foundation/StringCategory.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "foundation/BuildSettings.h"
#include "foundation/DataString.h"
#include "platform/base/Directories.h"
#include "platform/base/Log.h"
#include "platform/crypto/Crypto.h"

namespace string_category {

namespace {

// The cipher works in a fixed buffer of this size; longer results cannot be formed.
constexpr std::size_t kCipherBuffer = 1024;

}  // namespace

std::string getIPAddress(const std::vector<InterfaceAddress>& interfaces) {
  // Every match overwrites address, so the last AF_INET entry named en0 wins; with no match the
  // text "error" is returned.
  std::string address = "error";
  for (const auto& entry : interfaces)
    if (entry.family == AF_INET && entry.name == "en0") address = entry.address;
  return address;
}

std::string getIPAddress() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return "error";
  std::vector<InterfaceAddress> interfaces;
  for (ifaddrs* it = list; it; it = it->ifa_next) {
    // Entries without an address or a name cannot be matched, so they are skipped rather than
    // dereferenced.
    if (!it->ifa_addr || !it->ifa_name) continue;
    InterfaceAddress entry;
    entry.name = it->ifa_name;
    entry.family = it->ifa_addr->sa_family;
    // Other families are kept with an empty address; only AF_INET entries get numeric text, and
    // only they pass the search.
    if (entry.family == AF_INET) {
      char text[INET_ADDRSTRLEN] = {};
      const auto* in = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
      if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) entry.address = text;
    }
    interfaces.push_back(std::move(entry));
  }
  // The list is freed before the search, which works only on the copied strings.
  freeifaddrs(list);
  return getIPAddress(interfaces);
}

std::string getCurrentTime(std::time_t at) {
  std::tm local{};
  localtime_r(&at, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::string getCurrentTime() { return getCurrentTime(std::time(nullptr)); }

std::optional<std::string> encryptUseDES(const std::string& text) {
  std::optional<std::string> cipher;
  // PKCS#7 always adds 1 to 8 padding bytes, so the cipher is size/8*8+8 bytes: 1023 bytes give
  // 1024 and fit, 1024 bytes give 1032 and are refused.
  if (text.size() / 8 * 8 + 8 <= kCipherBuffer)
    cipher = crypto::desEcbEncrypt(foundation::BuildSettings::keycodeKey(), text);
  if (!cipher) {
    base::log::error("DES加密失败");
    return std::nullopt;
  }
  return crypto::base64Encode(*cipher);
}

std::optional<std::string> decryptUseDES(const std::string& base64Text) {
  auto cipher = crypto::base64Decode(base64Text);
  if (!cipher || cipher->size() > kCipherBuffer) return std::nullopt;
  auto plain = crypto::desEcbDecrypt(foundation::BuildSettings::keycodeKey(), *cipher);
  if (!plain) return std::nullopt;
  return data_string::string(*plain);
}

std::string parseWithToken(const std::string& tokenBytes) { return crypto::hexLower(tokenBytes); }

std::string databasePathWithFileName(const std::string& fileName) {
  auto documents = base::Directories::documents();
  auto folder = documents ? *documents : base::Directories::temporary();
  return (folder / fileName).string();
}

bool containsSubString(const std::string& text, const std::string& part) {
  return !part.empty() && text.find(part) != std::string::npos;
}

std::vector<std::string> splitstring(const std::string& text, const std::string& separator) {
  if (separator.empty()) return {text};
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (true) {
    std::size_t found = text.find(separator, start);
    if (found == std::string::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, found - start));
    start = found + separator.size();
  }
}

}  // namespace string_category
