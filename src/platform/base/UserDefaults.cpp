#include "platform/base/UserDefaults.h"

#include <map>
#include <memory>

#include "platform/base/Directories.h"
#include "platform/base/JsonText.h"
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

namespace {

// Far beyond what the defaults hold (a few short texts); a bigger file is not read whole.
constexpr std::size_t kMaxFileSize = std::size_t{16} << 20;

}  // namespace

void UserDefaults::reload() {
  std::lock_guard<std::mutex> lock(mutex_);
  values_ = nlohmann::json::object();
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(file_, ec))) return;
  std::string problem;
  auto text = readFile(file_, kMaxFileSize, &problem);
  if (text) {
    problem = "not a dictionary";
    auto parsed = json_text::parse(*text, &problem);
    if (parsed && parsed->is_object()) {
      values_ = std::move(*parsed);
      return;
    }
  }
  // A file cut short by a crash or a full disk: what it held (the remembered configuration,
  // the intro version) stays beside it for a person to recover.
  if (auto aside = keepDamaged(file_))
    log::error("user defaults at {} are unreadable ({}); kept as {}, starting empty", file_.string(), problem,
               aside->string());
  else
    log::error("user defaults at {} are unreadable ({}) and could not be kept aside; starting empty",
               file_.string(), problem);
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
  // The file must stay readable: what could not be read back is not stored.
  if (!json_text::withinDepth(value, json_text::kMaxDepth - 1)) {
    log::error("user default {} nests too deeply; not stored", key);
    return;
  }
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
  // Text that is not UTF-8 is written as U+FFFD rather than failing the whole file.
  if (!writeFileDurably(file_, json_text::dump(values_, 2)))
    log::error("could not write user defaults to {}", file_.string());
}

}  // namespace base
