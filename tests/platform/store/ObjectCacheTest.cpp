#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/Directories.h"
#include "platform/base/GlobalQueue.h"
#include "platform/base/MainLoop.h"
#include "platform/store/ObjectCache.h"
#include "support/PeakMemory.h"
#include "support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using store::ObjectCache;

std::vector<fs::path> filesIn(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file()) files.push_back(it->path());
  }
  return files;
}

class ObjectCacheTest : public testsupport::PortalTest {
 protected:
  fs::path cacheDir() const { return home() / "Library" / "Caches" / "Test"; }
};

TEST_F(ObjectCacheTest, StoresInBothTiersAndFindsDiskEntriesAgain) {
  const std::string key = "http://portal.test/icons/home.png";
  const std::string png("\x89PNG\r\n\x1a\n\0\0binary", 16);
  {
    ObjectCache cache("Test");
    EXPECT_EQ(cache.diskDirectory(), cacheDir());
    EXPECT_FALSE(cache.containsObjectForKey(key));
    EXPECT_EQ(cache.objectForKey(key), std::nullopt);
    cache.setObject(key, png);
    EXPECT_TRUE(cache.memoryContainsObjectForKey(key));
    EXPECT_TRUE(cache.containsObjectForKey(key));
    EXPECT_EQ(cache.objectForKey(key), png);
    EXPECT_EQ(base::readFile(cache.diskPathForKey(key)), png);
    cache.setObject(key, "replaced");
    EXPECT_EQ(cache.objectForKey(key), "replaced");
    EXPECT_EQ(cache.memoryTotalCost(), 8u);
  }
  // A new instance (the next launch) has only the disk tier and promotes what it reads.
  ObjectCache later("Test");
  EXPECT_FALSE(later.memoryContainsObjectForKey(key));
  EXPECT_TRUE(later.containsObjectForKey(key));
  EXPECT_EQ(later.objectForKey(key), "replaced");
  EXPECT_TRUE(later.memoryContainsObjectForKey(key));

  later.removeObjectForKey(key);
  EXPECT_FALSE(later.containsObjectForKey(key));
  EXPECT_FALSE(fs::exists(later.diskPathForKey(key)));
  EXPECT_EQ(ObjectCache("Test").objectForKey(key), std::nullopt);
}

TEST_F(ObjectCacheTest, EmptyValueIsStoredAsEmpty) {
  // Callers (tab icons) tell a zero-byte entry from a missing one and fetch again.
  ObjectCache cache("Test");
  cache.setObject("k", "");
  EXPECT_EQ(cache.objectForKey("k"), "");
  cache.removeAllMemoryObjects();
  EXPECT_EQ(cache.objectForKey("k"), "");
}

TEST_F(ObjectCacheTest, KeysNeverBecomePaths) {
  ObjectCache cache("Test");
  const std::vector<std::string> keys = {
      "../../../escape",
      "/etc/passwd",
      "http://host/a/../../b?x=../../y#frag",
      std::string(5000, 'k'),
      "",
      std::string("nul\0key", 7),
  };
  for (const auto& key : keys) cache.setObject(key, "value of " + key);
  auto files = filesIn(home());
  ASSERT_EQ(files.size(), keys.size());
  for (const auto& file : files) {
    EXPECT_EQ(file.parent_path(), cacheDir());
    EXPECT_EQ(file.filename().string().size(), 64u);
  }
  cache.removeAllMemoryObjects();
  for (const auto& key : keys) EXPECT_EQ(cache.objectForKey(key), "value of " + key);
}

TEST_F(ObjectCacheTest, RemoveAllEmptiesBothTiersAndLeavesOtherFiles) {
  ObjectCache cache("Test");
  cache.setObject("a", "1");
  cache.setObject("b", "2");
  std::ofstream(cacheDir() / "not-ours.txt") << "keep";
  cache.removeAllObjects();
  EXPECT_FALSE(cache.containsObjectForKey("a"));
  EXPECT_FALSE(cache.containsObjectForKey("b"));
  EXPECT_EQ(cache.memoryTotalCost(), 0u);
  EXPECT_EQ(filesIn(cacheDir()), std::vector<fs::path>{cacheDir() / "not-ours.txt"});
  EXPECT_EQ(ObjectCache("Test").objectForKey("a"), std::nullopt);
}

