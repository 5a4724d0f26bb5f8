#include "platform/base/Directories.h"

#include <atomic>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

#include <unistd.h>

namespace base {

namespace fs = std::filesystem;

namespace {

std::mutex& homeMutex() {
  static std::mutex m;
  return m;
}

fs::path& homePath() {
  static fs::path p;
  return p;
}

std::atomic<bool>& documentsAvailable() {
  static std::atomic<bool> available{true};
  return available;
}

fs::path ensure(const fs::path& p) {
  std::error_code ec;
  fs::create_directories(p, ec);
  return p;
}

}  // namespace

void Directories::setHome(const fs::path& home) {
  std::lock_guard<std::mutex> lock(homeMutex());
  homePath() = home;
  ensure(home);
}

fs::path Directories::home() {
  std::lock_guard<std::mutex> lock(homeMutex());
  if (homePath().empty()) {
    homePath() = fs::temp_directory_path() / ("portal-client-" + std::to_string(::getpid()));
    ensure(homePath());
  }
  return homePath();
}

std::optional<fs::path> Directories::documents() {
  if (!documentsAvailable()) return std::nullopt;
  return ensure(home() / "Documents");
}

void Directories::setDocumentsAvailable(bool available) { documentsAvailable() = available; }

fs::path Directories::caches() { return ensure(home() / "Library" / "Caches"); }
fs::path Directories::preferences() { return ensure(home() / "Library" / "Preferences"); }
fs::path Directories::temporary() { return ensure(home() / "tmp"); }

bool writeFileAtomically(const fs::path& path, const std::string& bytes, fs::perms mode) {
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  static std::atomic<unsigned> counter{0};
  fs::path tmp = path;
  tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    fs::permissions(tmp, mode, fs::perm_options::replace, ec);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      fs::remove(tmp, ec);
      return false;
    }
  }
  fs::rename(tmp, path, ec);
  if (ec) {
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace base
