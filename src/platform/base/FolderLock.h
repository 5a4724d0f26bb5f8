#pragma once
// An exclusive claim on a folder for as long as the object lives: an advisory lock on a file
// inside it, which the system also releases when the process ends, however it ends.
#include <filesystem>
#include <memory>
#include <string>

namespace base {

class FolderLock {
 public:
  // Claims `folder` (which must exist). Nothing when another process holds it or the lock
  // file cannot be made, with why in `problem` (naming the holder's process id when known).
  static std::unique_ptr<FolderLock> claim(const std::filesystem::path& folder, std::string* problem);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // The lock file's name inside the folder.
  static constexpr const char* kFileName = ".lock";

 private:
  explicit FolderLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace base
