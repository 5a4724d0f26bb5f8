#include "platform/store/SecretStore.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/Directories.h"
#include "platform/base/Log.h"
#include "platform/crypto/Crypto.h"

namespace store {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = "v1:";
constexpr std::size_t kKeySize = 32;

// Serialises key creation inside the process; link() below covers other processes.
std::mutex& creationMutex() {
  static std::mutex m;
  return m;
}

std::optional<std::string> readKey(const fs::path& file) {
  // Read as any file of the home: a regular file only, never waiting on a pipe, and no more
  // than a key holds. One that fails is as good as missing: nothing is sealed or opened.
  std::string why;
  auto bytes = base::readFile(file, kKeySize, &why);
  if (!bytes) {
    base::log::error("secret key file {} is damaged ({}); secrets cannot be sealed or opened", file.string(),
                     why);
    return std::nullopt;
  }
  if (bytes->size() != kKeySize) {
    // A damaged key is reported and left alone: replacing it would make every secret
    // sealed under the old key unreadable for good.
    base::log::error("secret key file {} is damaged; secrets cannot be sealed or opened",
                     file.string());
    return std::nullopt;
  }
  return bytes;
}

bool writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return ::fsync(fd) == 0;
}

// Writes a fresh key to a private temporary file and links it into place, so that the key
// file appears complete or not at all, and a key written first by someone else wins.
std::optional<std::string> createKey(const fs::path& file) {
  std::error_code ec;
  fs::path folder = file.parent_path();
  if (!fs::exists(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) {
      base::log::error("cannot create the key folder {}: {}", folder.string(), ec.message());
      return std::nullopt;
    }
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
  }
  std::string key = crypto::randomBytes(kKeySize);
  if (key.size() != kKeySize) {
    base::log::error("cannot make a secret key: {}", crypto::lastError());
    return std::nullopt;
  }
  fs::path temp = file;
  temp += ".new-" + crypto::hexLower(crypto::randomBytes(8));
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    base::log::error("cannot write the key file {}: {}", file.string(), std::strerror(errno));
    return std::nullopt;
  }
  ::fchmod(fd, 0600);
  bool written = writeAll(fd, key);
  ::close(fd);
  std::optional<std::string> result;
  if (!written) {
    base::log::error("cannot write the key file {}", file.string());
  } else if (::link(temp.c_str(), file.c_str()) == 0) {
    result = key;
  } else if (errno == EEXIST) {
    result = readKey(file);
  } else {
    base::log::error("cannot install the key file {}: {}", file.string(), std::strerror(errno));
  }
  fs::remove(temp, ec);
  return result;
}

}  // namespace

SecretStore::SecretStore() : keyFile_(defaultKeyFile()) {}

SecretStore::SecretStore(fs::path keyFile) : keyFile_(std::move(keyFile)) {}

fs::path SecretStore::defaultKeyFile() {
  return base::Directories::home() / "Library" / "Keys" / "secrets.key";
}

bool SecretStore::isSealed(std::string_view text) { return text.starts_with(kPrefix); }

std::optional<std::string> SecretStore::key(bool create) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (key_) return key_;
  std::error_code ec;
  if (fs::exists(keyFile_, ec)) {
    key_ = readKey(keyFile_);
  } else if (create) {
    std::lock_guard<std::mutex> creation(creationMutex());
    key_ = fs::exists(keyFile_, ec) ? readKey(keyFile_) : createKey(keyFile_);
  }
  return key_;
}

std::optional<std::string> SecretStore::seal(std::string_view plaintext) {
  auto k = key(true);
  if (!k) return std::nullopt;
  auto sealed = crypto::aes256GcmSeal(*k, plaintext);
  if (!sealed) {
    base::log::error("cannot seal a secret: {}", crypto::lastError());
    return std::nullopt;
  }
  return std::string(kPrefix) + crypto::base64Encode(*sealed);
}

std::optional<std::string> SecretStore::open(std::string_view sealed) {
  if (!isSealed(sealed)) return std::nullopt;
  auto bytes = crypto::base64Decode(sealed.substr(kPrefix.size()));
  if (!bytes) return std::nullopt;
  auto k = key(false);
  if (!k) return std::nullopt;
  return crypto::aes256GcmOpen(*k, *bytes);
}

}  // namespace store
