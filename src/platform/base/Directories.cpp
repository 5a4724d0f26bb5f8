/*
 * Places the application's folders under one home folder, and writes and reads files in ways that
 * survive failures. The home path and the documents switch live in function-local statics, and
 * each folder accessor creates its folder on every call. Writes go to a uniquely named temporary
 * file beside the target, which is then renamed over the target, with fsync of the file and the
 * folder when asked. Reads open without blocking, accept only regular files and stop at a byte
 * limit. keepDamaged renames an unusable file aside under a free name.
 */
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
#include <cstring>
#include <limits>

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

// Creation errors are dropped; the path comes back either way, and a later open reports the real
// problem.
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
    // Named per process, so parallel runs that never call setHome do not share a home.
    homePath() = fs::temp_directory_path() / ("portal-client-" + std::to_string(::getpid()));
    ensure(homePath());
  }
  return homePath();
}

std::optional<fs::path> Directories::documents() {
  // Checked before home(), so with documents off this call does not create the home folder.
  if (!documentsAvailable()) return std::nullopt;
  return ensure(home() / "Documents");
}

void Directories::setDocumentsAvailable(bool available) { documentsAvailable() = available; }

fs::path Directories::caches() { return ensure(home() / "Library" / "Caches"); }
fs::path Directories::preferences() { return ensure(home() / "Library" / "Preferences"); }
fs::path Directories::temporary() { return ensure(home() / "tmp"); }

namespace {

// Writes every byte to `fd`, through short writes and interruptions.
bool writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A short write advances done and loops for the rest; EINTR retries the same chunk.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool writeThroughTemporary(const fs::path& path, const std::string& bytes, fs::perms mode, bool sync) {
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  static std::atomic<unsigned> counter{0};
  fs::path tmp = path;
  // The process id plus a counter keep the temporary name unique across processes and across
  // writes within this one. For out.json the names are out.json.tmp-<pid>-0, then
  // out.json.tmp-<pid>-1.
  tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  // The file is created owner-only, and fchmod then applies the requested mode exactly, without
  // the umask that open's mode argument passes through.
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) return false;
  bool written = ::fchmod(fd, static_cast<mode_t>(mode)) == 0 && writeAll(fd, bytes);
  if (written && sync) written = ::fsync(fd) == 0;
  // A full disk may show only when the file is closed.
  if (::close(fd) != 0) written = false;
  // The rename happens only after every earlier step succeeded; otherwise the target keeps its old
  // contents and the temporary file is removed.
  if (written) fs::rename(tmp, path, ec);
  if (!written || ec) {
    fs::remove(tmp, ec);
    return false;
  }
  if (sync) {
    // The rename itself lives in the folder.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    // A failure to open or sync the folder is ignored, because the data has already been synced
    // and renamed.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
  return true;
}

// Reads `fd` to its end into one buffer of the expected size; more than `limit` bytes stops
// the read and sets `tooLarge`.
std::optional<std::string> readOpenFile(int fd, std::size_t expected, std::size_t limit, bool& tooLarge) {
  tooLarge = false;
  // One byte beyond the size, so that the read which finds the end needs no bigger buffer.
  std::string bytes;
  // Capped by limit, so a huge st_size cannot allocate more than limit + 1 bytes.
  bytes.resize(std::min(expected, limit) + 1);
  std::size_t got = 0;
  for (;;) {
    // got can pass limit only because the buffer holds one byte beyond it; reading that byte
    // proves the file is too large without reading further.
    if (got > limit) {
      tooLarge = true;
      return std::nullopt;
    }
    // A file that grew since fstat (or a special file of size 0) is read to its end.
    if (got == bytes.size()) bytes.resize(std::min(std::max<std::size_t>(bytes.size() * 2, 4096), limit + 1));
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    // A read of zero bytes is the end of the file.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace

bool writeFileAtomically(const fs::path& path, const std::string& bytes, fs::perms mode) {
  return writeThroughTemporary(path, bytes, mode, false);
}

bool writeFileDurably(const fs::path& path, const std::string& bytes, fs::perms mode) {
  return writeThroughTemporary(path, bytes, mode, true);
}

std::optional<fs::path> keepDamaged(const fs::path& file) {
  constexpr int kDamagedCopies = 100;
  std::error_code ec;
  for (int n = 1; n <= kDamagedCopies; ++n) {
    auto aside = file;
    aside += n == 1 ? ".damaged" : ".damaged-" + std::to_string(n);
    // symlink_status makes a dangling link count as taken too. At the hundredth name the rename is
    // tried whether or not that name exists.
    if (fs::exists(fs::symlink_status(aside, ec)) && n < kDamagedCopies) continue;
    fs::rename(file, aside, ec);
    if (ec) return std::nullopt;
    return aside;
  }
  return std::nullopt;
}

std::optional<std::string> readFile(const fs::path& path) { return readFile(path, std::size_t{64} << 20, nullptr); }

std::optional<std::string> readFile(const fs::path& path, std::size_t maxBytes, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<std::string> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  // Without O_NONBLOCK, opening a pipe would wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(std::string("cannot open it: ") + std::strerror(errno));
  struct stat info {};
  // fstat runs on the open descriptor, so the type that is checked belongs to the file actually
  // read.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return fail("it is not a regular file");
  }
  // A negative size reads as 0 for the check, and readOpenFile then finds the real length.
  const auto size = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
  // A size already over the bound fails without reading a byte.
  bool tooLarge = size > maxBytes;
  std::optional<std::string> bytes;
  if (!tooLarge) bytes = readOpenFile(fd, size, maxBytes, tooLarge);
  // errno is saved before close, which may change it.
  const int readError = errno;
  ::close(fd);
  if (tooLarge) {
    constexpr std::size_t kMB = std::size_t{1} << 20;
    // Whole multiples of 1 << 20 print in MB: 64 << 20 gives "64 MB", and 1000 gives "1000 bytes".
    return fail("it is larger than " + (maxBytes % kMB == 0 ? std::to_string(maxBytes / kMB) + " MB"
                                                            : std::to_string(maxBytes) + " bytes"));
  }
  if (!bytes) return fail(std::string("cannot read it: ") + std::strerror(readError));
  return bytes;
}

}  // namespace base
