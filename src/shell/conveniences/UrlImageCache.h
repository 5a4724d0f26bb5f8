#pragma once
// Remote images through two caches: decoded images in memory, bounded by their total decoded
// size (least recently used out first), and the shared object cache, which keeps the file's
// bytes under the URL text. An image the memory cache holds is handed over at once, before the
// call returns, without decoding. Anything else is looked up on the global queue, off the main
// thread: read from the object cache and decoded there, or, when it is not cached or does not
// decode, downloaded and cached. It is then handed over on the main loop.
//
// Every image is decoded no larger than where it is shown: a module icon at the largest size
// a template draws it, a bar icon at the bar's height, anything else at the screen's size.
#include <functional>
#include <optional>
#include <string>

#include "platform/base/Clock.h"
#include "platform/json/Value.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoading.h"

namespace shell::url_image_cache {

// Receives the image, or nullptr when the download failed or the bytes are no image.
using ImageBlock = std::function<void(const ui::ImagePtr& image)>;

// Where an image is shown.
enum class ImageUse {
  Picture,     // backgrounds and the like: at most the screen
  ModuleIcon,  // a module's icon: tabs, overflow cells and the side menu's rows
  BarIcon,     // an item of a control bar: the bar's height, as wide as the screen
};
// The largest side of a module icon anywhere it is shown (a tab or a side-menu row), in points.
inline constexpr double kModuleIconPoints = 30;
// The height of a control bar's buttons, in points.
inline constexpr double kBarIconPoints = 44;
// The most pixels an image of that use is decoded at, on the main screen.
ui::PixelSize decodeLimit(ImageUse use);

// The decoded images, by URL and size; like the object cache, they follow the home folder.
// Safe from any thread.
ui::ImageLoading::Cache& decodedImages();

// An empty URL text never calls the block. A failed download caches nothing and hands over
// nullptr on the main loop. Requests for a URL already being looked up join that lookup.
void imageWithURLString(const std::string& urlString, ImageBlock block, ImageUse use = ImageUse::Picture);
void imageWithURLString(const std::optional<std::string>& urlString, ImageBlock block,
                        ImageUse use = ImageUse::Picture);
// A value of the portal description: anything but a non-empty text never calls the block.
void imageWithURLString(const json::Value& urlString, ImageBlock block, ImageUse use = ImageUse::Picture);

// The lookup itself, for work already off the main thread: the decoded image from memory, or
// the cached bytes decoded at `scale` within `limit`, or, when they are missing or no longer
// make an image, a download within `timeout` that is cached only when it decodes. nullptr
// when there is no image to be had.
ui::ImagePtr imageFromCacheOrDownload(const std::string& urlString, double scale, ui::PixelSize limit,
                                      base::Seconds timeout);

}  // namespace shell::url_image_cache
