#pragma once
// The application's folders (documents, caches, temporary, preferences) under one home
// folder that the program and the tests choose.
#include <filesystem>
#include <optional>
#include <string>

namespace base {

class Directories {
 public:
  // Sets the home folder (created when missing). Until set, a folder under the system's
  // temporary directory is used.
  static void setHome(const std::filesystem::path& home);
  static std::filesystem::path home();
  // home/Documents; nullopt when documents are switched off (a device without them).
  static std::optional<std::filesystem::path> documents();
  static void setDocumentsAvailable(bool available);  // tests
  static std::filesystem::path caches();       // home/Library/Caches
  static std::filesystem::path preferences();  // home/Library/Preferences
  static std::filesystem::path temporary();    // home/tmp
};

// Writes `bytes` to `path` through a temporary file and a rename, so a reader never sees a
// half-written file. `mode` sets the file's permissions (owner-only by default).
bool writeFileAtomically(const std::filesystem::path& path, const std::string& bytes,
                         std::filesystem::perms mode = std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_write);
// The same, with the bytes on the disk before the rename (fsync), so that a crash or a power
// cut leaves the old file or the new one, never an empty one. For the few files a run must
// not lose (user defaults); caches do without the cost.
bool writeFileDurably(const std::filesystem::path& path, const std::string& bytes,
                      std::filesystem::perms mode = std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::owner_write);
// Moves a file that could not be used out of the way, under the first free name of
// "<file>.damaged", "<file>.damaged-2", …, so that what it held stays for a person to
// recover and a new file can take its place. The name it got; nothing when it could not move.
std::optional<std::filesystem::path> keepDamaged(const std::filesystem::path& file);
// readFile below with a bound far above any file the application keeps (64 MB). Files whose
// size is known read with their own bound.
std::optional<std::string> readFile(const std::filesystem::path& path);
// The bytes of the regular file at `path` when it holds at most `maxBytes`; otherwise nothing,
// and in `error` why (it is missing or unreadable, not a regular file — a device, a pipe, a
// folder —, or larger than `maxBytes`). Never waits for a writer and never reads past the limit.
std::optional<std::string> readFile(const std::filesystem::path& path, std::size_t maxBytes,
                                    std::string* error);

}  // namespace base
