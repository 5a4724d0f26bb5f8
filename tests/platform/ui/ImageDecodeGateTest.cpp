// Decoding is bounded in memory: a decode reserves what it may hold, and the reservations of
// all threads together stay within the gate's capacity.
#include <malloc.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Image.h"
#include "platform/ui/ImageDecodeGate.h"
#include "support/ImageFixtures.h"
#include "support/PeakMemory.h"
#include "support/TestEnvironment.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

using ui::Image;
using ui::ImageDecodeGate;
using testsupport::PeakMemory;
namespace fixtures = testsupport::image_fixtures;

class ImageDecodeGateTest : public testsupport::PortalTest {
 protected:
  void TearDown() override {
    ImageDecodeGate::shared().setCapacity(ImageDecodeGate::kDefaultCapacity);
    PortalTest::TearDown();
  }
};

// A small PNG whose compressed data inflates to 300 MB past its rows: the rows are read and
// the rest is never inflated, so the decode takes little memory.
TEST_F(ImageDecodeGateTest, CompressedDataThatInflatesWithoutEndIsCutOff) {
  const std::string bytes = fixtures::png(32, 32, 0x3366CCFF, std::uint64_t(300) << 20);
  EXPECT_LT(bytes.size(), 2u << 20);
  PeakMemory peak;
  auto image = Image::fromData(bytes, 1);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelAt(31, 31).hexString(), "#3366CCFF");
  EXPECT_LT(peak.growth(), std::size_t(32) << 20);
  EXPECT_EQ(ImageDecodeGate::shared().reserved(), 0u);
}

// Decodes from many threads at once wait for room: what they hold together stays within
// the capacity, and every one of them still decodes.
TEST_F(ImageDecodeGateTest, DecodesAtOnceStayWithinTheCapacity) {
  auto& gate = ImageDecodeGate::shared();
  const std::string bytes = fixtures::png(2048, 2048, 0x102030FF);
  gate.setCapacity(std::size_t(48) << 20);  // two decodes of 16 MB of pixels at once
  gate.resetHighWater();
  // Pixel buffers go back to the system when freed, as they do below glibc's default
  // threshold: otherwise each thread's arena keeps its last 16 MB, and the peak would count
  // what the allocator caches rather than what the decodes hold.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  PeakMemory peak;
  std::vector<std::thread> threads;
  std::vector<int> decoded(12, 0);
  for (std::size_t i = 0; i < decoded.size(); ++i)
    threads.emplace_back([&, i] { decoded[i] = Image::fromData(bytes, 1, {2048, 2048}) != nullptr; });
  for (auto& t : threads) t.join();
  for (std::size_t i = 0; i < decoded.size(); ++i) EXPECT_EQ(decoded[i], 1) << i;
  EXPECT_LE(gate.highWater(), gate.capacity());
  EXPECT_GT(gate.highWater(), std::size_t(16) << 20) << "a decode reserves the pixels it hands back";
  // The decoded images themselves (16 MB each) outlive the decode; what the decoders held
  // at once does not add up across the threads. (AddressSanitizer keeps freed blocks in its
  // quarantine, resident, so there the peak would count every decode of the test.)
  if (!kAddressSanitizer) {
    EXPECT_LT(peak.growth(), std::size_t(100) << 20);
  }
  EXPECT_EQ(gate.reserved(), 0u);
}

TEST_F(ImageDecodeGateTest, AReservationOverTheCapacityIsRefusedAndTheRestWait) {
  ImageDecodeGate gate(100);
  EXPECT_FALSE(gate.reserve(101));
  auto first = gate.reserve(60);
  ASSERT_TRUE(first);
  EXPECT_EQ(gate.reserved(), 60u);
  std::atomic<bool> entered{false};
  std::thread second([&] {
    auto ticket = gate.reserve(50);
    entered = bool(ticket);
  });
  // The second waits while the first holds its room; giving it back lets it in.
  EXPECT_FALSE(entered.load());
  first = {};
  second.join();
  EXPECT_TRUE(entered.load());
  EXPECT_EQ(gate.reserved(), 0u);
  EXPECT_EQ(gate.highWater(), 60u);
}

}  // namespace
