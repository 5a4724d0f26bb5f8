#include "foundation/UserStore.h"

#include <mutex>

#include "platform/base/Log.h"
#include "platform/store/KeyValueConnection.h"
#include "platform/store/ReadTransaction.h"
#include "platform/store/ReadWriteTransaction.h"
#include "platform/store/SecretStore.h"

namespace foundation {

namespace {

// Writes the sealed password, or removes any earlier one when sealing is impossible.
void putPassword(store::ReadWriteTransaction& t, const std::optional<std::string>& sealed) {
  if (sealed) {
    t.setObject(*sealed, UserStore::kPassWorldKey, UserStore::kCollection);
  } else {
    t.removeObjectForKey(UserStore::kPassWorldKey, UserStore::kCollection);
  }
}

// The remembered password is a live secret of the log from the moment it is remembered or
// read back; a newer one replaces it.
void keep(const std::string& password) {
  static base::log::LiveSecret kept;
  static std::mutex keptMutex;
  std::lock_guard<std::mutex> lock(keptMutex);
  kept.set(password);
}

}  // namespace

bool UserStore::rememberLogin(store::KeyValueConnection& db, const std::string& name, const std::string& password) {
  store::SecretStore secrets;
  return rememberLogin(db, secrets, name, password);
}

bool UserStore::rememberLogin(store::KeyValueConnection& db, store::SecretStore& secrets, const std::string& name,
                              const std::string& password) {
  keep(password);
  auto sealed = secrets.seal(password);
  if (!sealed) base::log::error("the password cannot be sealed; it is not remembered");
  bool stored = db.readWriteWithBlock([&](store::ReadWriteTransaction& t) {
    t.setObject(name, kUserNameKey, kCollection);
    putPassword(t, sealed);
  });
  if (!stored) base::log::error("remembering the login failed: {}", db.lastError());
  return stored && sealed.has_value();
}

bool UserStore::rememberUserName(store::KeyValueConnection& db, const std::string& name) {
  bool stored = db.readWriteWithBlock(
      [&](store::ReadWriteTransaction& t) { t.setObject(name, kUserNameKey, kCollection); });
  if (!stored) base::log::error("remembering the account name failed: {}", db.lastError());
  return stored;
}

bool UserStore::rememberPassword(store::KeyValueConnection& db, const std::string& password) {
  store::SecretStore secrets;
  return rememberPassword(db, secrets, password);
}

bool UserStore::rememberPassword(store::KeyValueConnection& db, store::SecretStore& secrets,
                                 const std::string& password) {
  keep(password);
  auto sealed = secrets.seal(password);
  if (!sealed) base::log::error("the password cannot be sealed; it is not remembered");
  bool stored = db.readWriteWithBlock([&](store::ReadWriteTransaction& t) { putPassword(t, sealed); });
  if (!stored) base::log::error("remembering the password failed: {}", db.lastError());
  return stored && sealed.has_value();
}

UserStore::Login UserStore::remembered(store::KeyValueConnection& db) {
  store::SecretStore secrets;
  return remembered(db, secrets);
}

UserStore::Login UserStore::remembered(store::KeyValueConnection& db, store::SecretStore& secrets) {
  Login login;
  std::optional<std::string> stored;
  bool read = db.readWithBlock([&](store::ReadTransaction& t) {
    login.userName = t.objectForKey(kUserNameKey, kCollection);
    stored = t.objectForKey(kPassWorldKey, kCollection);
  });
  if (!read) {
    base::log::error("reading the remembered login failed: {}", db.lastError());
    return {};
  }
  if (!stored) return login;
  if (store::SecretStore::isSealed(*stored)) {
    login.passWorld = secrets.open(*stored);
    if (login.passWorld) keep(*login.passWorld);
    if (!login.passWorld) base::log::warn("the remembered password cannot be opened; it is left out");
    return login;
  }
  // Plain text from a version that stored the password unsealed: give it back, and seal it
  // so that the file stops holding it. Left as it is when sealing is impossible, since it
  // is the member's only remembered copy.
  login.passWorld = stored;
  keep(*stored);
  if (auto sealed = secrets.seal(*stored)) {
    db.readWriteWithBlock([&](store::ReadWriteTransaction& t) {
      if (t.objectForKey(kPassWorldKey, kCollection) == stored) t.setObject(*sealed, kPassWorldKey, kCollection);
    });
  }
  return login;
}

}  // namespace foundation
