#include "platform/ui/JpegDecoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jpeglib.h>

#include "platform/ui/BoxScaler.h"

namespace ui {

namespace {

// The library's errors and warnings jump back to the decode that set `jump`.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

[[noreturn]] void onError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Level -1 is a warning, which for this library means corrupt data: the decode ends.
void onMessage(j_common_ptr info, int level) {
  if (level < 0) onError(info);
}

void onOutput(j_common_ptr) {}

// Called between rows of blocks, in every scan: the scan count bounds a progressive file's work.
void onProgress(j_common_ptr info) {
  if (!info->is_decompressor) return;
  if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > JpegDecoder::kMaxScans) onError(info);
}

// One pass over the bytes: the library's state, destroyed with it.
struct Reader {
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  jpeg_progress_mgr progress{};
  bool created = false;

  Reader() = default;
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  ~Reader() {
    if (created) jpeg_destroy_decompress(&info);
  }

  // Call inside the jump-protected region (set up `errors.jump` first).
  void start(std::string_view bytes, std::size_t memoryLimit) {
    jpeg_create_decompress(&info);
    created = true;
    info.mem->max_memory_to_use = long(std::min<std::size_t>(memoryLimit, std::size_t(LONG_MAX)));
    progress.progress_monitor = onProgress;
    info.progress = &progress;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
  }
};

void setUpErrors(Reader& reader) {
  reader.info.err = jpeg_std_error(&reader.errors.pub);
  reader.errors.pub.error_exit = onError;
  reader.errors.pub.emit_message = onMessage;
  reader.errors.pub.output_message = onOutput;
}

// Row buffers, colour conversion and the library's tables.
constexpr std::size_t kBaseBytes = std::size_t(2) << 20;

}  // namespace

bool JpegDecoder::matches(std::string_view bytes) {
  return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
         static_cast<unsigned char>(bytes[1]) == 0xD8;
}

std::optional<ImageHeader> JpegDecoder::readHeader(std::string_view bytes) {
  if (!matches(bytes)) return std::nullopt;
  const auto reader = std::make_unique<Reader>();
  setUpErrors(*reader);
  if (setjmp(reader->errors.jump)) return std::nullopt;
  reader->start(bytes, kBaseBytes);
  const auto& info = reader->info;
  if (info.image_width == 0 || info.image_height == 0 || info.num_components <= 0) return std::nullopt;
  ImageHeader header;
  header.size = {int(info.image_width), int(info.image_height)};
  // A progressive (or multi-scan) file keeps every block's coefficients until its last scan:
  // 128 bytes a block of each component, at full size whatever the scaling.
  std::size_t coefficients = 0;
  for (int c = 0; c < info.num_components; ++c) {
    const auto& component = info.comp_info[c];
    coefficients += (std::size_t(component.width_in_blocks) + std::size_t(info.max_h_samp_factor)) *
                    (std::size_t(component.height_in_blocks) + std::size_t(info.max_v_samp_factor)) *
                    DCTSIZE2 * sizeof(JCOEF);
  }
  // So does a baseline file whose first scan leaves components for later ones.
  const bool keepsEveryBlock = info.progressive_mode || info.comps_in_scan < info.num_components;
  header.workingBytes = kBaseBytes + std::size_t(info.image_width) * 4 * 2 * 16 +
                        (keepsEveryBlock ? coefficients : 0);
  return header;
}

std::vector<Image::Frame> JpegDecoder::decode(std::string_view bytes, const ImageHeader& header,
                                              PixelSize target) {
  // What lives across the jump point is on the heap, held by a pointer set before it.
  struct Work {
    Work(PixelSize target) : scaler({1, 1}, {1, 1}), wanted(target) {}
    Reader reader;
    std::vector<std::uint8_t> row;
    BoxScaler scaler;
    PixelSize wanted;
  };
  const auto work = std::make_unique<Work>(target);
  setUpErrors(work->reader);
  if (setjmp(work->reader.errors.jump)) return {};
  work->reader.start(bytes, header.workingBytes);
  auto& info = work->reader.info;
  if (int(info.image_width) != header.size.width || int(info.image_height) != header.size.height) return {};

  // The library's own scaling: the smallest of 1/8, 1/4 and 1/2 that still covers the target.
  info.scale_num = 1;
  info.scale_denom = 1;
  for (unsigned denominator : {8u, 4u, 2u}) {
    if ((info.image_width + denominator - 1) / denominator >= unsigned(target.width) &&
        (info.image_height + denominator - 1) / denominator >= unsigned(target.height)) {
      info.scale_denom = denominator;
      break;
    }
  }
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  if (info.output_components != 4) return {};
  const PixelSize decoded{int(info.output_width), int(info.output_height)};
  work->scaler = BoxScaler(decoded, target);
  work->row.resize(std::size_t(decoded.width) * 4);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {work->row.data()};
    if (jpeg_read_scanlines(&info, rows, 1) != 1) return {};
    if (cmyk) {
      // Adobe's files store CMYK inverted: each channel times the black one gives the colour.
      for (std::size_t i = 0; i < work->row.size(); i += 4) {
        auto* p = work->row.data() + i;
        const unsigned k = p[3];
        p[0] = std::uint8_t(p[0] * k / 255);
        p[1] = std::uint8_t(p[1] * k / 255);
        p[2] = std::uint8_t(p[2] * k / 255);
        p[3] = 255;
      }
    }
    work->scaler.addRow(work->row.data());
  }
  Image::Frame frame;
  frame.width = work->scaler.target().width;
  frame.height = work->scaler.target().height;
  frame.rgba = std::make_shared<const std::vector<std::uint8_t>>(work->scaler.take());
  return {std::move(frame)};
}

}  // namespace ui
