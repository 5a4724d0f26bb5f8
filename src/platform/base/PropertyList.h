#pragma once
// XML property lists, read into JSON values: dict → object, array → array, string → string,
// integer → integer, real → number, true/false → boolean, date and data → string.
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace base::plist {

// The largest property list file read: settings files are a few KB, and a bigger one is a
// mistake (or a device) that would otherwise take the start's memory and time.
constexpr std::size_t kMaxFileSize = std::size_t{4} << 20;

std::optional<nlohmann::json> parse(const std::string& xml, std::string* error = nullptr);
// Reads and parses a regular file of at most kMaxFileSize bytes.
std::optional<nlohmann::json> readFile(const std::filesystem::path& path, std::string* error = nullptr);
// Writes a JSON value as an XML property list (objects, arrays, strings, numbers, booleans).
std::string write(const nlohmann::json& value);

}  // namespace base::plist
