#include <atomic>
#include <future>

#include <gtest/gtest.h>
#include <httplib.h>

#include "platform/base/MainLoop.h"
#include "platform/store/ObjectCache.h"
#include "platform/ui/Image.h"
#include "shell/conveniences/ShellTestFixture.h"
#include "shell/conveniences/UrlImageCache.h"
#include "support/ImageFixtures.h"
#include "support/TestHttpServer.h"

namespace {

using shell::url_image_cache::imageWithURLString;

class UrlImageCacheTest : public shelltest::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    png = shelltest::resourceBytes("click.png");
    server.reply("GET", "/icon.png", 200, "image/png", png);
    server.reply("GET", "/broken.png", 200, "image/png", "this is no image");
    server.reply("GET", "/missing.png", 404, "text/html", "<html>not here</html>");
  }

  struct Delivery {
    int calls = 0;
    ui::ImagePtr image;
    bool onMainThread = false;
  };
  shell::url_image_cache::ImageBlock recordInto(const std::shared_ptr<Delivery>& d) {
    return [d](const ui::ImagePtr& image) {
      ++d->calls;
      d->image = image;
      d->onMainThread = base::MainLoop::main().isMainThread();
    };
  }
  store::ObjectCache& cache() { return store::ObjectCache::shared(); }

  testsupport::TestHttpServer server;
  std::string png;
};

TEST_F(UrlImageCacheTest, EmptyOrMissingUrlNeverCallsBack) {
  auto d = std::make_shared<Delivery>();
  imageWithURLString(std::string(), recordInto(d));
  imageWithURLString(std::optional<std::string>(), recordInto(d));
  imageWithURLString(json::Value(), recordInto(d));
  imageWithURLString(json::Value(""), recordInto(d));
  imageWithURLString(json::Value(12), recordInto(d));
  drain();
  EXPECT_EQ(d->calls, 0);
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(UrlImageCacheTest, MissIsDownloadedCachedAndHandedOverLaterOnTheMainLoop) {
  const auto url = server.url("/icon.png");
  auto d = std::make_shared<Delivery>();
  imageWithURLString(url, recordInto(d));
  EXPECT_EQ(d->calls, 0) << "a miss is never handed over before the call returns";

  ASSERT_TRUE(runUntil([&] { return d->calls > 0; }));
  drain();
  EXPECT_EQ(d->calls, 1);
  ASSERT_TRUE(d->image);
  EXPECT_TRUE(d->onMainThread);
  EXPECT_EQ(d->image->scale(), ui::Image::screenScale());
  EXPECT_EQ(cache().objectForKey(url), png) << "the file's bytes under the URL text";
}

// A later request finds the decoded image in memory and is handed that very image before
// the call returns, without a decode or a download.
TEST_F(UrlImageCacheTest, ADecodedImageInMemoryIsHandedOverBeforeTheCallReturns) {
  const auto url = server.url("/icon.png");
  auto first = std::make_shared<Delivery>();
  imageWithURLString(url, recordInto(first));
  ASSERT_TRUE(runUntil([&] { return first->calls > 0; }));
  drain();
  ASSERT_TRUE(first->image);
  const std::size_t decodes = ui::Image::decodeCount();
  auto d = std::make_shared<Delivery>();
  imageWithURLString(url, recordInto(d));
  EXPECT_EQ(d->calls, 1);
  EXPECT_EQ(d->image, first->image) << "the image the cache holds";
  EXPECT_TRUE(d->onMainThread);
  drain();
  EXPECT_EQ(d->calls, 1);
  EXPECT_EQ(ui::Image::decodeCount(), decodes);
  EXPECT_EQ(server.requestCount(), 1u);
}

// Bytes that the object cache holds in memory are still decoded on a worker, never on the
// calling thread; nothing is downloaded.
TEST_F(UrlImageCacheTest, CachedBytesAreDecodedOffTheMainThread) {
  const auto url = server.url("/icon.png");
  cache().setObject(url, png);
  ASSERT_TRUE(cache().memoryContainsObjectForKey(url));
  const std::size_t onMain = ui::Image::mainThreadDecodeCount();
  auto d = std::make_shared<Delivery>();
  imageWithURLString(url, recordInto(d));
  EXPECT_EQ(d->calls, 0);
  ASSERT_TRUE(runUntil([&] { return d->calls > 0; }));
  drain();
  EXPECT_EQ(d->calls, 1);
  ASSERT_TRUE(d->image);
  EXPECT_TRUE(d->onMainThread);
  EXPECT_EQ(ui::Image::mainThreadDecodeCount(), onMain);
  EXPECT_EQ(server.requestCount(), 0u);
}

// An image is decoded no larger than where it is shown: a module icon at 30 points, a bar
// icon at the bar's 44 points, anything else at the screen's size (here 320 × 568 at scale 2); the source is far larger than any of them.
// One URL used in two places gives two images.
TEST_F(UrlImageCacheTest, ImagesAreDecodedAtTheSizeTheirUseShows) {
  using shell::url_image_cache::ImageUse;
  server.reply("GET", "/large.png", 200, "image/png", testsupport::image_fixtures::png(1600, 1200, 0x3366CCFF));
  const auto url = server.url("/large.png");
  struct Case {
    ImageUse use;
    int width, height;
  };
  for (const Case& c : {Case{ImageUse::ModuleIcon, 60, 45}, Case{ImageUse::BarIcon, 117, 88},
                        Case{ImageUse::Picture, 640, 480}}) {
    auto d = std::make_shared<Delivery>();
    imageWithURLString(url, recordInto(d), c.use);
    ASSERT_TRUE(runUntil([&] { return d->calls > 0; }));
    ASSERT_TRUE(d->image);
    EXPECT_EQ(d->image->pixelWidth(), c.width);
    EXPECT_EQ(d->image->pixelHeight(), c.height);
    EXPECT_EQ(d->image->scale(), 2);
    EXPECT_EQ(d->image->pixelAt(c.width / 2, c.height / 2).hexString(), "#3366CCFF");
  }
  EXPECT_EQ(server.requestCount(), 1u) << "the bytes are downloaded once";
  EXPECT_EQ(shell::url_image_cache::decodedImages().count(), 3u);
}

// The disk read and the decoding happen off the main thread; nothing is downloaded.
TEST_F(UrlImageCacheTest, DiskHitIsReadOffTheMainThreadAndHandedOverOnTheMainLoop) {
  const auto url = server.url("/icon.png");
  cache().setObject(url, png);
  cache().removeAllMemoryObjects();
  auto d = std::make_shared<Delivery>();
  imageWithURLString(url, recordInto(d));
  EXPECT_EQ(d->calls, 0) << "a disk hit is not read on the calling thread";
  ASSERT_TRUE(runUntil([&] { return d->calls > 0; }));
  drain();
  EXPECT_EQ(d->calls, 1);
  ASSERT_TRUE(d->image);
  EXPECT_TRUE(d->onMainThread);
  EXPECT_EQ(server.requestCount(), 0u);
}

// Cached bytes that no longer decode (a damaged file) are fetched again and replaced.
TEST_F(UrlImageCacheTest, CachedBytesThatAreNoImageAreFetchedAgain) {
  const auto url = server.url("/icon.png");
  for (bool inMemory : {true, false}) {
    SCOPED_TRACE(inMemory ? "memory tier" : "disk tier");
    const auto before = server.requestCount();
    shell::url_image_cache::decodedImages().clear();  // only the damaged bytes are cached
    cache().setObject(url, "damaged");
    if (!inMemory) cache().removeAllMemoryObjects();
    auto d = std::make_shared<Delivery>();
    imageWithURLString(url, recordInto(d));
    ASSERT_TRUE(runUntil([&] { return d->calls > 0; }));
    drain();
    EXPECT_EQ(d->calls, 1);
    EXPECT_TRUE(d->image);
    EXPECT_EQ(server.requestCount(), before + 1);
    EXPECT_EQ(cache().objectForKey(url), png);
  }
}

TEST_F(UrlImageCacheTest, FailuresHandOverNothingAndCacheNothing) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"refused connection", "http://127.0.0.1:" + std::to_string(testsupport::TestHttpServer::unusedPort()) + "/i.png"},
      {"not found", server.url("/missing.png")},
      {"bytes that are no image", server.url("/broken.png")},
      {"malformed URL", "http://[::1/icon.png"},
  };
  for (const auto& [name, url] : cases) {
    SCOPED_TRACE(name);
    auto d = std::make_shared<Delivery>();
    imageWithURLString(url, recordInto(d));
    ASSERT_TRUE(runUntil([&] { return d->calls > 0; }));
    drain();
    EXPECT_EQ(d->calls, 1);
    EXPECT_EQ(d->image, nullptr);
    EXPECT_TRUE(d->onMainThread);
    EXPECT_FALSE(cache().containsObjectForKey(url));
  }
}

