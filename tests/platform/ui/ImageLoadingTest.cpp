/*
 * Exercises the URL image loader used by image views and buttons against a local HTTP server that
 * answers with a PNG, a GIF, an HTML page and a 404, checking caching, failure handling,
 * superseded requests, shared in-flight downloads and use of the caches from many threads. The
 * fixture empties both process-wide caches before and after each test and registers the canned
 * replies in SetUp. Each test starts loads, then pumps the main loop with runUntil or drain until
 * blocks have run. Server request counts tell a cache hit from a download. The last test checks
 * the cost-bounded cache alone, on its own instance.
 */
#include "platform/ui/ImageLoading.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

namespace {

using ui::Image;
using ui::ImageLoading;
using ui::ImagePtr;

class ImageLoadingTest : public testsupport::PortalTest {
 protected:
  void SetUp() override {
    PortalTest::SetUp();
    // The caches are static and outlive each test, so clearing them here keeps the entry counts
    // the tests assert from carrying over.
    ImageLoading::imageViewCache().clear();
    ImageLoading::buttonCache().clear();
    // A missing resource gives an empty body instead of stopping SetUp.
    png_ = Image::resourceData("nav_bg.png").value_or("");
    gif_ = Image::resourceData("loading.gif").value_or("");
    server_.reply("GET", "/bg.png", 200, "image/png", png_);
    server_.reply("GET", "/spin.gif", 200, "image/gif", gif_);
    server_.reply("GET", "/page.html", 200, "text/html", "<html>not a picture</html>");
    server_.reply("GET", "/gone.png", 404, "text/plain", "missing");
  }
  void TearDown() override {
    // Releases any reply a test stalled before the base teardown runs; both caches are cleared
    // again afterwards so the next test starts from empty whatever this one stored.
    server_.release();
    PortalTest::TearDown();
    ImageLoading::imageViewCache().clear();
    ImageLoading::buttonCache().clear();
  }

