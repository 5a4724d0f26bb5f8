#include "platform/base/Directories.h"

#include <atomic>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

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
  // One buffer of the file's size and plain reads: caches read many small files on the way
  // to a screen, and a stream copy costs several times the read itself.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  // One byte beyond the size, so that the read which finds the end needs no bigger buffer.
  std::string bytes;
  bytes.resize((info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0) + 1);
  std::size_t got = 0;
  bool failed = false;
  for (;;) {
    // A file that grew since fstat (or a special file of size 0) is read to its end.
    if (got == bytes.size()) bytes.resize(std::max<std::size_t>(bytes.size() * 2, 4096));
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      failed = true;
      break;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (failed) return std::nullopt;
  bytes.resize(got);
  return bytes;
}

}  // namespace base
