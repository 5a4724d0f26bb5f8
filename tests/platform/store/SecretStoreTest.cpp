/*
 * Checks the secret store that seals strings into printable texts beginning "v1:" under a key kept
 * in a file, and opens them again. The tests cover the round trip, how the key file is made, kept
 * and reused, and the rejection of altered, foreign or plain input. They also check that opening
 * never makes a key and that a damaged or odd key file is logged and left as it is, without
 * hanging or large reads. Finally they check that racing first uses agree on one key and that a
 * sealed password stored through the key-value store leaves no findable trace in the database
 * files.
 */
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/Directories.h"
#include "platform/base/Log.h"
#include "platform/crypto/Crypto.h"
#include "platform/store/KeyValueConnection.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/ReadWriteTransaction.h"
#include "platform/store/SecretStore.h"
#include "support/PeakMemory.h"
#include "support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using store::SecretStore;

// Gives only the nine permission bits, or 0 when stat fails, so a missing file or folder fails the
// 0600 and 0700 checks instead of throwing; stat follows symbolic links.
unsigned modeOf(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return 0;
  return st.st_mode & 0777;
}

// Accepts only bytes 0x21 to 0x7e, so a space, control byte, NUL or any byte of a multi-byte UTF-8
// character fails; an empty string passes.
bool printable(const std::string& text) {
  for (unsigned char ch : text) {
    if (ch < 0x21 || ch > 0x7e) return false;
  }
  return true;
}

class SecretStoreTest : public testsupport::PortalTest {};

TEST_F(SecretStoreTest, SealedTextOpensToThePlainText) {
  // The cases cover empty input, multi-byte UTF-8, an embedded NUL (the explicit length 8 keeps
  // the bytes after it) and a 10000-byte text.
  const std::vector<std::string> secrets = {
      "", "123456", "pass word with spaces", "密码🔑", std::string("nul\0byte", 8),
      std::string(10000, 'p')};
  SecretStore secrets1;
  for (const auto& plain : secrets) {
    // The trace shows at most the first 20 bytes, so the 10000-byte case does not flood the
    // output.
    SCOPED_TRACE(plain.substr(0, 20));
    auto sealed = secrets1.seal(plain);
    ASSERT_TRUE(sealed);
    EXPECT_TRUE(sealed->starts_with("v1:"));
    EXPECT_TRUE(SecretStore::isSealed(*sealed));
    EXPECT_TRUE(printable(*sealed));
    EXPECT_EQ(secrets1.open(*sealed), plain);
    // A fresh nonce each time: equal passwords do not give equal texts.
    EXPECT_NE(secrets1.seal(plain), sealed);
  }
}

