// Ocr: Tesseract with the Turkish model, one engine per extraction (loading the model is
// the slow part, so it is loaded once and then used for every page of a file).
#pragma once

#include <memory>
#include <string>

#include "core/app_error.h"
#include "documents/extract.h"
#include "documents/monitor.h"

struct Pix;
namespace tesseract {
class TessBaseAPI;
}

namespace orvane::documents {

// A Leptonica image owned: freed with pixDestroy.
struct PixFree {
  void operator()(Pix* pix) const;
};
using PixPtr = std::unique_ptr<Pix, PixFree>;

class Ocr {
 public:
  // ocr_unavailable when the Turkish model cannot be loaded.
  static Result<std::unique_ptr<Ocr>> turkish();
  ~Ocr();
  Ocr(const Ocr&) = delete;
  Ocr& operator=(const Ocr&) = delete;

  struct Page {
    std::string text;  // its paragraphs rebuilt from the lines read (paragraphs.h)
    PageReading reading;
  };

  // The text of one page image. `dpi` is used when the image does not say its own
  // resolution. Fails with `cancelled` when the monitor asks to stop during recognition.
  Result<Page> read(Pix* page, int dpi, const Monitor& monitor);
  // The same for an 8-bit grey image in memory.
  Result<Page> read_gray(const unsigned char* pixels, int width, int height, int stride, int dpi,
                         const Monitor& monitor);

 private:
  Ocr();
  Result<Page> recognise(int dpi, const Monitor& monitor);
  Page read_result();
  std::unique_ptr<tesseract::TessBaseAPI> api_;
};

}  // namespace orvane::documents
