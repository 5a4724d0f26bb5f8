/*
 * Helpers for the backend's request frame that wrap the platform's URL, crypto, bundle and
 * property-list calls. parseForm splits and decodes form bodies and queries, and
 * missingPublicParameters checks a parsed form against the seven fixed names. The key-code pair is
 * base64 over DES-ECB under an 8-byte key, which buildKeycodeKey looks up first in the main
 * bundle's BuildConfig and then in the source tree. envelope produces the JSON wrapping of
 * answers.
 */
#include "demo/src/Frame.h"

#include <filesystem>

#include "platform/base/Bundle.h"
#include "platform/base/PropertyList.h"
#include "platform/base/Url.h"
#include "platform/crypto/Crypto.h"

namespace demo::frame {
namespace {

// Yields the "keycodeKey" string of a parsed property list only when it is a non-empty string
// inside an object, so a missing file, a wrong type or an empty value all fall through to the next
// source.
std::optional<std::string> keyFrom(const std::optional<nlohmann::json>& plist) {
  if (plist && plist->is_object()) {
    auto it = plist->find("keycodeKey");
    if (it != plist->end() && it->is_string() && !it->get<std::string>().empty()) {
      return it->get<std::string>();
    }
  }
  return std::nullopt;
}

}  // namespace

std::string percentDecode(std::string_view text, bool plusAsSpace) {
  return base::url::percentUnescape(std::string(text), plusAsSpace);
}

std::string percentEscape(std::string_view text) { return base::url::percentEscape(std::string(text)); }

Fields parseForm(std::string_view body) {
  Fields fields;
  std::size_t pos = 0;
  // The `<=` lets a final pair with no trailing '&' be read. For "a=1&" the last pass sees pos 4,
  // an empty pair that is skipped, and pos then becomes 5, which ends the loop. An empty body
  // makes a single empty pass.
  while (pos <= body.size()) {
    std::size_t end = body.find('&', pos);
    if (end == std::string_view::npos) end = body.size();
    std::string_view pair = body.substr(pos, end - pos);
    if (!pair.empty()) {
      std::size_t eq = pair.find('=');
      // A pair with no '=' keeps the whole pair as its key: "flag" gives key "flag" with an empty
      // value.
      std::string key = percentDecode(pair.substr(0, eq), true);
      std::string value = eq == std::string_view::npos ? "" : percentDecode(pair.substr(eq + 1), true);
      fields[key] = value;
    }
    pos = end + 1;
  }
  return fields;
}

const std::vector<std::string>& publicParameterNames() {
  static const std::vector<std::string> names{"os", "appid", "ver", "IP", "phonetype", "times",
                                              "keycode"};
  return names;
}

std::vector<std::string> missingPublicParameters(const Fields& form) {
  std::vector<std::string> missing;
  for (const auto& name : publicParameterNames()) {
    auto it = form.find(name);
    // A parameter that is sent but empty counts as missing, just as an absent one does.
    if (it == form.end() || it->second.empty()) missing.push_back(name);
  }
  return missing;
}

std::optional<std::string> decodeKeycode(const std::string& key, const std::string& keycode) {
  // DES takes an 8-byte key and enciphers 8-byte blocks, so a wrong key length, an empty key code
  // or a cipher length that is not a multiple of 8 is refused before deciphering.
  if (key.size() != 8 || keycode.empty()) return std::nullopt;
  auto cipher = crypto::base64Decode(keycode);
  if (!cipher || cipher->empty() || cipher->size() % 8 != 0) return std::nullopt;
  return crypto::desEcbDecrypt(key, *cipher);
}

std::optional<std::string> encodeKeycode(const std::string& key, const std::string& plain) {
  if (key.size() != 8) return std::nullopt;
  auto cipher = crypto::desEcbEncrypt(key, plain);
  if (!cipher) return std::nullopt;
  return crypto::base64Encode(*cipher);
}

std::string buildKeycodeKey() {
  // The bundled configuration wins, and the source-tree file is consulted only when the build
  // defines PORTAL_DEMO_DIR.
  if (auto key = keyFrom(base::Bundle::main().propertyList("BuildConfig"))) return *key;
#ifdef PORTAL_DEMO_DIR
  auto path = std::filesystem::path(PORTAL_DEMO_DIR) / ".." / "resources" / "BuildConfig.plist";
  if (auto key = keyFrom(base::plist::readFile(path))) return *key;
#endif
  return {};
}

std::string envelope(int flag, const nlohmann::json& msg) {
  nlohmann::json body{{"flag", flag}, {"info", ""}, {"msg", msg}};
  return body.dump();
}

}  // namespace demo::frame
