#include "shell/conveniences/UrlImageCache.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/base/Directories.h"
#include "platform/base/GlobalQueue.h"
#include "platform/base/Log.h"
#include "platform/base/MainLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/store/ObjectCache.h"
#include "platform/ui/Screen.h"

namespace shell::url_image_cache {

namespace {

// A stuck image host must not hold a worker for ever.
constexpr base::Seconds kDownloadTimeout{30};

// Blocks waiting for a lookup in flight, by memory key: a second request for the same image
// joins the first one's disk read or download instead of starting its own.
struct Waiting {
  std::mutex mutex;
  std::map<std::string, std::vector<ImageBlock>> blocks;
};

Waiting& waiting() {
  static Waiting w;
  return w;
}

// The same URL decoded for two uses (or scales) gives two images.
std::string memoryKey(const std::string& urlString, double scale, ui::PixelSize limit) {
  return urlString + '\n' + std::to_string(limit.width) + 'x' + std::to_string(limit.height) + '@' +
         std::to_string(scale);
}

int pixels(double points, double scale) { return std::max(1, int(std::ceil(points * scale))); }

}  // namespace

ui::PixelSize decodeLimit(ImageUse use) {
  const ui::Screen& screen = ui::Screen::main();
  const double scale = screen.scale();
  switch (use) {
    case ImageUse::ModuleIcon:
      return {pixels(kModuleIconPoints, scale), pixels(kModuleIconPoints, scale)};
    case ImageUse::BarIcon:
      return {pixels(screen.bounds().width(), scale), pixels(kBarIconPoints, scale)};
    case ImageUse::Picture:
      break;
  }
  return ui::Image::screenPixels();
}

ui::ImageLoading::Cache& decodedImages() {
  static ui::ImageLoading::Cache cache;
  // Like the object cache, it follows the home folder: a new one starts empty.
  static std::mutex mutex;
  static std::filesystem::path homeSeen;
  const std::filesystem::path home = base::Directories::home();
  std::lock_guard lock(mutex);
  if (home != homeSeen) {
    cache.clear();
    homeSeen = home;
  }
  return cache;
}

void imageWithURLString(const std::string& urlString, ImageBlock block, ImageUse use) {
  if (urlString.empty()) return;

  // Read on the calling (main) thread, as the decoding on the worker must not touch the screen.
  const double scale = ui::Image::screenScale();
  const ui::PixelSize limit = decodeLimit(use);
  const std::string key = memoryKey(urlString, scale, limit);

  // Only decoded images are handed over here: bytes are never decoded on the calling thread.
  if (auto image = decodedImages().imageForURL(key)) {
    if (block) block(image);
    return;
  }

  {
    auto& w = waiting();
    std::lock_guard lock(w.mutex);
    auto [it, first] = w.blocks.try_emplace(key);
    it->second.push_back(std::move(block));
    if (!first) return;
  }

  base::GlobalQueue::shared().async([urlString, key, scale, limit]() {
    ui::ImagePtr image = imageFromCacheOrDownload(urlString, scale, limit, kDownloadTimeout);
    base::MainLoop::main().async([key, image = std::move(image)]() {
      std::vector<ImageBlock> blocks;
      {
        auto& w = waiting();
        std::lock_guard lock(w.mutex);
        if (auto it = w.blocks.find(key); it != w.blocks.end()) {
          blocks = std::move(it->second);
          w.blocks.erase(it);
        }
      }
      for (auto& block : blocks)
        if (block) block(image);
    });
  });
}

ui::ImagePtr imageFromCacheOrDownload(const std::string& urlString, double scale, ui::PixelSize limit,
                                      base::Seconds timeout) {
  if (urlString.empty()) return nullptr;
  const std::string key = memoryKey(urlString, scale, limit);
  if (auto image = decodedImages().imageForURL(key)) return image;
  auto& cache = store::ObjectCache::shared();
  if (auto cached = cache.objectForKey(urlString)) {
    if (auto image = ui::Image::fromData(*cached, scale, limit)) {
      decodedImages().setImage(key, image);
      return image;
    }
  }
  // Not cached, or cached bytes that no longer make an image: fetched again.
  auto bytes = net::HttpClient::contentsOfURL(urlString, timeout);
  if (!bytes) {
    base::log::warn("image download failed: {}", urlString);
    return nullptr;
  }
  auto image = ui::Image::fromData(*bytes, scale, limit);
  // Only bytes that make an image are kept: a broken answer must not stand in for the image
  // on every later call.
  if (image) {
    decodedImages().setImage(key, image);
    cache.setObject(urlString, std::move(*bytes));
  } else {
    base::log::warn("image at {} could not be decoded; not cached", urlString);
  }
  return image;
}

void imageWithURLString(const std::optional<std::string>& urlString, ImageBlock block, ImageUse use) {
  if (!urlString) return;
  imageWithURLString(*urlString, std::move(block), use);
}

void imageWithURLString(const json::Value& urlString, ImageBlock block, ImageUse use) {
  imageWithURLString(urlString.text(), std::move(block), use);
}

}  // namespace shell::url_image_cache
