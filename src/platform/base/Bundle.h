#pragma once
// The application bundle: its resource folder, resources by name and type, and the info
// dictionary ("Info.plist") with the short version string.
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace base {

class Bundle {
 public:
  static Bundle& main();
  explicit Bundle(std::filesystem::path resources);

  // Points the main bundle at another resource folder (the program's --bundle, tests).
  void setResourcePath(const std::filesystem::path& resources);
  std::filesystem::path resourcePath() const;

  // resources/<name>.<type> when it exists.
  std::optional<std::filesystem::path> pathForResource(const std::string& name,
                                                       const std::string& type) const;
  // The property list resource <name>.plist, read afresh on every call (the parse of bytes
  // already seen is reused).
  std::optional<nlohmann::json> propertyList(const std::string& name) const;
  // Replaces one resource file's path (the program's --config / --build-config).
  void overrideResource(const std::string& name, const std::string& type,
                        const std::filesystem::path& file);
  void clearOverrides();

  nlohmann::json infoDictionary() const;
  std::string shortVersionString() const;  // CFBundleShortVersionString

 private:
  mutable std::mutex mutex_;
  std::filesystem::path resources_;
  std::map<std::string, std::filesystem::path> overrides_;
  struct Parsed {
    std::string bytes;
    nlohmann::json value;
  };
  mutable std::map<std::string, Parsed> parsed_;  // by file path
};

}  // namespace base
