#include "platform/ui/GifDecoder.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <gif_lib.h>

#include "platform/ui/BoxScaler.h"
#include "platform/ui/GifScan.h"

namespace ui {

namespace {

struct Source {
  std::string_view bytes;
  std::size_t at = 0;
};

int readBytes(GifFileType* gif, GifByteType* out, int count) {
  auto* source = static_cast<Source*>(gif->UserData);
  const std::size_t n = std::min(std::size_t(std::max(count, 0)), source->bytes.size() - source->at);
  std::memcpy(out, source->bytes.data() + source->at, n);
  source->at += n;
  return int(n);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

// What a graphic control block says of the image that follows it (and of no other).
struct Control {
  int disposal = 0;
  int transparent = -1;
  int delayCentis = 0;
};

enum Disposal { kKeep = 1, kBackground = 2, kPrevious = 3 };

// The rows of an interlaced image in the order they are stored.
std::vector<int> rowOrder(int height, bool interlaced) {
  std::vector<int> order;
  order.reserve(std::size_t(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y) order.push_back(y);
    return order;
  }
  const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = start[pass]; y < height; y += step[pass]) order.push_back(y);
  return order;
}

}  // namespace

bool GifDecoder::matches(std::string_view bytes) {
  return bytes.size() >= 6 && (bytes.substr(0, 6) == "GIF87a" || bytes.substr(0, 6) == "GIF89a");
}

std::optional<ImageHeader> GifDecoder::readHeader(std::string_view bytes, std::size_t frameLimit) {
  if (!matches(bytes)) return std::nullopt;
  auto layout = gif_scan::scan(bytes, frameLimit);
  if (!layout || layout->width <= 0 || layout->height <= 0) return std::nullopt;
  ImageHeader header;
  header.size = {layout->width, layout->height};
  header.frames = layout->frames;
  // The canvas, the copy a frame that restores the previous one needs, a frame's indexes,
  // and giflib's decompression tables.
  const std::size_t canvas = std::size_t(layout->width) * layout->height;
  header.workingBytes = canvas * 4 * 2 + canvas + (std::size_t(1) << 20);
  return header;
}

std::vector<Image::Frame> GifDecoder::decode(std::string_view bytes, const ImageHeader& header,
                                             PixelSize target) {
  std::vector<Image::Frame> frames;
  if (header.frames == 0) return frames;
  Source source{bytes, 0};
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, readBytes, &error));
  if (!gif) return frames;
  const int width = gif->SWidth, height = gif->SHeight;
  if (width != header.size.width || height != header.size.height) return frames;

  const std::size_t pixels = std::size_t(width) * height;
  std::vector<std::uint8_t> canvas(pixels * 4, 0);
  std::vector<std::uint8_t> previous;  // the canvas before a frame that restores it
  std::vector<GifByteType> indexes;
  Control control;
  // What the last frame asks to be done with its area before the next one is drawn.
  int pendingDisposal = 0;
  int left = 0, top = 0, areaWidth = 0, areaHeight = 0;

  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) break;
    if (type == TERMINATE_RECORD_TYPE) break;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) break;
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        control.disposal = (block[1] >> 2) & 7;
        control.delayCentis = block[2] | (block[3] << 8);
        control.transparent = (block[1] & 1) ? block[4] : -1;
      }
      bool ok = true;
      while (block) {
        if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) {
          ok = false;
          break;
        }
      }
      if (!ok) break;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) break;
    if (frames.size() >= header.frames) break;
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) break;
    const GifImageDesc desc = gif->Image;
    const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    // A frame larger than the canvas would cost more work than its pixels could show.
    if (!colours || desc.Width <= 0 || desc.Height <= 0 ||
        std::size_t(desc.Width) * std::size_t(desc.Height) > pixels)
      break;
    indexes.resize(std::size_t(desc.Width) * desc.Height);
    bool complete = true;
    for (int y : rowOrder(desc.Height, desc.Interlace)) {
      if (DGifGetLine(gif.get(), indexes.data() + std::size_t(y) * desc.Width, desc.Width) == GIF_ERROR) {
        complete = false;
        break;
      }
    }
    // giflib keeps a record of every image it has read; only the current one is needed.
    GifFreeSavedImages(gif.get());
    gif->ImageCount = 0;
    if (!complete) break;

    // The area of the frame before, as it asked.
    if (pendingDisposal == kBackground) {
      for (int y = top; y < top + areaHeight; ++y)
        std::fill_n(canvas.begin() + (std::size_t(y) * width + left) * 4, std::size_t(areaWidth) * 4, 0);
    } else if (pendingDisposal == kPrevious && previous.size() == canvas.size()) {
      canvas = previous;
    }
    if (control.disposal == kPrevious) previous = canvas;

    left = std::clamp(desc.Left, 0, width);
    top = std::clamp(desc.Top, 0, height);
    areaWidth = std::clamp(desc.Left + desc.Width, 0, width) - left;
    areaHeight = std::clamp(desc.Top + desc.Height, 0, height) - top;
    for (int y = top; y < top + areaHeight; ++y) {
      const GifByteType* row = indexes.data() + std::size_t(y - desc.Top) * desc.Width;
      std::uint8_t* out = canvas.data() + (std::size_t(y) * width + left) * 4;
      for (int x = left; x < left + areaWidth; ++x, out += 4) {
        const int index = row[x - desc.Left];
        // An index outside the colour table is drawn as transparent, as the frame's own
        // transparent index is: the canvas shows through.
        if (index == control.transparent || index >= colours->ColorCount) continue;
        const GifColorType& colour = colours->Colors[index];
        out[0] = colour.Red;
        out[1] = colour.Green;
        out[2] = colour.Blue;
        out[3] = 255;
      }
    }

    BoxScaler scaler(header.size, target);
    for (int y = 0; y < height; ++y) scaler.addRow(canvas.data() + std::size_t(y) * width * 4);
    Image::Frame frame;
    frame.width = scaler.target().width;
    frame.height = scaler.target().height;
    frame.rgba = std::make_shared<const std::vector<std::uint8_t>>(scaler.take());
    frame.delay = control.delayCentis / 100.0;
    frames.push_back(std::move(frame));

    pendingDisposal = control.disposal;
    control = Control{};
  }
  return frames;
}

}  // namespace ui