// The default-constructed store uses defaultKeyFile, and its first seal creates the 32-byte key
// with mode 0600 inside a 0700 folder.
TEST_F(SecretStoreTest, KeyIsMadeOnceInAnOwnerOnlyFileAndOutlivesTheProcess) {
  std::string sealed = *SecretStore().seal("hunter2");
  fs::path keyFile = home() / "Library" / "Keys" / "secrets.key";
  EXPECT_EQ(SecretStore::defaultKeyFile(), keyFile);
  ASSERT_TRUE(fs::exists(keyFile));
  EXPECT_EQ(fs::file_size(keyFile), 32u);
  EXPECT_EQ(modeOf(keyFile), 0600u);
  EXPECT_EQ(modeOf(keyFile.parent_path()), 0700u);
  std::string key = *base::readFile(keyFile);

  // A later launch (a new object) reads the same key and opens earlier texts.
  SecretStore later;
  EXPECT_EQ(later.open(sealed), "hunter2");
  ASSERT_TRUE(later.seal("again"));
  EXPECT_EQ(base::readFile(keyFile), key);
  // Nothing but the key file in the key folder (no leftover temporary files).
  EXPECT_EQ(std::distance(fs::directory_iterator(keyFile.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(SecretStoreTest, RejectsTamperedForeignAndPlainText) {
  SecretStore mine;
  std::string sealed = *mine.seal("hunter2");
  std::string flipped = sealed;
  // Index 10 lies past the "v1:" prefix; choosing 'B' when the character is 'A' and 'A' otherwise
  // guarantees that the text really changes.
  flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
  // A second key file gives a well-formed sealed text that only another key can open.
  SecretStore other(home() / "elsewhere" / "other.key");
  std::string foreign = *other.seal("hunter2");

  // Every case must open to nothing; "short" is 5 bytes, too few to hold a tag, and "v2:" keeps a
  // valid body under an unknown version.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"one character changed", flipped},
      {"cut short", sealed.substr(0, sealed.size() - 4)},
      {"only the prefix", "v1:"},
      {"too short to hold a tag", "v1:" + crypto::base64Encode("short")},
      {"not Base64", "v1:@@@@not base64@@@@"},
      {"unknown version", "v2:" + sealed.substr(3)},
      {"plain text", "hunter2"},
      {"empty", ""},
      {"another key", foreign},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(mine.open(text), std::nullopt);
  }
  // This shows the foreign text itself is sound, so its rejection above comes only from the key
  // mismatch.
  EXPECT_EQ(other.open(foreign), "hunter2");
}

TEST_F(SecretStoreTest, OpeningNeverCreatesAKey) {
  SecretStore secrets;
  // 40 bytes of 'x' are valid Base64 content, so the open gets past decoding; it must still fail
  // without creating the key file.
  EXPECT_EQ(secrets.open("v1:" + crypto::base64Encode(std::string(40, 'x'))), std::nullopt);
  EXPECT_FALSE(fs::exists(secrets.keyFile()));
}

TEST_F(SecretStoreTest, DamagedKeyFileIsReportedAndKept) {
  fs::path keyFile = SecretStore::defaultKeyFile();
  // A 9-byte file is the wrong size for the 32-byte key.
  ASSERT_TRUE(base::writeFileAtomically(keyFile, "too short"));
  base::log::Capture log;
  SecretStore secrets;
  // Sealing fails rather than replacing the key, the file keeps its bytes, and the log names the
  // damage without the plain text.
  EXPECT_EQ(secrets.seal("hunter2"), std::nullopt);
  EXPECT_EQ(base::readFile(keyFile), "too short");
  EXPECT_TRUE(log.contains("damaged"));
  EXPECT_FALSE(log.contains("hunter2"));
}

// A key file that is no regular file of a key's size is as good as missing: nothing waits
// for a writer, nothing reads on without end, and nothing is sealed.
TEST_F(SecretStoreTest, AKeyFileThatIsNoKeyIsNeitherWaitedForNorReadWhole) {
  const struct {
    const char* what;
    std::function<void(const fs::path&)> make;
  } cases[] = {
      {"a pipe nobody writes", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
      {"a link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
      {"a huge file", [](const fs::path& f) { fs::resize_file((std::ofstream(f), f), std::uintmax_t{1} << 30); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own folder so that the cases never share a key file.
    const fs::path keyFile = home() / "keys" / c.what / "secrets.key";
    fs::create_directories(keyFile.parent_path());
    c.make(keyFile);
    base::log::Capture log;
    // The 100 MiB ceiling is far below the 1 GiB sparse file, so reading that file whole would
    // fail this check.
    testsupport::PeakMemory memory;
    SecretStore secrets(keyFile);
    EXPECT_EQ(secrets.seal("hunter22"), std::nullopt);
    EXPECT_EQ(secrets.open("v1:" + crypto::base64Encode(std::string(40, 'x'))), std::nullopt);
    EXPECT_LT(memory.growth(), std::size_t{100} << 20);
    EXPECT_TRUE(log.contains("damaged")) << log.joined();
    EXPECT_FALSE(log.contains("hunter22"));
  }
}

// Eight threads each build their own store on the same missing key file; if any two made different
// keys, the single reader below could not open every text.
TEST_F(SecretStoreTest, RacingFirstUsesAgreeOnOneKey) {
  fs::path keyFile = home() / "race" / "secrets.key";
  constexpr int kThreads = 8;
  std::vector<std::optional<std::string>> sealed(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] { sealed[i] = SecretStore(keyFile).seal("pw" + std::to_string(i)); });
  }
  for (auto& t : threads) t.join();
  SecretStore reader(keyFile);
  for (int i = 0; i < kThreads; ++i) {
    ASSERT_TRUE(sealed[i]);
    EXPECT_EQ(reader.open(*sealed[i]), "pw" + std::to_string(i));
  }
}

// Every form in which a text search could find the password in the raw file bytes.
std::vector<std::string> tracesOf(const std::string& password) {
  // Raw bytes, lower- and upper-case hex, and three Base64 alignments.
  std::vector<std::string> traces = {password, crypto::hexLower(password),
                                     crypto::hexUpper(password)};
  // Base64 at each of the three alignments, without the characters that mix with neighbours.
  for (int shift = 0; shift < 3; ++shift) {
    // Prefixing 0, 1 or 2 NUL bytes moves the password across Base64's 3-byte groups. For shift 1
    // with this 17-byte password, 18 bytes encode to 24 characters; dropping the first 4, which
    // mix in the prefix, and the last 4 leaves 16.
    std::string encoded = crypto::base64Encode(std::string(shift, '\0') + password);
    std::size_t skip = shift == 0 ? 0 : 4;
    traces.push_back(encoded.substr(skip, encoded.size() - skip - 4));
  }
  return traces;
}

TEST_F(SecretStoreTest, RememberedPasswordLeavesNoTraceInTheDatabaseFile) {
  const std::string password = "Tr0ub4dor&3-horse";
  // documents() returns an optional, which is dereferenced here.
  fs::path file = *base::Directories::documents() / "userdata.sqlite";
  auto scan = [&](const char* when) {
    // The main file and SQLite's side files are searched; any that do not exist are skipped.
    for (const char* suffix : {"", "-wal", "-journal", "-shm"}) {
      auto bytes = base::readFile(file.string() + suffix);
      if (!bytes) continue;
      for (const auto& trace : tracesOf(password)) {
        EXPECT_EQ(bytes->find(trace), std::string::npos)
            << when << ": \"" << trace << "\" found in userdata.sqlite" << suffix;
      }
    }
  };

  auto db = store::KeyValueStore::open(file);
  ASSERT_TRUE(db);
  auto connection = db->newConnection();
  SecretStore secrets;
  ASSERT_TRUE(connection->readWriteWithBlock([&](store::ReadWriteTransaction& t) {
    t.setObject("alice", "userName", "userData");
    // Only the sealed text reaches the database, never the plain password.
    t.setObject(*secrets.seal(password), "passWorld", "userData");
  }));
  // Replacing the value must not leave the old one behind either.
  ASSERT_TRUE(connection->readWriteWithBlock([&](store::ReadWriteTransaction& t) {
    // Sealing again uses a fresh nonce, so the stored row really changes and the old text could
    // linger in free pages or the journal.
    t.setObject(*secrets.seal(password), "passWorld", "userData");
  }));
  // Scanning while the connection is open catches bytes that sit only in the write-ahead log.
  scan("while open");
  std::optional<std::string> stored;
  ASSERT_TRUE(connection->readWithBlock(
      [&](store::ReadTransaction& t) { stored = t.objectForKey("passWorld", "userData"); }));
  // value_or("") turns a missing row into a failed comparison rather than an exception.
  EXPECT_EQ(secrets.open(stored.value_or("")), password);
  // A second scan after closing covers whatever the close moves from the side files into the main
  // file.
  db->close();
  scan("after close");

  // The search itself works: the plain user name is found.
  EXPECT_NE(base::readFile(file)->find("alice"), std::string::npos);
}

}  // namespace
