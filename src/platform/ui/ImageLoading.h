#pragma once
// Remote images for image views and buttons: a GET of the URL, decoded off the main loop,
// kept in one of two shared memory caches keyed by the URL, and set (or handed to a success
// block) on the main loop. A newer request for the same view (or button state) supersedes
// an older one.
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/net/Error.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"

namespace ui {

class Button;
class ImageView;

class ImageLoading {
 public:
  // Decoded images by URL string, bounded by their decoded size: while the total cost (4 bytes
  // a pixel, every frame) is above the limit the least recently used images leave; an image
  // costlier than the whole limit is not kept. 0 means no limit. Safe from any thread.
  class Cache {
   public:
    static constexpr std::size_t kDefaultCostLimit = 40 * 1024 * 1024;

    ImagePtr imageForURL(const std::string& url) const;
    void setImage(const std::string& url, ImagePtr image);  // nullptr removes the entry
    void removeImage(const std::string& url);
    void clear();
    std::size_t count() const;
    std::size_t totalCost() const;
    std::size_t costLimit() const;
    void setCostLimit(std::size_t limit);
    static std::size_t costOf(const Image& image);

   private:
    struct Entry {
      ImagePtr image;
      std::size_t cost = 0;
      std::list<std::string>::iterator use;  // place in the recency list
    };
    void evictLocked();

    mutable std::mutex mutex_;
    std::unordered_map<std::string, Entry> images_;
    mutable std::list<std::string> recency_;  // most recently used first
    std::size_t total_ = 0;
    std::size_t limit_ = kDefaultCostLimit;
  };

  // Called on the main loop. With a success block the caller sets the image itself (so that
  // it can make it resizable first); without one the image is set on the view.
  using Success = std::function<void(const ImagePtr& image)>;
  using Failure = std::function<void(const net::Error& error)>;

  static Cache& imageViewCache();
  static Cache& buttonCache();

  // Image views. The placeholder is shown at once (nullptr clears the image) and stays when
  // the load fails. A cached image is delivered before the call returns.
  static void setImageWithURL(const std::shared_ptr<ImageView>& view, const std::string& url,
                              ImagePtr placeholder = nullptr);
  static void setImageWithURLRequest(const std::shared_ptr<ImageView>& view,
                                     const std::string& url, ImagePtr placeholder,
                                     Success success, Failure failure);
  static void cancelImageRequest(const ImageView& view);

  // Buttons: the image or the background image of one state.
  static void setImageForState(const std::shared_ptr<Button>& button, ControlState state,
                               const std::string& url, ImagePtr placeholder = nullptr,
                               Success success = {}, Failure failure = {});
  static void setBackgroundImageForState(const std::shared_ptr<Button>& button,
                                         ControlState state, const std::string& url,
                                         ImagePtr placeholder = nullptr, Success success = {},
                                         Failure failure = {});
  static void cancelImageRequest(const Button& button, ControlState state);
  static void cancelBackgroundImageRequest(const Button& button, ControlState state);

  // Requests started and not yet delivered or superseded (all views and buttons).
  static std::size_t pendingRequestCount();

 private:
  enum class Slot { ViewImage, ButtonImage, ButtonBackground };
  using Apply = std::function<void(View& owner, const ImagePtr& image)>;
  static void load(Cache& cache, const std::shared_ptr<View>& owner, Slot slot,
                   ControlState state, const std::string& url, const Apply& apply,
                   ImagePtr placeholder, Success success, Failure failure);
  static void cancel(const void* owner, Slot slot, ControlState state);
};

}  // namespace ui
