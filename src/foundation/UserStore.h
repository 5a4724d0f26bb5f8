#pragma once
// The remembered login in the local key/value store: collection "userData" with the account
// name under "userName" and the password under "passWorld". The password is kept sealed
// by the installation's secret store, never as plain text; reading gives it back. Screens
// pass their own connection on the application delegate's database.
#include <optional>
#include <string>

namespace store {
class KeyValueConnection;
class SecretStore;
}  // namespace store

namespace foundation {

class UserStore {
 public:
  static constexpr const char* kCollection = "userData";
  static constexpr const char* kUserNameKey = "userName";
  static constexpr const char* kPassWorldKey = "passWorld";

  struct Login {
    std::optional<std::string> userName;
    // Nothing when none is remembered or the sealed text cannot be opened (key lost).
    std::optional<std::string> passWorld;
  };

  // Writes name and password in one transaction. False when the store fails or the
  // password cannot be sealed; then no password stays behind (an older one would not match
  // the new name), while the name is still written.
  static bool rememberLogin(store::KeyValueConnection& db, const std::string& name, const std::string& password);
  static bool rememberLogin(store::KeyValueConnection& db, store::SecretStore& secrets, const std::string& name,
                            const std::string& password);
  // The name alone (the password-recovery name check).
  static bool rememberUserName(store::KeyValueConnection& db, const std::string& name);
  // The password alone (after a password reset); false as rememberLogin.
  static bool rememberPassword(store::KeyValueConnection& db, const std::string& password);
  static bool rememberPassword(store::KeyValueConnection& db, store::SecretStore& secrets,
                               const std::string& password);

  // What is remembered. A password that an earlier version left in plain text is given
  // back and sealed in place.
  static Login remembered(store::KeyValueConnection& db);
  static Login remembered(store::KeyValueConnection& db, store::SecretStore& secrets);
};

}  // namespace foundation
