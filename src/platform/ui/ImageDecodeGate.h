#pragma once
// Bounds the memory that image decoding takes at once, over all threads. A decode reserves
// its worst case (read from the header) before it starts and waits while the reservations of
// others leave no room for it.
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace ui {

class ImageDecodeGate {
 public:
  // Room for one decode of the largest image accepted (Image::kMaxDecodedBytes and the
  // decoder's working buffers) or for many small ones.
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

  void resetHighWater();

 private:
  void release(std::size_t bytes);

  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::size_t capacity_;
  std::size_t reserved_ = 0;
  std::size_t highWater_ = 0;
};

}  // namespace ui