// A clear that was cut short leaves its folder beside the cache; the next clear empties it of
// entries but gives every other file back rather than deleting it.
TEST_F(ObjectCacheTest, RemoveAllKeepsOtherFilesLeftByAnInterruptedClear) {
  ObjectCache cache("Test");
  cache.setObject("a", "1");
  const fs::path trash = cacheDir().parent_path() / (cacheDir().filename().string() + ".clearing");
  fs::create_directories(trash);
  std::ofstream(trash / std::string(64, 'e')) << "an entry of the earlier clear";
  std::ofstream(trash / "not-ours.txt") << "keep";
  std::ofstream(trash / "also-here.txt") << "older";
  std::ofstream(cacheDir() / "also-here.txt") << "newer";
  EXPECT_TRUE(cache.removeAllObjects());
  EXPECT_FALSE(cache.containsObjectForKey("a"));
  auto files = filesIn(cacheDir());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<fs::path>{cacheDir() / "also-here.txt", cacheDir() / "not-ours.txt"}));
  EXPECT_EQ(base::readFile(cacheDir() / "also-here.txt"), "newer");
  // The older copy is not thrown away either: it stays where the earlier clear left it.
  EXPECT_EQ(base::readFile(trash / "also-here.txt"), "older");
  EXPECT_FALSE(fs::exists(trash / std::string(64, 'e')));
}

TEST_F(ObjectCacheTest, MemoryCostLimitEvictsLeastRecentlyUsed) {
  ObjectCache cache("Test", 10);
  cache.setObject("a", "aaaa");
  cache.setObject("b", "bbbb");
  ASSERT_TRUE(cache.objectForKey("a"));  // a is now more recent than b
  cache.setObject("c", "cccc");
  EXPECT_TRUE(cache.memoryContainsObjectForKey("a"));
  EXPECT_FALSE(cache.memoryContainsObjectForKey("b"));
  EXPECT_TRUE(cache.memoryContainsObjectForKey("c"));
  EXPECT_EQ(cache.memoryTotalCost(), 8u);
  // Evicted from memory only: the disk tier still has it.
  EXPECT_EQ(cache.objectForKey("b"), "bbbb");
  EXPECT_TRUE(cache.memoryContainsObjectForKey("b"));
  EXPECT_LE(cache.memoryTotalCost(), 10u);

  // Larger than the whole limit: disk only.
  cache.setObject("huge", std::string(11, 'h'));
  EXPECT_FALSE(cache.memoryContainsObjectForKey("huge"));
  EXPECT_EQ(cache.objectForKey("huge"), std::string(11, 'h'));
  EXPECT_LE(cache.memoryTotalCost(), 10u);

  cache.setMemoryCostLimit(4);
  EXPECT_LE(cache.memoryTotalCost(), 4u);
  cache.setMemoryCostLimit(0);  // no limit
  cache.setObject("huge", std::string(11, 'h'));
  EXPECT_TRUE(cache.memoryContainsObjectForKey("huge"));
}

TEST_F(ObjectCacheTest, UnwritableDiskStillServesFromMemory) {
  fs::path blocked = home() / "blocked";
  std::ofstream(blocked) << "a file where the folder should be";
  ObjectCache cache("Test", blocked / "cache");
  cache.setObject("k", "v");
  EXPECT_EQ(cache.objectForKey("k"), "v");
  cache.removeAllObjects();
  EXPECT_EQ(cache.objectForKey("k"), std::nullopt);
}

TEST_F(ObjectCacheTest, AsyncStoreCompletesOnTheMainLoop) {
  ObjectCache cache("Test");
  bool done = false;
  bool onMain = false;
  cache.setObjectAsync("k", "v", [&] {
    done = true;
    onMain = base::MainLoop::main().isMainThread();
  });
  cache.setObjectAsync("no-completion", "w");
  ASSERT_TRUE(runUntil([&] { return done; }));
  EXPECT_TRUE(onMain);
  EXPECT_EQ(cache.objectForKey("k"), "v");
  ASSERT_TRUE(drain());
  EXPECT_EQ(cache.objectForKey("no-completion"), "w");
}

TEST_F(ObjectCacheTest, AsyncStoreOutlivesItsCache) {
  bool done = false;
  {
    ObjectCache cache("Test");
    cache.setObjectAsync("k", "v", [&] { done = true; });
  }
  ASSERT_TRUE(runUntil([&] { return done; }));
  EXPECT_EQ(ObjectCache("Test").objectForKey("k"), "v");
}

TEST_F(ObjectCacheTest, SharedCacheFollowsTheHomeFolder) {
  ObjectCache& shared = ObjectCache::shared();
  EXPECT_EQ(&shared, &ObjectCache::shared());
  EXPECT_EQ(shared.diskDirectory(), home() / "Library" / "Caches" / shared.name());
  shared.setObject("icon", "bytes");
  EXPECT_EQ(shared.objectForKey("icon"), "bytes");

  testsupport::TempDir otherHome;
  base::Directories::setHome(otherHome.path());
  EXPECT_EQ(shared.objectForKey("icon"), std::nullopt);
  EXPECT_EQ(shared.diskDirectory(), otherHome.path() / "Library" / "Caches" / shared.name());
  base::Directories::setHome(home());
  EXPECT_EQ(shared.objectForKey("icon"), "bytes");  // from the first home's disk tier
  shared.removeAllObjects();
}

