/*
 * Tests UserStore, which remembers a user name and password under UserStore::kCollection in a
 * key-value store on the userdata.sqlite file. The fixture opens the store in SetUp and closes it
 * in TearDown, and tests may close and reopen it mid-way to prove values reached the file. raw
 * reads a key directly, without UserStore, to show what actually lies in the store: the name as
 * given and the password only in SecretStore-sealed form. Plain passwords found on read are
 * resealed in place. Passwords that cannot be unsealed or sealed read as nothing.
 */
#include "foundation/UserStore.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "foundation/StringCategory.h"
#include "platform/base/Directories.h"
#include "platform/crypto/Crypto.h"
#include "platform/store/KeyValueConnection.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/ReadTransaction.h"
#include "platform/store/ReadWriteTransaction.h"
#include "platform/store/SecretStore.h"
#include "support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using foundation::UserStore;

constexpr const char* kPassword = "Zq7-remember-ME";

class UserStoreTest : public testsupport::PortalTest {
 protected:
  void SetUp() override {
    PortalTest::SetUp();
    // The test at RememberedLoginSurvivesCloseAndReopen checks that this helper gives the
    // userdata.sqlite file name.
    path = string_category::databasePathWithFileName("userdata.sqlite");
    open();
  }
  void TearDown() override {
    close();
    PortalTest::TearDown();
  }
  void open() {
    std::string error;
    db = store::KeyValueStore::open(path, &error);
    ASSERT_TRUE(db) << error;
    connection = db->newConnection();
    ASSERT_TRUE(connection);
  }
  void close() {
    // The connection is dropped before the store is closed and released; db may be null when open
    // failed.
    connection.reset();
    if (db) db->close();
    db.reset();
  }
  // Returns the value exactly as stored, still sealed, or nullopt when the key is absent; a failed
  // read transaction is itself a test failure.
  std::optional<std::string> raw(const std::string& key) {
    std::optional<std::string> value;
    EXPECT_TRUE(connection->readWithBlock(
        [&](store::ReadTransaction& t) { value = t.objectForKey(key, UserStore::kCollection); }));
    return value;
  }

  fs::path path;
  std::shared_ptr<store::KeyValueStore> db;
  std::shared_ptr<store::KeyValueConnection> connection;
};

TEST_F(UserStoreTest, RememberedLoginSurvivesCloseAndReopen) {
  EXPECT_EQ(path.filename(), "userdata.sqlite");
  // A new store has neither entry, so both fields read as empty optionals.
  auto empty = UserStore::remembered(*connection);
  EXPECT_FALSE(empty.userName);
  EXPECT_FALSE(empty.passWorld);

  ASSERT_TRUE(UserStore::rememberLogin(*connection, "13800000000", kPassword));
  // Closing and reopening proves the values were written to the file and not only held by the
  // connection.
  close();
  open();
  auto login = UserStore::remembered(*connection);
  EXPECT_EQ(login.userName, "13800000000");
  EXPECT_EQ(login.passWorld, kPassword);
  // The name is kept as it is; the password only sealed.
  EXPECT_EQ(raw(UserStore::kUserNameKey), "13800000000");
  ASSERT_TRUE(raw(UserStore::kPassWorldKey));
  EXPECT_TRUE(store::SecretStore::isSealed(*raw(UserStore::kPassWorldKey)));
}

TEST_F(UserStoreTest, TheFileHoldsNoPasswordATextSearchFinds) {
  ASSERT_TRUE(UserStore::rememberLogin(*connection, "13800000000", "first-Pass-1"));
  ASSERT_TRUE(UserStore::rememberPassword(*connection, kPassword));
  EXPECT_EQ(UserStore::remembered(*connection).passWorld, kPassword);
  close();
  std::string bytes;
  // Every file whose name starts with userdata.sqlite is read, so files the store keeps next to
  // the main one are searched as well.
  for (const auto& entry : fs::directory_iterator(path.parent_path())) {
    if (entry.path().filename().string().rfind("userdata.sqlite", 0) == 0) bytes += *base::readFile(entry.path());
  }
  ASSERT_FALSE(bytes.empty());
  EXPECT_NE(bytes.find("13800000000"), std::string::npos);  // the search itself works
  // The overwritten first password is searched too, in plain and base64 form, so an old copy left
  // in the file would also fail.
  for (const std::string password : {"first-Pass-1", kPassword}) {
    EXPECT_EQ(bytes.find(password), std::string::npos) << password;
    EXPECT_EQ(bytes.find(crypto::base64Encode(password)), std::string::npos) << password;
  }
}

