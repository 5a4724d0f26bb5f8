// The local stores' hot paths: a tab icon read from the object cache's memory and disk
// tiers, and a remembered-login read from the key/value store.
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/store/KeyValueConnection.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/ObjectCache.h"
#include "platform/store/ReadTransaction.h"
#include "platform/store/ReadWriteTransaction.h"

namespace {

namespace fs = std::filesystem;

// Removes whatever an earlier run left in the folder, so each benchmark starts from an empty
// store; the name keeps benchmarks apart.
fs::path scratch(const std::string& name) {
  auto dir = fs::temp_directory_path() / ("portal-bench-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void BM_ObjectCacheMemoryHit(benchmark::State& state) {
  store::ObjectCache cache("bench", scratch("cache-memory"));
  const std::string key = "http://127.0.0.1/icons/home.png";
  // Written once before the loop, so every timed read is a hit on this 4096-byte value.
  cache.setObject(key, std::string(4096, 'x'));
  for (auto _ : state) benchmark::DoNotOptimize(cache.objectForKey(key));
}
BENCHMARK(BM_ObjectCacheMemoryHit);

void BM_ObjectCacheDiskHit(benchmark::State& state) {
  auto dir = scratch("cache-disk");
  {
    // Scoped so the writer is destroyed before any reader opens the same folder.
    store::ObjectCache writer("bench", dir);
    writer.setObject("icon", std::string(4096, 'x'));
  }
  // Constructing the reader is inside the timed loop, so its cost counts in every measurement
  // along with the read.
  for (auto _ : state) {
    store::ObjectCache reader("bench", dir);  // empty memory tier: the read goes to disk
    benchmark::DoNotOptimize(reader.objectForKey("icon"));
  }
}
BENCHMARK(BM_ObjectCacheDiskHit);

void BM_KeyValueRead(benchmark::State& state) {
  auto db = store::KeyValueStore::open(scratch("kv") / "userdata.sqlite");
  auto connection = db->newConnection();
  // One value is written before the loop so every timed read finds it.
  connection->readWriteWithBlock(
      [](store::ReadWriteTransaction& t) { t.setObject("13800000000", "userName", "userData"); });
  for (auto _ : state) {
    // Each iteration opens its own read transaction, so the transaction's cost is timed along with
    // the lookup.
    connection->readWithBlock([](store::ReadTransaction& t) {
      benchmark::DoNotOptimize(t.objectForKey("userName", "userData"));
    });
  }
}
BENCHMARK(BM_KeyValueRead);

}  // namespace

BENCHMARK_MAIN();
