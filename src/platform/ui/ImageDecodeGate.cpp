/*
 * Each ticket holds a reservation of bytes against a gate; reserve waits under the mutex until the
 * bytes fit, and a ticket's end (destruction or being overwritten by a move) gives them back and
 * wakes the waiters. Moving a ticket empties its source, so each reservation is released exactly
 * once.
 */
#include "platform/ui/ImageDecodeGate.h"

#include <algorithm>
#include <utility>

namespace ui {

ImageDecodeGate::Ticket::Ticket(Ticket&& other) noexcept
    : gate_(std::exchange(other.gate_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

ImageDecodeGate::Ticket& ImageDecodeGate::Ticket::operator=(Ticket&& other) noexcept {
  if (this != &other) {
    // The bytes this ticket already held are given back before it takes over the other's.
    if (gate_) gate_->release(bytes_);
    gate_ = std::exchange(other.gate_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

ImageDecodeGate::Ticket::~Ticket() {
  if (gate_) gate_->release(bytes_);
}

ImageDecodeGate& ImageDecodeGate::shared() {
  static ImageDecodeGate gate;
  return gate;
}

ImageDecodeGate::ImageDecodeGate(std::size_t capacity) : capacity_(capacity) {}

ImageDecodeGate::Ticket ImageDecodeGate::reserve(std::size_t bytes) {
  std::unique_lock lock(mutex_);
  // From here on bytes <= capacity_, so capacity_ - bytes below cannot wrap around.
  if (bytes > capacity_) return {};
  // A decode runs for a time its reservation bounds, so a wait here ends.
  released_.wait(lock, [&] { return bytes > capacity_ || reserved_ <= capacity_ - bytes; });
  // setCapacity may have lowered the capacity below bytes while this thread waited, ending the
  // wait with a refusal.
  if (bytes > capacity_) return {};
  reserved_ += bytes;
  highWater_ = std::max(highWater_, reserved_);
  return Ticket(this, bytes);
}

void ImageDecodeGate::release(std::size_t bytes) {
  {
    std::lock_guard lock(mutex_);
    reserved_ -= bytes;
  }
  // All waiters are woken, since each waits for a different amount and any of them may now fit.
  released_.notify_all();
}

std::size_t ImageDecodeGate::capacity() const {
  std::lock_guard lock(mutex_);
  return capacity_;
}

void ImageDecodeGate::setCapacity(std::size_t bytes) {
  {
    std::lock_guard lock(mutex_);
    capacity_ = bytes;
  }
  released_.notify_all();
}

std::size_t ImageDecodeGate::reserved() const {
  std::lock_guard lock(mutex_);
  return reserved_;
}

std::size_t ImageDecodeGate::highWater() const {
  std::lock_guard lock(mutex_);
  return highWater_;
}

void ImageDecodeGate::resetHighWater() {
  std::lock_guard lock(mutex_);
  // Reset to what is still reserved, not to zero, because those tickets are still held.
  highWater_ = reserved_;
}

}  // namespace ui
