// PNG, JPEG and TIFF through Leptonica and OCR. The header is read first: an image over the
// pixel limits is refused before its pixels are decoded. A TIFF is read page by page.
#include <leptonica/allheaders.h>
#include <stdio.h>

#include <memory>

#include "documents/errors.h"
#include "documents/formats.h"
#include "documents/limits.h"
#include "documents/ocr.h"

namespace orvane::documents::formats {

namespace {

constexpr int kAssumedDpi = 300;

bool fits(l_int32 width, l_int32 height) {
  if (width <= 0 || height <= 0) return false;
  if (width > kMaxImageSide || height > kMaxImageSide) return false;
  return static_cast<std::int64_t>(width) * height <= kMaxImagePixels;
}

}  // namespace

// The pages of a TIFF (1 for other formats, 0 when it cannot be told).
int tiff_pages(std::string_view bytes) {
  FILE* stream = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
  if (stream == nullptr) return 0;
  l_int32 count = 0;
  if (tiffGetCount(stream, &count) != 0) count = 0;
  fclose(stream);
  return count;
}

Result<Extraction> image(std::string_view bytes, Monitor& monitor) {
  static const bool quieted = [] {
    setMsgSeverity(L_SEVERITY_NONE);
    return true;
  }();
  (void)quieted;
  const auto* data = reinterpret_cast<const l_uint8*>(bytes.data());
  l_int32 format = 0, width = 0, height = 0, bps = 0, spp = 0, colormap = 0;
  if (pixReadHeaderMem(data, bytes.size(), &format, &width, &height, &bps, &spp, &colormap) != 0) {
    return fail(errors::image_damaged());
  }
  const bool tiff = format == IFF_TIFF || format == IFF_TIFF_G3 || format == IFF_TIFF_G4 ||
                    format == IFF_TIFF_PACKBITS || format == IFF_TIFF_RLE || format == IFF_TIFF_LZW ||
                    format == IFF_TIFF_ZIP || format == IFF_TIFF_JPEG;
  const int pages = tiff ? tiff_pages(bytes) : 1;
  if (pages <= 0) return fail(errors::image_damaged());
  if (!fits(width, height)) return fail(errors::image_too_large());
  monitor.set_pages(pages);
  auto ocr = Ocr::turkish();
  if (!ocr) return fail(ocr.error());
  Extraction out;
  out.pages = pages;
  for (int i = 0; i < pages; ++i) {
    if (monitor.cancelled()) return fail(errors::cancelled());
    // Each TIFF page has its own size: its header is checked before its pixels are read.
    if (tiff && i > 0) {
      l_int32 resolution = 0;
      if (readHeaderMemTiff(data, bytes.size(), i, &width, &height, &bps, &spp, &resolution,
                            &colormap, &format) != 0) {
        return fail(errors::image_damaged());
      }
    }
    if (!fits(width, height)) return fail(errors::image_too_large());
    PixPtr pix(tiff ? pixReadMemTiff(data, bytes.size(), i) : pixReadMem(data, bytes.size()));
    if (!pix) return fail(errors::image_damaged());
    monitor.page_started(true);
    auto text = (*ocr)->read(pix.get(), kAssumedDpi, monitor);
    if (!text) return fail(text.error());
    if (auto within = within_text_caps(text->text.size(), out.text.size()); !within) return fail(within.error());
    if (i > 0) out.text += "\n\n";
    out.text += text->text;
    out.readings.push_back(text->reading);
    ++out.ocr_pages;
    monitor.page_done();
  }
  return out;
}

}  // namespace orvane::documents::formats
