/*
 * Finds resources by name and type inside one resource folder, with per-file overrides that take
 * precedence over the folder. It reads property lists through a cache keyed by file path. main()
 * is a process-wide instance rooted at "resources" under the working directory, and
 * setResourcePath moves it. One mutex guards the folder, the overrides and the cache. propertyList
 * releases that mutex around the file read and the parse, so two callers may parse the same bytes
 * twice, but each cache entry stores the bytes together with the value parsed from them.
 */
#include "platform/base/Bundle.h"

#include "platform/base/Directories.h"
#include "platform/base/PropertyList.h"

namespace base {

Bundle& Bundle::main() {
  // The path is fixed from the working directory at the first call; later changes of directory do
  // not move it.
  static Bundle bundle(std::filesystem::current_path() / "resources");
  return bundle;
}

Bundle::Bundle(std::filesystem::path resources) : resources_(std::move(resources)) {}

void Bundle::setResourcePath(const std::filesystem::path& resources) {
  std::lock_guard<std::mutex> lock(mutex_);
  resources_ = resources;
}

std::filesystem::path Bundle::resourcePath() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return resources_;
}

std::optional<std::filesystem::path> Bundle::pathForResource(const std::string& name,
                                                             const std::string& type) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // An empty type makes name the whole file name: ("Info", "plist") gives Info.plist, and
  // ("README", "") gives README.
  std::string file = type.empty() ? name : name + "." + type;
  // Overrides are checked before the name rules and the existence check, so an override may point
  // anywhere, even at a file that does not exist.
  if (auto it = overrides_.find(file); it != overrides_.end()) return it->second;
  // Resource names never leave the resource folder.
  if (file.empty() || file.find("..") != std::string::npos || file.find('/') != std::string::npos)
    return std::nullopt;
  auto path = resources_ / file;
  std::error_code ec;
  // The error-code form turns a missing or unreadable path into nullopt instead of throwing;
  // folders do not count as resources.
  if (std::filesystem::is_regular_file(path, ec)) return path;
  return std::nullopt;
}

std::optional<nlohmann::json> Bundle::propertyList(const std::string& name) const {
  auto path = pathForResource(name, "plist");
  if (!path) return std::nullopt;
  // The file is read on every call, so an edit shows at once; only unchanged bytes skip the
  // parse. The build settings alone are asked for a dozen times on the way to the first screen.
  auto bytes = readFile(*path, plist::kMaxFileSize, nullptr);
  if (!bytes) return std::nullopt;
  const std::string key = path->string();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Bytes are compared in full: a changed file is parsed again, and identical bytes return the
    // cached value.
    if (auto it = parsed_.find(key); it != parsed_.end() && it->second.bytes == *bytes) return it->second.value;
  }
  auto value = plist::parse(*bytes);
  // A failed parse is not cached, and the last good entry for that path stays in place.
  if (!value) return std::nullopt;
  std::lock_guard<std::mutex> lock(mutex_);
  parsed_[key] = Parsed{std::move(*bytes), *value};
  return value;
}

void Bundle::overrideResource(const std::string& name, const std::string& type,
                              const std::filesystem::path& file) {
  std::lock_guard<std::mutex> lock(mutex_);
  overrides_[type.empty() ? name : name + "." + type] = file;
}

void Bundle::clearOverrides() {
  std::lock_guard<std::mutex> lock(mutex_);
  overrides_.clear();
}

nlohmann::json Bundle::infoDictionary() const {
  auto info = propertyList("Info");
  // A missing, unparsable or non-dictionary Info.plist reads as an empty object, so callers can
  // look up keys without checks.
  return info && info->is_object() ? *info : nlohmann::json::object();
}

std::string Bundle::shortVersionString() const {
  auto info = infoDictionary();
  auto it = info.find("CFBundleShortVersionString");
  // Returns an empty string when the key is absent or its value is not a string.
  return it != info.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace base
