/*
 * Loads URL images into image views and button slots, with one least-recently-used cache for views
 * and one for buttons. Each slot (owner, slot kind, control state) has at most one pending
 * request, kept with a token in a main-loop table; requests for the same URL and cache share one
 * download, a flight, whose answer goes to every slot waiting on it. The answer is decoded on the
 * global queue and stored in the cache, then landed on the main loop, where each delivery checks
 * its token before it applies the image or calls back. Cancelling a slot takes it out of its
 * flight and cancels the download once no slot waits.
 */
#include "platform/ui/ImageLoading.h"

#include <cstdint>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/base/GlobalQueue.h"
#include "platform/base/Log.h"
#include "platform/base/MainLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace ui {

namespace {

using PendingKey = std::tuple<const void*, int, std::uint32_t>;
// One download per cache and URL: identical requests in flight wait for the same answer.
using FlightKey = std::pair<const void*, std::string>;
using Delivery = std::function<void(ImagePtr, std::optional<net::Error>)>;

// What is in flight for one view slot. Main loop only.
struct Pending {
  // A later load for the same slot gets a new token, so an earlier delivery that finds a different
  // token does nothing.
  std::uint64_t token = 0;
  // Unset for an empty URL, which starts no download; cancel uses it to know which flight to
  // leave.
  std::optional<FlightKey> flight;
};

struct Flight {
  // A fresh id per download, so a stale answer cannot land on a newer flight that reuses the same
  // cache and URL.
  std::uint64_t id = 0;
  // Empty until load stores it after send returns.
  std::shared_ptr<net::HttpOperation> operation;
  std::vector<std::pair<PendingKey, Delivery>> waiting;
};

std::map<PendingKey, Pending>& pendingTable() {
  static std::map<PendingKey, Pending> table;
  return table;
}

std::map<FlightKey, Flight>& flightTable() {
  static std::map<FlightKey, Flight> table;
  return table;
}

// The download `id` under `key` has its answer: every slot still waiting gets it.
void land(const FlightKey& key, std::uint64_t id, const ImagePtr& image, const std::optional<net::Error>& error) {
  auto& flights = flightTable();
  auto it = flights.find(key);
  // The flight has already landed, been left or been replaced by a newer download under the same
  // key: the answer is dropped.
  if (it == flights.end() || it->second.id != id) return;
  // The waiters are taken out and the entry erased before any delivery runs, so a delivery that
  // starts a load of the same URL begins a new flight instead of joining this finished one.
  auto waiting = std::move(it->second.waiting);
  flights.erase(it);
  for (auto& [slot, deliver] : waiting) deliver(image, error);
}

// A slot no longer waits: the download stops when nobody else waits for it.
void leaveFlight(const FlightKey& key, const PendingKey& slot) {
  auto& flights = flightTable();
  auto it = flights.find(key);
  if (it == flights.end()) return;
  // Only the entries of this slot are removed; other slots keep waiting on the same download.
  std::erase_if(it->second.waiting, [&](const auto& w) { return w.first == slot; });
  if (!it->second.waiting.empty()) return;
  // The entry is erased before cancelling, so any answer the cancelled operation still gives finds
  // no flight with this id and is dropped.
  auto operation = std::move(it->second.operation);
  flights.erase(it);
  if (operation) operation->cancel();
}

// Starts at 1; slot tokens and flight ids share this counter.
std::uint64_t nextToken() {
  static std::uint64_t counter = 0;
  return ++counter;
}

net::Error makeError(const std::string& domain, long code, const std::string& message,
                     const std::string& url) {
  net::Error error;
  error.domain = domain;
  error.code = code;
  error.message = message;
  error.userInfo["url"] = url;
  return error;
}

}  // namespace

// --- Cache ----------------------------------------------------------------------------------

std::size_t ImageLoading::Cache::costOf(const Image& image) {
  // The decoded RGBA bytes of all frames: a 100 x 50 image costs 20000, and a 10-frame GIF of that
  // size costs 200000. The casts come before the multiplication so large sizes do not overflow
  // int.
  std::size_t cost = 0;
  for (const auto& frame : image.frames())
    cost += static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height) * 4;
  return cost;
}

ImagePtr ImageLoading::Cache::imageForURL(const std::string& url) const {
  std::lock_guard lock(mutex_);
  auto it = images_.find(url);
  if (it == images_.end()) return nullptr;
  // A lookup counts as a use: splice moves the node to the front without invalidating it, so the
  // entry's use iterator stays right.
  recency_.splice(recency_.begin(), recency_, it->second.use);
  return it->second.image;
}

