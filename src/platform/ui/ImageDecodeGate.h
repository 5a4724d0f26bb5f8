#pragma once
// Bounds the memory that image decoding takes at once, over all threads. A decode reserves
// its worst case before it starts and waits while the reservations of others leave no room
// for it; the decoder's allocations are counted, and refused beyond the reservation.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace ui {

class ImageDecodeGate {
 public:
  // Room for one decode of the largest image accepted (Image::kMaxDecodedBytes and the
  // decoder's working buffers) or for several small ones.
  static constexpr std::size_t kDefaultCapacity = std::size_t(288) << 20;

  // A reservation, given back when the ticket ends. An empty ticket is a refusal.
  class Ticket {
   public:
    Ticket() = default;
    Ticket(Ticket&& other) noexcept;
    Ticket& operator=(Ticket&& other) noexcept;
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
    ~Ticket();
    explicit operator bool() const { return gate_ != nullptr; }
    std::size_t bytes() const { return bytes_; }

   private:
    friend class ImageDecodeGate;
    Ticket(ImageDecodeGate* gate, std::size_t bytes) : gate_(gate), bytes_(bytes) {}
    ImageDecodeGate* gate_ = nullptr;
    std::size_t bytes_ = 0;
  };

  static ImageDecodeGate& shared();
  explicit ImageDecodeGate(std::size_t capacity = kDefaultCapacity);
  ImageDecodeGate(const ImageDecodeGate&) = delete;
  ImageDecodeGate& operator=(const ImageDecodeGate&) = delete;

  // Waits until `bytes` fit beside the other reservations. Empty when `bytes` exceed the
  // capacity, which no waiting would change.
  Ticket reserve(std::size_t bytes);

  std::size_t capacity() const;
  // A smaller capacity holds for reservations made after the change.
  void setCapacity(std::size_t bytes);
  std::size_t reserved() const;
  // The most bytes reserved at once since the last reset.
  std::size_t highWater() const;

  // The decoder's allocator reports what it takes and gives back.
  void decoderAllocated(std::size_t bytes);
  void decoderFreed(std::size_t bytes);
  // Bytes the decoder holds now, and the most it held at once since the last reset.
  std::size_t decoderBytes() const;
  std::size_t decoderHighWater() const;

  void resetHighWater();

 private:
  void release(std::size_t bytes);

  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::size_t capacity_;
  std::size_t reserved_ = 0;
  std::size_t highWater_ = 0;
  std::atomic<std::size_t> decoderBytes_{0};
  std::atomic<std::size_t> decoderHighWater_{0};
};

}  // namespace ui
