#pragma once
// The backend's request frame as the demo reads it: form bodies, the public parameters every
// POST carries, the enciphered key code and the JSON envelope of answers.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace demo::frame {

using Fields = std::map<std::string, std::string>;

// Percent-decodes `text`; "+" becomes a blank when `plusAsSpace`. Bad escapes stay as they are.
std::string percentDecode(std::string_view text, bool plusAsSpace);
// Escapes everything but RFC 3986 unreserved characters (UTF-8 bytes as %XX).
std::string percentEscape(std::string_view text);
// "k=v&k2=v2" pairs (form body or URL query), decoded; a later duplicate key wins.
Fields parseForm(std::string_view body);

// The seven public parameters every POST must carry, in the order the client sends them.
const std::vector<std::string>& publicParameterNames();
// The public parameters missing from a form body (empty when all are present).
std::vector<std::string> missingPublicParameters(const Fields& form);

// Base64-decodes and DES-deciphers a key code; nullopt when it is not valid under `key`.
std::optional<std::string> decodeKeycode(const std::string& key, const std::string& keycode);
// The key code a client with this key would send for `plain` (portal name + application id).
std::optional<std::string> encodeKeycode(const std::string& key, const std::string& plain);

// The key code key of the build configuration ("keycodeKey" of BuildConfig.plist), read from
// the main bundle, else from the source tree's resources; empty when neither has it.
std::string buildKeycodeKey();

// {"flag":flag,"info":"","msg":msg}
std::string envelope(int flag, const nlohmann::json& msg);

}  // namespace demo::frame