TEST_F(UrlImageCacheTest, BlocklessRequestStillFillsTheCache) {
  const auto url = server.url("/icon.png");
  imageWithURLString(url, nullptr);
  drain();
  EXPECT_EQ(cache().objectForKey(url), png);
}

TEST_F(UrlImageCacheTest, ConcurrentMissesOfOneUrlShareOneDownloadAndLeaveTheCacheIntact) {
  const auto url = server.url("/icon.png");
  // No answer before every call has looked at the cache: on a loaded machine a quick
  // download would otherwise fill it before a later call, which then hits it.
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  server.on("GET", "/icon.png", [this, opened](const httplib::Request&, httplib::Response& res) {
    opened.wait();
    res.set_content(png, "image/png");
  });
  std::vector<std::shared_ptr<Delivery>> deliveries;
  for (int i = 0; i < 4; ++i) {
    deliveries.push_back(std::make_shared<Delivery>());
    imageWithURLString(url, recordInto(deliveries.back()));
  }
  gate.set_value();
  ASSERT_TRUE(runUntil([&] {
    for (const auto& d : deliveries)
      if (d->calls == 0) return false;
    return true;
  }));
  drain();
  for (const auto& d : deliveries) {
    EXPECT_EQ(d->calls, 1);
    EXPECT_TRUE(d->image);
  }
  EXPECT_EQ(server.requestCount(), 1u) << "the later requests join the one in flight";
  EXPECT_EQ(cache().objectForKey(url), png);
  // And the disk tier holds the same bytes.
  cache().removeAllMemoryObjects();
  EXPECT_EQ(cache().objectForKey(url), png);
}

}  // namespace

TEST_F(UrlImageCacheTest, AFailedDownloadIsNotRememberedOnceItHasLanded) {
  const auto broken = server.url("/broken.png");
  auto first = std::make_shared<Delivery>();
  imageWithURLString(broken, recordInto(first));
  ASSERT_TRUE(runUntil([&] { return first->calls > 0; }));
  auto second = std::make_shared<Delivery>();
  imageWithURLString(broken, recordInto(second));
  ASSERT_TRUE(runUntil([&] { return second->calls > 0; }));
  EXPECT_EQ(second->image, nullptr);
  EXPECT_EQ(server.requestCount(), 2u);
}
