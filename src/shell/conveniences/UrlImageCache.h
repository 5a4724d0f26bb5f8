#pragma once
// Remote images through the shared object cache: an image in the cache's memory tier is
// handed over at once, before the call returns. Anything else is looked up on the global
// queue, off the main thread: read from the disk tier and decoded there, or, when it is not
// on disk or does not decode, downloaded and cached as the file's bytes under the URL text.
// It is then handed over on the main loop.
#include <functional>
#include <optional>
#include <string>

#include "platform/base/Clock.h"
#include "platform/json/Value.h"
#include "platform/ui/Image.h"

namespace shell::url_image_cache {

// Receives the image, or nullptr when the download failed or the bytes are no image.
using ImageBlock = std::function<void(const ui::ImagePtr& image)>;

// An empty URL text never calls the block. A failed download caches nothing and hands over
// nullptr on the main loop. Requests for a URL already being looked up join that lookup.
void imageWithURLString(const std::string& urlString, ImageBlock block);
void imageWithURLString(const std::optional<std::string>& urlString, ImageBlock block);
// A value of the portal description: anything but a non-empty text never calls the block.
void imageWithURLString(const json::Value& urlString, ImageBlock block);

// The lookup itself, for work already off the main thread: the cached bytes decoded at
// `scale`, or, when they are missing or no longer make an image, a download within `timeout`
// that is cached only when it decodes. nullptr when there is no image to be had.
ui::ImagePtr imageFromCacheOrDownload(const std::string& urlString, double scale, base::Seconds timeout);

}  // namespace shell::url_image_cache
