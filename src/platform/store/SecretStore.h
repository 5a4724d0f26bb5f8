#pragma once
// Seals secrets (such as the remembered password) with AES-256-GCM under a per-installation
// key that lives in its own owner-only file, apart from the database the sealed text goes to.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace store {

class SecretStore {
 public:
  // The installation's key file: home/Library/Keys/secrets.key.
  SecretStore();
  explicit SecretStore(std::filesystem::path keyFile);

  static std::filesystem::path defaultKeyFile();

  // A printable, versioned form of `plaintext` ("v1:" + Base64 of nonce, cipher text and
  // tag). Creates the key on first use. Nothing when the key cannot be read or created; the
  // caller must then store nothing rather than the plain text.
  std::optional<std::string> seal(std::string_view plaintext);

  // The plain text of a sealed form made with this installation's key; nothing for text that
  // was tampered with, sealed under another key, or never sealed. Never creates a key.
  std::optional<std::string> open(std::string_view sealed);

  // Whether `text` has the sealed form's prefix (it may still fail to open).
  static bool isSealed(std::string_view text);

  const std::filesystem::path& keyFile() const { return keyFile_; }

 private:
  std::optional<std::string> key(bool create);

  std::filesystem::path keyFile_;
  std::mutex mutex_;
  std::optional<std::string> key_;
};

}  // namespace store