void ImageLoading::Cache::setImage(const std::string& url, ImagePtr image) {
  std::lock_guard lock(mutex_);
  // An existing entry is removed first, so total_ drops its cost before the new one is added.
  if (auto it = images_.find(url); it != images_.end()) {
    total_ -= it->second.cost;
    recency_.erase(it->second.use);
    images_.erase(it);
  }
  if (!image) return;
  const std::size_t cost = costOf(*image);
  // A limit of 0 means no limit; an image too large for the limit on its own is not stored, and
  // any old entry for the URL is already gone.
  if (limit_ != 0 && cost > limit_) return;
  recency_.push_front(url);
  images_[url] = Entry{std::move(image), cost, recency_.begin()};
  total_ += cost;
  // The new image is at the front and its cost is within the limit, so eviction removes older
  // entries before it.
  evictLocked();
}

void ImageLoading::Cache::evictLocked() {
  // The back of recency_ is the least recently used URL.
  while (limit_ != 0 && total_ > limit_ && !recency_.empty()) {
    auto it = images_.find(recency_.back());
    recency_.pop_back();
    if (it == images_.end()) continue;
    total_ -= it->second.cost;
    images_.erase(it);
  }
}

// setImage removes the entry and then returns on the null image.
void ImageLoading::Cache::removeImage(const std::string& url) { setImage(url, nullptr); }

void ImageLoading::Cache::clear() {
  std::lock_guard lock(mutex_);
  images_.clear();
  recency_.clear();
  total_ = 0;
}

std::size_t ImageLoading::Cache::count() const {
  std::lock_guard lock(mutex_);
  return images_.size();
}

std::size_t ImageLoading::Cache::totalCost() const {
  std::lock_guard lock(mutex_);
  return total_;
}

std::size_t ImageLoading::Cache::costLimit() const {
  std::lock_guard lock(mutex_);
  return limit_;
}

void ImageLoading::Cache::setCostLimit(std::size_t limit) {
  std::lock_guard lock(mutex_);
  limit_ = limit;
  evictLocked();
}

// Flights are keyed by cache address, so the same URL loaded for a view and for a button is
// downloaded twice.
ImageLoading::Cache& ImageLoading::imageViewCache() {
  static Cache cache;
  return cache;
}

ImageLoading::Cache& ImageLoading::buttonCache() {
  static Cache cache;
  return cache;
}

// --- Loading --------------------------------------------------------------------------------

void ImageLoading::setImageWithURL(const std::shared_ptr<ImageView>& view, const std::string& url,
                                   ImagePtr placeholder) {
  setImageWithURLRequest(view, url, std::move(placeholder), {}, {});
}

void ImageLoading::setImageWithURLRequest(const std::shared_ptr<ImageView>& view,
                                          const std::string& url, ImagePtr placeholder,
                                          Success success, Failure failure) {
  // A null view is ignored: no callbacks run.
  if (!view) return;
  load(imageViewCache(), view, Slot::ViewImage, ControlStateNormal, url,
       [](View& owner, const ImagePtr& image) {
         static_cast<ImageView&>(owner).setImage(image);
       },
       std::move(placeholder), std::move(success), std::move(failure));
}

void ImageLoading::setImageForState(const std::shared_ptr<Button>& button, ControlState state,
                                    const std::string& url, ImagePtr placeholder,
                                    Success success, Failure failure) {
  if (!button) return;
  load(buttonCache(), button, Slot::ButtonImage, state, url,
       [state](View& owner, const ImagePtr& image) {
         static_cast<Button&>(owner).setImage(image, state);
       },
       std::move(placeholder), std::move(success), std::move(failure));
}

void ImageLoading::setBackgroundImageForState(const std::shared_ptr<Button>& button,
                                              ControlState state, const std::string& url,
                                              ImagePtr placeholder, Success success,
                                              Failure failure) {
  if (!button) return;
  load(buttonCache(), button, Slot::ButtonBackground, state, url,
       [state](View& owner, const ImagePtr& image) {
         static_cast<Button&>(owner).setBackgroundImage(image, state);
       },
       std::move(placeholder), std::move(success), std::move(failure));
}

void ImageLoading::cancelImageRequest(const ImageView& view) {
  cancel(&view, Slot::ViewImage, ControlStateNormal);
}

void ImageLoading::cancelImageRequest(const Button& button, ControlState state) {
  cancel(&button, Slot::ButtonImage, state);
}

void ImageLoading::cancelBackgroundImageRequest(const Button& button, ControlState state) {
  cancel(&button, Slot::ButtonBackground, state);
}

std::size_t ImageLoading::pendingRequestCount() { return pendingTable().size(); }

// The same key load registers under.
void ImageLoading::cancel(const void* owner, Slot slot, ControlState state) {
  auto& table = pendingTable();
  auto it = table.find(PendingKey{owner, int(slot), state});
  if (it == table.end()) return;
  auto flight = std::move(it->second.flight);
  table.erase(it);
  if (flight) leaveFlight(*flight, PendingKey{owner, int(slot), state});
}

