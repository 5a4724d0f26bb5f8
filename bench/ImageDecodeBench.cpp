// Decoding outside images whose cost is out of proportion to their pixels: a small JPEG
// (40 × 60) behind 7.5 MB of Huffman table segments, beside the same JPEG behind 7.5 MB of
// comment segments (bytes the decoder steps over), so that the table segments' own cost shows;
// beside them what a launch does anyway with an icon of that size: keep its bytes in the object
// cache (memory and a file).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/store/ObjectCache.h"
#include "platform/ui/Image.h"

namespace {

std::string launchImage() {
  std::ifstream in(std::string(PORTAL_RESOURCES_DIR) + "/images/LaunchImage.jpg", std::ios::binary);
  std::stringstream read;
  read << in.rdbuf();
  return read.str();
}

constexpr std::size_t kPadding = std::size_t(15) << 19;  // 7.5 MB

// Segments of `marker` of about 64 KB each, `body` repeated inside each, until `kPadding`.
std::string segments(unsigned char marker, const std::string& body) {
  std::string out;
  const std::size_t perSegment = 65000 / body.size();
  std::string segment = {char(0xFF), char(marker)};
  const std::size_t length = 2 + perSegment * body.size();
  segment += char(length >> 8);
  segment += char(length & 0xFF);
  for (std::size_t i = 0; i < perSegment; ++i) segment += body;
  while (out.size() < kPadding) out += segment;
  return out;
}

// A JPEG with `padding` between its start marker and the rest.
std::string padded(const std::string& padding) {
  const std::string jpeg = launchImage();
  return jpeg.substr(0, 2) + padding + jpeg.substr(2);
}

// An AC table of 200 codes of 8 bits: class 1, slot 1, sixteen counts, the symbols.
std::string acTable() {
  std::string table = {char(0x11)};
  for (int bits = 1; bits <= 16; ++bits) table += char(bits == 8 ? 200 : 0);
  for (int i = 0; i < 200; ++i) table += char(i);
  return table;
}

void decode(benchmark::State& state, const std::string& bytes, ui::PixelSize limit) {
  for (auto _ : state) {
    auto image = ui::Image::fromData(bytes, 2, limit);
    benchmark::DoNotOptimize(image);
    if (!image) state.SkipWithError("not decoded");
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}

void BM_JpegBehindTableSegments(benchmark::State& state) {
  static const std::string bytes = padded(segments(0xC4, acTable()));
  decode(state, bytes, {640, 1136});
}
BENCHMARK(BM_JpegBehindTableSegments)->Unit(benchmark::kMillisecond);

void BM_JpegBehindComments(benchmark::State& state) {
  static const std::string bytes = padded(segments(0xFE, std::string(200, 'c')));
  decode(state, bytes, {640, 1136});
}
BENCHMARK(BM_JpegBehindComments)->Unit(benchmark::kMillisecond);

void BM_JpegAlone(benchmark::State& state) {
  static const std::string bytes = launchImage();
  decode(state, bytes, {640, 1136});
}
BENCHMARK(BM_JpegAlone)->Unit(benchmark::kMicrosecond);

void BM_IconBytesKeptInTheObjectCache(benchmark::State& state) {
  static const std::string bytes = padded(segments(0xC4, acTable()));
  const auto folder = std::filesystem::temp_directory_path() / "bench_image_decode_cache";
  store::ObjectCache cache("bench", folder);
  for (auto _ : state) cache.setObject("http://127.0.0.1/icon.jpg", bytes);
  cache.removeAllObjects();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_IconBytesKeptInTheObjectCache)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
