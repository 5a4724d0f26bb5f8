#pragma once
// User defaults: a small persisted dictionary (JSON file under the preferences folder),
// written atomically on every change, surviving a restart.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace base {

class UserDefaults {
 public:
  // The standard defaults of the current home folder (reloaded when the home changes).
  static UserDefaults& standard();

  explicit UserDefaults(std::filesystem::path file);

  // The stored value, or a null JSON value when there is none.
  nlohmann::json objectForKey(const std::string& key) const;
  std::optional<std::string> stringForKey(const std::string& key) const;
  void setObject(const std::string& key, const nlohmann::json& value);
  void removeObject(const std::string& key);
  // Re-reads the file (the next launch's view of it).
  void reload();
  const std::filesystem::path& file() const { return file_; }

 private:
  void save();
  std::filesystem::path file_;
  mutable std::mutex mutex_;
  nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace base