void ImageLoading::load(Cache& cache, const std::shared_ptr<View>& owner, Slot slot,
                        ControlState state, const std::string& url, const Apply& apply,
                        ImagePtr placeholder, Success success, Failure failure) {
  // Whatever this slot was loading before is no longer wanted.
  cancel(owner.get(), slot, state);

  // A cache hit is delivered at once with no pending entry and no placeholder; a success callback
  // receives the image instead of it being applied. An empty URL skips the cache.
  if (!url.empty()) {
    if (ImagePtr cached = cache.imageForURL(url)) {
      if (success)
        success(cached);
      else
        apply(*owner, cached);
      return;
    }
  }
  // Applied even when the placeholder is null.
  apply(*owner, placeholder);

  const PendingKey key{owner.get(), int(slot), state};
  const std::uint64_t token = nextToken();
  // Held weakly so a pending load does not keep the view alive; a delivery to a destroyed view
  // erases its entry and does nothing else.
  std::weak_ptr<View> weakOwner = owner;

  // Runs on the main loop once: the image (or nullptr and the error) for this request.
  auto deliver = [key, token, weakOwner, apply, success, failure](ImagePtr image,
                                                                  std::optional<net::Error> error) {
    auto& table = pendingTable();
    auto it = table.find(key);
    if (it == table.end() || it->second.token != token) return;  // superseded or cancelled
    table.erase(it);
    auto owner = weakOwner.lock();
    if (!owner) return;
    if (image) {
      if (success)
        success(image);
      else
        apply(*owner, image);
    } else if (failure) {
      failure(error.value_or(makeError(net::kResponseErrorDomain, net::kErrorUnknown,
                                       "image could not be loaded", "")));
    }
  };

  // Any earlier entry of this slot was erased by the cancel above.
  pendingTable()[key] = Pending{token, std::nullopt};

  if (url.empty()) {
    // The failure arrives asynchronously on the main loop, after the placeholder has been applied
    // and after this call returns.
    base::MainLoop::main().async([deliver, url] {
      deliver(nullptr, makeError(net::kTransportErrorDomain, net::kErrorBadURL,
                                 "no image URL", url));
    });
    return;
  }

  const FlightKey flightKey{&cache, url};
  pendingTable()[key].flight = flightKey;
  auto& flights = flightTable();
  // Same cache and URL already downloading: this slot waits for that answer, and no new request is
  // sent.
  if (auto it = flights.find(flightKey); it != flights.end()) {
    it->second.waiting.emplace_back(key, deliver);
    return;
  }
  const std::uint64_t flightId = nextToken();
  Flight& flight = flights[flightKey];
  flight.id = flightId;
  flight.waiting.emplace_back(key, deliver);

  net::HttpRequest request;
  request.method = "GET";
  request.url = url;
  request.setHeader("Accept", "image/*");
  // The two caches load is given here are function-local statics that live for the process.
  Cache* targetCache = &cache;
  // Read here, on the main loop: the worker decodes at the screen's scale, no larger than it.
  const double scale = Image::screenScale();
  const PixelSize limit = Image::screenPixels();
  auto operation = net::HttpClient::send(
      std::move(request),
      [flightKey, flightId, url, targetCache, scale, limit](const std::shared_ptr<net::HttpOperation>& op) {
        // A cancelled download is not logged, but it still lands; land drops it when its flight
        // has already been left.
        if (op->error()) {
          if (!op->error()->isCancelled())
            base::log::debug("image load failed: {} {}", op->error()->domain, op->error()->code);
          land(flightKey, flightId, nullptr, op->error());
          return;
        }
        const net::HttpResponse& response = *op->response();
        if (response.status < 200 || response.status >= 300) {
          auto error = makeError(net::kResponseErrorDomain, net::kErrorBadServerResponse,
                                 "image request answered " + std::to_string(response.status),
                                 url);
          // The failure carries the status and the whole response for the failure callback.
          error.userInfo["statusCode"] = response.status;
          error.response = response;
          land(flightKey, flightId, nullptr, error);
          return;
        }
        // Decoding may take a while for large pictures: keep it off the main loop.
        base::GlobalQueue::shared().async(
            [flightKey, flightId, url, targetCache, scale, limit, body = response.body] {
              ImagePtr image = Image::fromData(body, scale, limit);
              // The cache is filled on the worker before the answer lands, so the image is kept
              // even when every slot stopped waiting while it decoded.
              if (image) targetCache->setImage(url, image);
              // The flight and pending tables are only touched on the main loop.
              base::MainLoop::main().async([flightKey, flightId, image, url] {
                if (image)
                  land(flightKey, flightId, image, std::nullopt);
                else
                  land(flightKey, flightId, nullptr,
                       makeError(net::kResponseErrorDomain, net::kErrorCannotDecodeContentData,
                                 "answer is not an image", url));
              });
            });
      });
  // The operation is stored only if this same flight still waits; otherwise the flight has already
  // landed or been left.
  if (auto it = flights.find(flightKey); it != flights.end() && it->second.id == flightId)
    it->second.operation = operation;
}

}  // namespace ui