  testsupport::TestHttpServer server_;
  std::string png_, gif_;
};

TEST_F(ImageLoadingTest, ImageViewLoadsOnceThenComesFromTheCache) {
  auto first = std::make_shared<ui::ImageView>();
  const std::string url = server_.url("/bg.png");
  ImageLoading::setImageWithURL(first, url);
  // With no cached entry and no placeholder, the view stays empty until the main loop delivers the
  // download.
  EXPECT_EQ(first->image(), nullptr);
  ASSERT_TRUE(runUntil([&] { return first->image() != nullptr; }));
  EXPECT_EQ(first->image()->pixelWidth(), 32);
  // A view load fills only the view cache; the button cache is a separate instance.
  EXPECT_EQ(ImageLoading::imageViewCache().count(), 1u);
  EXPECT_EQ(ImageLoading::buttonCache().count(), 0u);
  EXPECT_EQ(server_.requestCount(), 1u);

  // A second view gets the cached image before the call returns, without a request.
  auto second = std::make_shared<ui::ImageView>();
  // The black placeholder never shows, because the cache hit replaces it before the call returns.
  ImageLoading::setImageWithURL(second, url, Image::solid(ui::Color::blackColor(), {4, 4}));
  EXPECT_EQ(second->image(), first->image());
  // Draining proves that no background request was started for the hit.
  drain();
  EXPECT_EQ(server_.requestCount(), 1u);
  EXPECT_EQ(ImageLoading::pendingRequestCount(), 0u);

  // Clearing the cache makes the next load go to the network again.
  ImageLoading::imageViewCache().clear();
  auto third = std::make_shared<ui::ImageView>();
  ImageLoading::setImageWithURL(third, url);
  ASSERT_TRUE(runUntil([&] { return third->image() != nullptr; }));
  // The count rises from 1 to 2, so the cleared entry was fetched again.
  EXPECT_EQ(server_.requestCount(), 2u);
}

TEST_F(ImageLoadingTest, AnimatedPicturesKeepTheirFrames) {
  auto view = std::make_shared<ui::ImageView>();
  ImageLoading::setImageWithURL(view, server_.url("/spin.gif"));
  ASSERT_TRUE(runUntil([&] { return view->image() != nullptr; }));
  EXPECT_TRUE(view->image()->isAnimated());
  // Every frame of the served GIF survives the download path.
  EXPECT_EQ(view->image()->frameCount(), 8u);
}

struct FailureCase {
  std::string label;
  std::string url;  // "" stays empty; a path is served by the test server
  // Compared against the code of the error the failure block receives.
  long code;
};

TEST_F(ImageLoadingTest, FailureKeepsThePlaceholderAndCachesNothing) {
  const FailureCase cases[] = {
      {"not found", "/gone.png", net::kErrorBadServerResponse},
      {"not an image", "/page.html", net::kErrorCannotDecodeContentData},
      {"refused", "refused", net::kErrorCannotConnectToHost},
      {"empty", "", net::kErrorBadURL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string url = c.url;
    // The "refused" marker becomes a loopback URL on a port nothing listens on, so the connection
    // itself fails.
    if (c.url == "refused")
      url = "http://127.0.0.1:" + std::to_string(testsupport::TestHttpServer::unusedPort()) + "/x.png";
    else if (!c.url.empty())
      url = server_.url(c.url);

    auto placeholder = Image::solid(ui::Color::whiteColor(), {2, 2});
    auto view = std::make_shared<ui::ImageView>();
    bool succeeded = false;
    std::optional<net::Error> error;
    ImageLoading::setImageWithURLRequest(
        view, url, placeholder, [&](const ImagePtr&) { succeeded = true; },
        [&](const net::Error& e) { error = e; });
    // The placeholder is set synchronously, before any answer.
    EXPECT_EQ(view->image(), placeholder);
    ASSERT_TRUE(runUntil([&] { return error.has_value(); }));
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(error->code, c.code) << error->description();
    EXPECT_EQ(view->image(), placeholder);
    // No failure case may leave an entry in the cache.
    EXPECT_EQ(ImageLoading::imageViewCache().count(), 0u);
  }
}

TEST_F(ImageLoadingTest, ButtonStatesLoadIntoTheButtonCache) {
  auto button = ui::Button::create();
  const std::string url = server_.url("/bg.png");

  // Without blocks the image is set for its state.
  ImageLoading::setImageForState(button, ui::ControlStateNormal, url);
  ASSERT_TRUE(runUntil([&] { return button->imageForState(ui::ControlStateNormal) != nullptr; }));
  EXPECT_EQ(ImageLoading::buttonCache().count(), 1u);
  // Button loads go only to the button cache.
  EXPECT_EQ(ImageLoading::imageViewCache().count(), 0u);

  // With a success block the caller sets the image, e.g. made resizable.
  ImagePtr delivered;
  // With a success block the loader hands the image over, and the block sets it; the resizable
  // check below shows the block's image is the one kept.
  ImageLoading::setBackgroundImageForState(
      button, ui::ControlStateHighlighted, url, nullptr,
      [&](const ImagePtr& image) {
        delivered = image;
        const double half = image->size().width / 2;
        button->setBackgroundImage(image->resizable({0, half, 0, half}),
                                   ui::ControlStateHighlighted);
      },
      {});
  // Cached already: delivered before returning.
  ASSERT_TRUE(delivered);
  auto background = button->backgroundImageForState(ui::ControlStateHighlighted);
  ASSERT_TRUE(background);
  EXPECT_TRUE(background->isResizable());
  // Only the state that was asked for receives a background.
  EXPECT_EQ(button->backgroundImageForState(ui::ControlStateNormal), nullptr);
  // One request in all: the normal-state load downloaded, and the highlighted load was a hit in
  // the button cache.
  EXPECT_EQ(server_.requestCount(), 1u);
}

TEST_F(ImageLoadingTest, ANewerRequestSupersedesTheOlderOne) {
  // The reply for this path is held back until release.
  server_.stall("GET", "/slow.png");
  auto view = std::make_shared<ui::ImageView>();
  int oldDeliveries = 0;
  ImageLoading::setImageWithURLRequest(
      view, server_.url("/slow.png"), nullptr, [&](const ImagePtr&) { ++oldDeliveries; },
      [&](const net::Error&) { ++oldDeliveries; });
  // A second load on the same view replaces the first, so neither block of the stalled request may
  // run once its reply arrives.
  ImageLoading::setImageWithURL(view, server_.url("/bg.png"));
  ASSERT_TRUE(runUntil([&] { return view->image() != nullptr; }));
  auto shown = view->image();
  server_.release();
  drain();
  EXPECT_EQ(oldDeliveries, 0);
  // The late stalled reply does not overwrite the newer image.
  EXPECT_EQ(view->image(), shown);
  EXPECT_EQ(ImageLoading::pendingRequestCount(), 0u);
}

TEST_F(ImageLoadingTest, IdenticalRequestsInFlightShareOneDownload) {
  const std::string url = server_.url("/bg.png");
  std::vector<std::shared_ptr<ui::ImageView>> views;
  // Three views ask for the same URL before any reply, so one download serves them all.
  for (int i = 0; i < 3; ++i) {
    views.push_back(std::make_shared<ui::ImageView>());
    ImageLoading::setImageWithURL(views.back(), url);
  }
  // One of them turns to another picture before the answer: the others still get theirs.
  ImageLoading::setImageWithURL(views[2], server_.url("/spin.gif"));
  ASSERT_TRUE(runUntil([&] {
    for (const auto& v : views)
      if (!v->image()) return false;
    return true;
  }));
  drain();
  EXPECT_EQ(views[0]->image(), views[1]->image());
  // The frame count is compared with a direct decode of the same bytes.
  EXPECT_EQ(views[2]->image()->frameCount(), Image::fromData(gif_)->frameCount());
  std::size_t pictureRequests = 0;
  for (const auto& r : server_.requests())
    if (r.path == "/bg.png") ++pictureRequests;
  EXPECT_EQ(pictureRequests, 1u);
  EXPECT_EQ(ImageLoading::pendingRequestCount(), 0u);

  // When every slot has stopped waiting, nothing is delivered later.
  server_.stall("GET", "/slow.png");
  int deliveries = 0;
  auto a = std::make_shared<ui::ImageView>(), b = std::make_shared<ui::ImageView>();
  for (const auto& v : {a, b})
    ImageLoading::setImageWithURLRequest(v, server_.url("/slow.png"), nullptr, [&](const ImagePtr&) { ++deliveries; },
                                         [&](const net::Error&) { ++deliveries; });
  // Cancelling each waiting view drops the pending count to zero at once, before the stalled reply
  // is released.
  ImageLoading::cancelImageRequest(*a);
  ImageLoading::cancelImageRequest(*b);
  EXPECT_EQ(ImageLoading::pendingRequestCount(), 0u);
  server_.release();
  drain();
  EXPECT_EQ(deliveries, 0);
}

TEST_F(ImageLoadingTest, AViewGoneBeforeTheAnswerIsLeftAlone) {
  bool called = false;
  {
    // The view is owned only here and is destroyed at the end of the scope, before the main loop
    // runs; neither block may run for it.
    auto view = std::make_shared<ui::ImageView>();
    ImageLoading::setImageWithURLRequest(
        view, server_.url("/bg.png"), nullptr, [&](const ImagePtr&) { called = true; },
        [&](const net::Error&) { called = true; });
  }
  drain();
  EXPECT_FALSE(called);
  EXPECT_EQ(ImageLoading::pendingRequestCount(), 0u);
  // The download itself was still worth keeping.
  EXPECT_EQ(ImageLoading::imageViewCache().count(), 1u);
}

TEST_F(ImageLoadingTest, ConcurrentLoadsOfOneUrlAllArriveAndKeepOneEntry) {
  std::vector<std::shared_ptr<ui::ImageView>> views;
  // Eight views load one URL. At least one request is required, so it does not matter whether the
  // downloads were shared; the cache must still end with a single entry.
  for (int i = 0; i < 8; ++i) {
    views.push_back(std::make_shared<ui::ImageView>());
    ImageLoading::setImageWithURL(views.back(), server_.url("/bg.png"));
  }
  ASSERT_TRUE(runUntil([&] {
    for (auto& v : views)
      if (!v->image()) return false;
    return true;
  }));
  EXPECT_EQ(ImageLoading::imageViewCache().count(), 1u);
  EXPECT_GE(server_.requestCount(), 1u);
  for (auto& v : views) EXPECT_EQ(v->image()->pixelWidth(), 32);
}

TEST_F(ImageLoadingTest, CacheIsSafeUnderConcurrentUse) {
  auto& cache = ImageLoading::buttonCache();
  auto image = Image::solid(ui::Color::whiteColor(), {1, 1});
  std::atomic<int> hits{0};
  std::vector<std::thread> threads;
  // Six threads each run 500 rounds of set, get, clear and remove. The key is (t * 7 + i) % 40, so
  // at most 40 distinct keys exist; for example t = 2, i = 5 gives key 19.
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i) {
        const std::string key = "http://h/" + std::to_string((t * 7 + i) % 40);
        cache.setImage(key, image);
        // Another thread may clear or remove the key between the set and this lookup, so a miss is
        // allowed; the check only needs some hits in total.
        if (auto found = cache.imageForURL(key)) {
          if (found == image) ++hits;
        }
        if (i % 97 == 0) cache.clear();
        if (i % 13 == 0) cache.removeImage(key);
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_GT(hits.load(), 0);
  // At most 40 entries can remain, because there are only 40 keys.
  EXPECT_LE(cache.count(), 40u);
  // Storing nullptr leaves no entry to find.
  cache.setImage("http://h/x", nullptr);
  EXPECT_EQ(cache.imageForURL("http://h/x"), nullptr);
}

}  // namespace

namespace {

// Uses a standalone cache whose cost is the decoded byte size, width × height × 4, and whose limit
// evicts the least recently used entry first.
TEST(ImageCacheTest, DecodedSizeBoundsTheCacheAndTheLeastRecentlyUsedGoFirst) {
  ImageLoading::Cache cache;
  auto image = [](double side) { return Image::solid(ui::Color::blackColor(), {side, side}); };
  const auto a = image(10), b = image(10), c = image(10);
  const std::size_t one = ImageLoading::Cache::costOf(*a);
  ASSERT_GT(one, 0u);
  EXPECT_EQ(one, std::size_t(a->pixelWidth()) * std::size_t(a->pixelHeight()) * 4);
  // Room for exactly two of the equal-cost images.
  cache.setCostLimit(2 * one);
  cache.setImage("a", a);
  cache.setImage("b", b);
  EXPECT_EQ(cache.totalCost(), 2 * one);
  EXPECT_EQ(cache.imageForURL("a"), a);  // "a" is now the most recently used
  // Because "a" was just read, "b" is the least recently used entry, and adding "c" evicts it.
  cache.setImage("c", c);
  EXPECT_EQ(cache.imageForURL("b"), nullptr);
  EXPECT_EQ(cache.imageForURL("a"), a);
  EXPECT_EQ(cache.imageForURL("c"), c);
  EXPECT_EQ(cache.totalCost(), 2 * one);

  // Replacing an entry counts its new cost only; an image above the whole limit is not kept.
  cache.setImage("a", c);
  EXPECT_EQ(cache.totalCost(), 2 * one);
  // A 40-point image costs 16 times a 10-point one (1600 / 100 pixels), which is far over the
  // two-unit limit, so it is refused and nothing is evicted to make room for it.
  cache.setImage("big", image(40));
  EXPECT_EQ(cache.imageForURL("big"), nullptr);
  EXPECT_EQ(cache.count(), 2u);

  // A lower limit evicts at once; removing gives the cost back.
  cache.setCostLimit(one);
  EXPECT_EQ(cache.count(), 1u);
  cache.removeImage("a");
  cache.removeImage("c");
  EXPECT_EQ(cache.totalCost(), 0u);
  // The shared caches keep the default limit, since only this local instance was changed.
  EXPECT_EQ(ImageLoading::imageViewCache().costLimit(), ImageLoading::Cache::kDefaultCostLimit);
  EXPECT_EQ(ImageLoading::buttonCache().costLimit(), ImageLoading::Cache::kDefaultCostLimit);
}

}  // namespace
