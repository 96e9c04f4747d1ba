#include "documents/ocr.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>

#include "documents/errors.h"

namespace orvane::documents {

namespace {

bool cancel_requested(void* monitor, int) { return static_cast<const Monitor*>(monitor)->cancelled(); }

}  // namespace

Ocr::Ocr() : api_(std::make_unique<tesseract::TessBaseAPI>()) {}
Ocr::~Ocr() {
  if (api_) api_->End();
}

Result<std::unique_ptr<Ocr>> Ocr::turkish() {
  std::unique_ptr<Ocr> ocr(new Ocr());
  // The default data path is the distribution's (or TESSDATA_PREFIX). The LSTM engine is
  // the one the Turkish model is trained for.
  if (ocr->api_->Init(nullptr, "tur", tesseract::OEM_LSTM_ONLY) != 0) {
    return fail(errors::ocr_unavailable());
  }
  ocr->api_->SetPageSegMode(tesseract::PSM_AUTO);
  // Tesseract's diagnostics would otherwise go to the program's standard error.
  ocr->api_->SetVariable("debug_file", "/dev/null");
  return ocr;
}

Result<std::string> Ocr::read(Pix* page, int dpi, const Monitor& monitor) {
  api_->SetImage(page);
  return recognise(pixGetXRes(page) > 0 ? 0 : dpi, monitor);
}

Result<std::string> Ocr::read_gray(const unsigned char* pixels, int width, int height, int stride,
                                   int dpi, const Monitor& monitor) {
  api_->SetImage(pixels, width, height, 1, stride);
  return recognise(dpi, monitor);
}

Result<std::string> Ocr::recognise(int dpi, const Monitor& monitor) {
  if (dpi > 0) api_->SetSourceResolution(dpi);
  tesseract::ETEXT_DESC progress;
  progress.cancel = cancel_requested;
  progress.cancel_this = const_cast<Monitor*>(&monitor);
  const int status = api_->Recognize(&progress);
  if (monitor.cancelled()) {
    api_->Clear();
    return fail(errors::cancelled());
  }
  if (status != 0) {
    api_->Clear();
    return fail(errors::ocr_failed());
  }
  std::unique_ptr<char[]> text(api_->GetUTF8Text());
  api_->Clear();
  return text ? std::string(text.get()) : std::string();
}

}  // namespace orvane::documents