TEST_F(UserStoreTest, PartialWritesKeepTheOtherEntry) {
  ASSERT_TRUE(UserStore::rememberLogin(*connection, "13800000000", kPassword));
  // Writing only the name keeps the sealed password, and writing only the password then keeps the
  // new name.
  ASSERT_TRUE(UserStore::rememberUserName(*connection, "13900000000"));
  EXPECT_EQ(UserStore::remembered(*connection).passWorld, kPassword);
  ASSERT_TRUE(UserStore::rememberPassword(*connection, "reset-77"));
  auto login = UserStore::remembered(*connection);
  EXPECT_EQ(login.userName, "13900000000");
  EXPECT_EQ(login.passWorld, "reset-77");
}

TEST_F(UserStoreTest, PlainPasswordOfAnOlderVersionIsReadAndSealedInPlace) {
  // Writes both entries in plain form through the raw store, as an older version would have left
  // them.
  ASSERT_TRUE(connection->readWriteWithBlock([](store::ReadWriteTransaction& t) {
    t.setObject("13800000000", UserStore::kUserNameKey, UserStore::kCollection);
    t.setObject("legacy-pw", UserStore::kPassWorldKey, UserStore::kCollection);
  }));
  // The first read returns the plain password and rewrites it sealed; the read after the check
  // must unseal it to the same text.
  auto login = UserStore::remembered(*connection);
  EXPECT_EQ(login.userName, "13800000000");
  EXPECT_EQ(login.passWorld, "legacy-pw");
  ASSERT_TRUE(raw(UserStore::kPassWorldKey));
  EXPECT_TRUE(store::SecretStore::isSealed(*raw(UserStore::kPassWorldKey)));
  EXPECT_EQ(UserStore::remembered(*connection).passWorld, "legacy-pw");
}

TEST_F(UserStoreTest, PasswordSealedUnderALostKeyReadsAsNothing) {
  ASSERT_TRUE(UserStore::rememberLogin(*connection, "13800000000", kPassword));
  // Without the default key file the sealed password cannot be opened; the name, stored plain,
  // still reads back.
  fs::remove(store::SecretStore::defaultKeyFile());
  auto login = UserStore::remembered(*connection);
  EXPECT_EQ(login.userName, "13800000000");
  EXPECT_FALSE(login.passWorld);
}

TEST_F(UserStoreTest, UnsealablePasswordIsNotStoredAndDropsTheOldOne) {
  ASSERT_TRUE(UserStore::rememberLogin(*connection, "13800000000", kPassword));
  // A key file that is damaged cannot seal; the plain text must not be stored instead.
  testsupport::TempDir keys;
  fs::path keyFile = keys.path() / "secrets.key";
  // A key file holding only a few bytes stands in for a damaged one that SecretStore cannot seal
  // with.
  ASSERT_TRUE(base::writeFileAtomically(keyFile, "short"));
  store::SecretStore broken(keyFile);
  // Returns false, yet the new name is stored and the previously sealed password is deleted, so no
  // password is left to pair with the wrong name.
  EXPECT_FALSE(UserStore::rememberLogin(*connection, broken, "13900000000", "other-pw"));
  EXPECT_EQ(raw(UserStore::kUserNameKey), "13900000000");
  EXPECT_FALSE(raw(UserStore::kPassWorldKey));
  EXPECT_FALSE(UserStore::remembered(*connection).passWorld);
}

}  // namespace
