#include "shell/conveniences/UrlImageCache.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/base/GlobalQueue.h"
#include "platform/base/Log.h"
#include "platform/base/MainLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/store/ObjectCache.h"

namespace shell::url_image_cache {

namespace {

// A stuck image host must not hold a worker for ever.
constexpr base::Seconds kDownloadTimeout{30};

// Blocks waiting for a lookup in flight, by URL: a second request for the same image joins
// the first one's disk read or download instead of starting its own.
struct Waiting {
  std::mutex mutex;
  std::map<std::string, std::vector<ImageBlock>> blocks;
};

Waiting& waiting() {
  static Waiting w;
  return w;
}

}  // namespace

void imageWithURLString(const std::string& urlString, ImageBlock block) {
  if (urlString.empty()) return;

  // Read on the calling (main) thread, as the decoding on the worker must not touch the screen.
  const double scale = ui::Image::screenScale();
  auto& cache = store::ObjectCache::shared();

  // Only the memory tier is read here; a disk hit is read on the global queue below.
  if (auto bytes = cache.memoryObjectForKey(urlString)) {
    if (auto image = ui::Image::fromData(*bytes, scale)) {
      if (block) block(image);
      return;
    }
  }

  {
    auto& w = waiting();
    std::lock_guard lock(w.mutex);
    auto [it, first] = w.blocks.try_emplace(urlString);
    it->second.push_back(std::move(block));
    if (!first) return;
  }

  base::GlobalQueue::shared().async([urlString, scale]() {
    ui::ImagePtr image = imageFromCacheOrDownload(urlString, scale, kDownloadTimeout);
    base::MainLoop::main().async([urlString, image = std::move(image)]() {
      std::vector<ImageBlock> blocks;
      {
        auto& w = waiting();
        std::lock_guard lock(w.mutex);
        if (auto it = w.blocks.find(urlString); it != w.blocks.end()) {
          blocks = std::move(it->second);
          w.blocks.erase(it);
        }
      }
      for (auto& block : blocks)
        if (block) block(image);
    });
  });
}

ui::ImagePtr imageFromCacheOrDownload(const std::string& urlString, double scale, base::Seconds timeout) {
  if (urlString.empty()) return nullptr;
  auto& cache = store::ObjectCache::shared();
  if (auto cached = cache.objectForKey(urlString))
    if (auto image = ui::Image::fromData(*cached, scale)) return image;
  // Not cached, or cached bytes that no longer make an image: fetched again.
  auto bytes = net::HttpClient::contentsOfURL(urlString, timeout);
  if (!bytes) {
    base::log::warn("image download failed: {}", urlString);
    return nullptr;
  }
  auto image = ui::Image::fromData(*bytes, scale);
  // Only bytes that make an image are kept: a broken answer must not stand in for the image
  // on every later call.
  if (image)
    cache.setObject(urlString, std::move(*bytes));
  else
    base::log::warn("image at {} could not be decoded; not cached", urlString);
  return image;
}

void imageWithURLString(const std::optional<std::string>& urlString, ImageBlock block) {
  if (!urlString) return;
  imageWithURLString(*urlString, std::move(block));
}

void imageWithURLString(const json::Value& urlString, ImageBlock block) {
  imageWithURLString(urlString.text(), std::move(block));
}

}  // namespace shell::url_image_cache
