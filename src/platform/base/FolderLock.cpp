/*
 * Claims a folder for one process with a non-blocking flock on a lock file inside it, then records
 * the owner's process id in that file. The descriptor stays open in the FolderLock, and the
 * destructor closes it, which releases the lock.
 */
#include "platform/base/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace base {

std::unique_ptr<FolderLock> FolderLock::claim(const std::filesystem::path& folder, std::string* problem) {
  const auto file = folder / kFileName;
  // O_NOFOLLOW refuses a lock file that is a symbolic link; a newly made lock file is owner-only.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    if (problem) *problem = "cannot open " + file.string() + ": " + std::strerror(errno);
    return nullptr;
  }
  int locked;
  // Non-blocking, so a lock that is already held fails at once; only an interrupted call is
  // retried.
  do locked = ::flock(fd, LOCK_EX | LOCK_NB);
  while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    if (problem) {
      if (errno == EWOULDBLOCK) {
        // The holder wrote its process id; a short or odd file only loses the number.
        char text[32] = {};
        const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
        // strtol reads the leading number, so "4121\n" gives 4121; an empty or non-numeric file
        // gives 0, and the message then names no process.
        const long pid = n > 0 ? std::strtol(text, nullptr, 10) : 0;
        *problem = "it is in use by another run" + (pid > 0 ? " (process " + std::to_string(pid) + ")" : "");
      } else {
        *problem = "cannot lock " + file.string() + ": " + std::strerror(errno);
      }
    }
    ::close(fd);
    return nullptr;
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Truncating first means a shorter id leaves none of the previous id's digits behind; a failed
  // write still keeps the lock.
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
  }
  return std::unique_ptr<FolderLock>(new FolderLock(fd));
}

FolderLock::~FolderLock() { ::close(fd_); }

}  // namespace base
