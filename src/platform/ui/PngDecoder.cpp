#include "platform/ui/PngDecoder.h"

#include <csetjmp>
#include <cstring>
#include <memory>

#include <png.h>

#include "platform/ui/BoxScaler.h"

namespace ui {

namespace {

// Largest side libpng accepts; the decode budget refuses most images below it already.
constexpr png_uint_32 kMaxSide = 16384;
// Largest ancillary chunk libpng takes into memory (text, colour profiles), and how many of
// them it keeps.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t(2) << 20;
constexpr png_uint_32 kMaxChunks = 128;

struct Source {
  std::string_view bytes;
  std::size_t at = 0;
};

void readBytes(png_structp png, png_bytep out, png_size_t count) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  if (count > source->bytes.size() - source->at) png_error(png, "the data ends early");
  std::memcpy(out, source->bytes.data() + source->at, count);
  source->at += count;
}

[[noreturn]] void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onWarning(png_structp, png_const_charp) {}

// The read structures of one pass over the bytes, destroyed with it.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : source_{bytes, 0} {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (png_) info_ = png_create_info_struct(png_);
  }
  ~Reader() {
    if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  bool ok() const { return png_ && info_; }
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

  // Limits and the byte source; call inside the jump-protected region.
  void setUp() {
    png_set_read_fn(png_, &source_, readBytes);
    png_set_user_limits(png_, kMaxSide, kMaxSide);
    png_set_chunk_malloc_max(png_, kMaxChunkBytes);
    png_set_chunk_cache_max(png_, kMaxChunks);
    // Text, profiles and the like are never shown: they are stepped over, not inflated and
    // kept (each could inflate to the chunk limit from a few kilobytes).
    static const png_byte kIgnored[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf\0pCAL\0sCAL\0";
    png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, kIgnored, int(sizeof kIgnored / 5));
  }

 private:
  Source source_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

}  // namespace

bool PngDecoder::matches(std::string_view bytes) {
  return bytes.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) == 0;
}

std::optional<ImageHeader> PngDecoder::readHeader(std::string_view bytes) {
  if (!matches(bytes)) return std::nullopt;
  Reader reader(bytes);
  if (!reader.ok()) return std::nullopt;
  png_structp png = reader.png();
  png_infop info = reader.info();
  if (setjmp(png_jmpbuf(png))) return std::nullopt;
  reader.setUp();
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (width == 0 || height == 0) return std::nullopt;
  ImageHeader header;
  header.size = {int(width), int(height)};
  // Two rows of up to 8 bytes a pixel and a row of output, the inflater, and the largest
  // chunk; an interlaced image is gathered whole (4 bytes a pixel) before it is scaled.
  header.workingBytes = std::size_t(width) * 8 * 4 + kMaxChunkBytes + (std::size_t(1) << 20);
  if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
    header.workingBytes += std::size_t(width) * height * 4;
  return header;
}

std::vector<Image::Frame> PngDecoder::decode(std::string_view bytes, const ImageHeader& header,
                                             PixelSize target) {
  // What lives across the jump point is on the heap, held by a pointer set before it: a jump
  // back skips no destructor and finds every buffer as the decode left it.
  struct Work {
    Work(std::string_view bytes, PixelSize size, PixelSize target) : reader(bytes), scaler(size, target) {}
    Reader reader;
    std::vector<std::uint8_t> rows;
    BoxScaler scaler;
  };
  const auto work = std::make_unique<Work>(bytes, header.size, target);
  if (!work->reader.ok()) return {};
  png_structp png = work->reader.png();
  png_infop info = work->reader.info();
  if (setjmp(png_jmpbuf(png))) return {};
  work->reader.setUp();
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (int(width) != header.size.width || int(height) != header.size.height) return {};
  const int colourType = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);

  // Every kind of PNG becomes 8-bit straight RGBA.
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_scale_16(png);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const std::size_t rowBytes = std::size_t(width) * 4;
  if (png_get_rowbytes(png, info) != rowBytes) return {};

  auto& rows = work->rows;
  auto& scaler = work->scaler;
  if (passes == 1) {
    rows.resize(rowBytes);
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, rows.data(), nullptr);
      scaler.addRow(rows.data());
    }
  } else {
    // Each pass fills in pixels of rows an earlier pass began: the whole image is kept.
    rows.resize(rowBytes * height);
    for (int pass = 0; pass < passes; ++pass)
      for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, rows.data() + rowBytes * y, nullptr);
    for (png_uint_32 y = 0; y < height; ++y) scaler.addRow(rows.data() + rowBytes * y);
  }
  Image::Frame frame;
  frame.width = scaler.target().width;
  frame.height = scaler.target().height;
  frame.rgba = std::make_shared<const std::vector<std::uint8_t>>(scaler.take());
  return {std::move(frame)};
}

}  // namespace ui