TEST_F(ObjectCacheTest, ConcurrentUseNeverTearsOrMixesValues) {
  // Small memory limit so eviction and promotion run concurrently with writes.
  ObjectCache cache("Test", 64);
  auto valueFor = [](int key, int version) {
    return "key" + std::to_string(key) + ":" + std::string(static_cast<std::size_t>(version % 7 + 1), 'x');
  };
  auto valid = [&](int key, const std::string& value) {
    for (int v = 0; v < 7; ++v) {
      if (value == valueFor(key, v)) return true;
    }
    return false;
  };
  constexpr int kThreads = 6;
  constexpr int kRounds = 300;
  constexpr int kKeys = 12;
  std::atomic<int> wrong{0};
  auto work = [&](int seed) {
    for (int i = 0; i < kRounds; ++i) {
      int key = (seed * 31 + i * 7) % kKeys;
      std::string name = "http://host/img/" + std::to_string(key);
      switch ((seed + i) % 5) {
        case 0:
        case 1:
          cache.setObject(name, valueFor(key, i));
          break;
        case 2:
          cache.removeObjectForKey(name);
          break;
        case 3:
          cache.containsObjectForKey(name);
          break;
        default:
          if (auto v = cache.objectForKey(name); v && !valid(key, *v)) ++wrong;
      }
      if (i % 97 == 0 && seed == 0) cache.removeAllObjects();
    }
  };
  std::vector<std::thread> threads;
  for (int t = 1; t < kThreads; ++t) threads.emplace_back(work, t);
  // The global queue and the main loop use it at the same time.
  std::atomic<int> queued{0};
  for (int t = 0; t < 3; ++t) {
    base::GlobalQueue::shared().async([&, t] {
      work(100 + t);
      ++queued;
    });
  }
  work(0);
  for (auto& t : threads) t.join();
  ASSERT_TRUE(runUntil([&] { return queued == 3; }));
  EXPECT_EQ(wrong, 0);
  EXPECT_LE(cache.memoryTotalCost(), 64u);

  // After the storm every key reads back a valid value or nothing, from both tiers.
  for (int key = 0; key < kKeys; ++key) {
    std::string name = "http://host/img/" + std::to_string(key);
    auto inMemory = cache.objectForKey(name);
    cache.removeAllMemoryObjects();
    auto onDisk = cache.objectForKey(name);
    EXPECT_EQ(inMemory, onDisk) << name;
    if (onDisk) {
      EXPECT_TRUE(valid(key, *onDisk));
    }
  }
}

// An entry file that is no regular file of an answer's size (a link to an endless device, a
// pipe, a file past the answer limit) is a miss, read no further than the limit.
TEST_F(ObjectCacheTest, AnEntryThatIsNoRegularFileOfAnAnswersSizeIsAMiss) {
  ObjectCache cache("Test");
  const struct {
    const char* key;
    std::function<void(const fs::path&)> make;
  } cases[] = {
      {"http://h/zero.png", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
      {"http://h/pipe.png", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
      {"http://h/huge.png",
       [](const fs::path& f) { fs::resize_file((std::ofstream(f), f), ObjectCache::kMaxEntrySize + 1); }},
  };
  fs::create_directories(cacheDir());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    c.make(cache.diskPathForKey(c.key));
    testsupport::PeakMemory memory;
    EXPECT_EQ(cache.objectForKey(c.key), std::nullopt);
    EXPECT_LT(memory.growth(), std::size_t{20} << 20);
  }
  // An entry of exactly the limit is still read.
  const std::string full(ObjectCache::kMaxEntrySize, 'x');
  ASSERT_TRUE(base::writeFileAtomically(cache.diskPathForKey("http://h/full.png"), full));
  EXPECT_EQ(cache.objectForKey("http://h/full.png"), full);
}

// An object past what a read takes back is kept in memory only: no file on disk would ever
// be read again, nor may an older copy under the key stand for it.
TEST_F(ObjectCacheTest, AnObjectPastTheEntryLimitIsNotWrittenToDisk) {
  ObjectCache cache("Test");
  cache.setObject("small then huge", "old");
  const std::string huge(ObjectCache::kMaxEntrySize + 1, 'x');
  cache.setObject("small then huge", huge);
  EXPECT_EQ(cache.objectForKey("small then huge"), huge);
  EXPECT_FALSE(fs::exists(cache.diskPathForKey("small then huge")));
  EXPECT_FALSE(ObjectCache("Test").containsObjectForKey("small then huge"));
}

}  // namespace
