#include "platform/base/UserDefaults.h"

#include <map>
#include <memory>

#include "platform/base/Directories.h"
#include "platform/base/Log.h"

namespace base {

UserDefaults& UserDefaults::standard() {
  // One instance per home folder: tests and the program switch homes.
  static std::mutex mutex;
  static std::map<std::filesystem::path, std::unique_ptr<UserDefaults>> byFile;
  auto file = Directories::preferences() / "defaults.json";
  std::lock_guard<std::mutex> lock(mutex);
  auto& slot = byFile[file];
  if (!slot) slot = std::make_unique<UserDefaults>(file);
  return *slot;
}

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) { reload(); }

void UserDefaults::reload() {
  std::lock_guard<std::mutex> lock(mutex_);
  values_ = nlohmann::json::object();
  auto text = readFile(file_);
  if (!text) return;
  auto parsed = nlohmann::json::parse(*text, nullptr, false);
  if (parsed.is_object()) {
    values_ = std::move(parsed);
  } else {
    log::warn("user defaults at {} are unreadable; starting empty", file_.string());
  }
}

nlohmann::json UserDefaults::objectForKey(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = values_.find(key);
  return it == values_.end() ? nlohmann::json() : *it;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
  auto v = objectForKey(key);
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return v.dump();
  return std::nullopt;
}

void UserDefaults::setObject(const std::string& key, const nlohmann::json& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (value.is_null())
    values_.erase(key);
  else
    values_[key] = value;
  save();
}

void UserDefaults::removeObject(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  values_.erase(key);
  save();
}

void UserDefaults::save() {
  if (!writeFileAtomically(file_, values_.dump(2)))
    log::error("could not write user defaults to {}", file_.string());
}

}  // namespace base
