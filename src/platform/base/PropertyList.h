#pragma once
// XML property lists, read into JSON values: dict → object, array → array, string → string,
// integer → integer, real → number, true/false → boolean, date and data → string.
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace base::plist {

std::optional<nlohmann::json> parse(const std::string& xml, std::string* error = nullptr);
std::optional<nlohmann::json> readFile(const std::filesystem::path& path, std::string* error = nullptr);
// Writes a JSON value as an XML property list (objects, arrays, strings, numbers, booleans).
std::string write(const nlohmann::json& value);

}  // namespace base::plist
