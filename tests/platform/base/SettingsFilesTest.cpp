// Settings files from outside and the files a run keeps: bounded reads, damaged user
// defaults kept aside, one run to a folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/base/Bundle.h"
#include "platform/base/Directories.h"
#include "platform/base/FolderLock.h"
#include "platform/base/Log.h"
#include "platform/base/PropertyList.h"
#include "platform/base/UserDefaults.h"
#include "support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

class SettingsFilesTest : public testsupport::PortalTest {
 protected:
  // A file of `size` bytes that takes no room on the disk (all zero bytes).
  fs::path sparseFile(const std::string& name, off_t size) {
    const fs::path file = home() / name;
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
    return file;
  }
  // A valid property list of exactly `size` bytes: one string padded to fit.
  fs::path plistOfSize(const std::string& name, std::size_t size) {
    const std::string head = "<plist><dict><key>k</key><string>", tail = "</string></dict></plist>";
    const fs::path file = home() / name;
    std::ofstream(file) << head << std::string(size - head.size() - tail.size(), 'x') << tail;
    EXPECT_EQ(fs::file_size(file), size);
    return file;
  }
};

// A 300 MB settings file once took 1.9 GB and most of a minute, and /dev/zero was read until
// memory ran out; both are refused at once with what is wrong.
TEST_F(SettingsFilesTest, PropertyListFilesAreReadUpToTheirLimitAndOnlyFromRegularFiles) {
  ::mkfifo((home() / "pipe").c_str(), 0600);  // would wait for a writer if opened plainly
  const struct {
    fs::path file;
    const char* problem;  // empty: readable
  } cases[] = {
      {plistOfSize("at-limit.plist", base::plist::kMaxFileSize), ""},
      {plistOfSize("over-limit.plist", base::plist::kMaxFileSize + 1), "it is larger than 4 MB"},
      {sparseFile("huge.plist", off_t{300} << 20), "it is larger than 4 MB"},
      {"/dev/zero", "it is not a regular file"},
      {home() / "pipe", "it is not a regular file"},
      {home(), "it is not a regular file"},
      {home() / "missing.plist", "cannot open it: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.string());
    std::string error;
    auto list = base::plist::readFile(c.file, &error);
    if (*c.problem == '\0') {
      ASSERT_TRUE(list) << error;
      EXPECT_EQ((*list)["k"].get<std::string>().size(), base::plist::kMaxFileSize - 57);
    } else {
      EXPECT_FALSE(list);
      EXPECT_EQ(error, c.problem);
      // The bundle's resources go through the same bound.
      base::Bundle bundle(home());
      bundle.overrideResource("Settings", "plist", c.file);
      EXPECT_FALSE(bundle.propertyList("Settings"));
    }
  }
}

TEST_F(SettingsFilesTest, BoundedReadsGiveEveryByteUpToTheLimit) {
  const fs::path file = home() / "bytes";
  const std::string bytes("a\0b\xff", 4);
  ASSERT_TRUE(base::writeFileDurably(file, bytes));
  std::string error;
  EXPECT_EQ(base::readFile(file, 4, &error), bytes);
  EXPECT_EQ(base::readFile(file, 3, &error), std::nullopt);
  EXPECT_EQ(error, "it is larger than 3 bytes");
  EXPECT_EQ(fs::status(file).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

// A defaults file cut short by a crash was replaced by the next save, and the remembered
// configuration with it.
TEST_F(SettingsFilesTest, DamagedDefaultsAreKeptBesideTheNewFileAndLogged) {
  const fs::path file = home() / "defaults.json";
  const std::string damaged[] = {"{\"configCacheKey\":{\"appid\":\"12\",\"host\":\"http://sec", "[1,2]"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    std::ofstream(file) << damaged[i];
    base::log::Capture log;
    base::UserDefaults defaults(file);
    EXPECT_TRUE(defaults.objectForKey("configCacheKey").is_null());
    defaults.setObject("version", "2.0.2");
    const fs::path aside = home() / (i == 0 ? "defaults.json.damaged" : "defaults.json.damaged-2");
    EXPECT_EQ(base::readFile(aside), damaged[i]);
    EXPECT_TRUE(log.contains("user defaults at " + file.string() + " are unreadable")) << log.joined();
    EXPECT_TRUE(log.contains("kept as " + aside.string())) << log.joined();
    EXPECT_EQ(base::UserDefaults(file).stringForKey("version"), "2.0.2");
  }
  // The first damaged copy is still there.
  EXPECT_EQ(base::readFile(home() / "defaults.json.damaged"), damaged[0]);
}

TEST_F(SettingsFilesTest, AFolderHasOneClaimAtATime) {
  std::string problem;
  auto first = base::FolderLock::claim(home(), &problem);
  ASSERT_TRUE(first) << problem;
  EXPECT_FALSE(base::FolderLock::claim(home(), &problem));
  EXPECT_EQ(problem, "it is in use by another run (process " + std::to_string(::getpid()) + ")");
  first.reset();
  EXPECT_TRUE(base::FolderLock::claim(home(), &problem)) << problem;
  EXPECT_FALSE(base::FolderLock::claim(home() / "missing", &problem));
  EXPECT_NE(problem.find("cannot open"), std::string::npos) << problem;
}

}  // namespace
