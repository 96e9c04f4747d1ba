#include "documents/ocr.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <vector>

#include "core/utf8.h"
#include "documents/errors.h"
#include "documents/paragraphs.h"

namespace orvane::documents {

namespace {

bool cancel_requested(void* monitor, int) { return static_cast<const Monitor*>(monitor)->cancelled(); }

// A page's reading is doubtful below this mean word confidence, or when more than a small
// share of its words were read below kUnsureWord. Tesseract's LSTM model reads clean print
// at 90 and more a word; where a photo is blurred, it gives the words it could read the
// same, but reads a lost word as a short string of letters below 50 ("Davacı" as "pvc"), so
// a few such words mark a page that lost text while its mean stays high.
constexpr int kDoubtfulConfidence = 75;
constexpr float kUnsureWord = 50;
constexpr double kMostUnsureShare = 0.05;
// A page whose characters read are fewer than this share of the marks printed on it (its
// connected components of ink, one or a few per letter) lost text that was there.
constexpr double kLeastReadShare = 0.5;
// Marks smaller than this on both sides, in pixels at the page's resolution, are specks
// of dust or noise, not letters; the dot of an "i" at 300 dpi is about ten.
constexpr int kLeastMarkSide = 5;

// The marks of ink on the thresholded page that could be letters.
int printed_marks(Pix* binary) {
  if (binary == nullptr) return 0;
  PixPtr marks(
      pixSelectBySize(binary, kLeastMarkSide, kLeastMarkSide, 8, L_SELECT_IF_EITHER, L_SELECT_IF_GTE, nullptr));
  l_int32 count = 0;
  if (!marks || pixCountConnComp(marks.get(), 8, &count) != 0) return 0;
  return count;
}

Rect box_of(const tesseract::PageIterator& it, tesseract::PageIteratorLevel level) {
  int left = 0, top = 0, right = 0, bottom = 0;
  it.BoundingBox(level, &left, &top, &right, &bottom);
  return {static_cast<double>(left), static_cast<double>(top), static_cast<double>(right),
          static_cast<double>(bottom)};
}

// A line's box as type would set it rather than as its ink lies: from the baseline down
// to the descenders and up by the row's height, so that a line without capitals or
// descenders is as high as any other of its size.
Rect type_box(const tesseract::PageIterator& it) {
  Rect box = box_of(it, tesseract::RIL_TEXTLINE);
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  float row_height = 0, descenders = 0, ascenders = 0;
  if (!it.Baseline(tesseract::RIL_TEXTLINE, &x1, &y1, &x2, &y2)) return box;
  it.RowAttributes(&row_height, &descenders, &ascenders);
  if (row_height <= 0) return box;
  box.bottom = (y1 + y2) / 2.0 - descenders;  // descenders are given below zero
  box.top = box.bottom - row_height;
  return box;
}

}  // namespace

void PixFree::operator()(Pix* pix) const { pixDestroy(&pix); }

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

Result<Ocr::Page> Ocr::read(Pix* page, int dpi, const Monitor& monitor) {
  api_->SetImage(page);
  return recognise(pixGetXRes(page) > 0 ? 0 : dpi, monitor);
}

Result<Ocr::Page> Ocr::read_gray(const unsigned char* pixels, int width, int height, int stride,
                                 int dpi, const Monitor& monitor) {
  api_->SetImage(pixels, width, height, 1, stride);
  return recognise(dpi, monitor);
}

Result<Ocr::Page> Ocr::recognise(int dpi, const Monitor& monitor) {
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
  Page page = read_result();
  api_->Clear();
  return page;
}

// The lines Tesseract read, word by word with their boxes, and how sure it was of them.
Ocr::Page Ocr::read_result() {
  Page page;
  page.reading.ocr = true;
  std::vector<PrintedLine> lines;
  double confidence_sum = 0;
  std::size_t words = 0, unsure_words = 0, characters = 0;
  std::unique_ptr<tesseract::ResultIterator> it(api_->GetIterator());
  if (it && !it->Empty(tesseract::RIL_WORD)) {
    do {
      if (it->Empty(tesseract::RIL_WORD)) continue;
      std::unique_ptr<char[]> word(it->GetUTF8Text(tesseract::RIL_WORD));
      if (!word || word[0] == '\0') continue;
      if (lines.empty() || it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
        PrintedLine line;
        line.box = type_box(*it);
        line.new_block = it->IsAtBeginningOf(tesseract::RIL_BLOCK);
        lines.push_back(std::move(line));
      }
      PrintedWord printed{word.get(), box_of(*it, tesseract::RIL_WORD), true};
      characters += utf8::count(printed.text);
      const float confidence = it->Confidence(tesseract::RIL_WORD);
      confidence_sum += confidence;
      if (confidence < kUnsureWord) ++unsure_words;
      ++words;
      lines.back().words.push_back(std::move(printed));
    } while (it->Next(tesseract::RIL_WORD));
  }
  page.text = rebuild_paragraphs(lines);
  page.reading.confidence = words == 0 ? 0 : static_cast<int>(confidence_sum / static_cast<double>(words) + 0.5);
  PixPtr binary(api_->GetThresholdedImage());
  const int marks = printed_marks(binary.get());
  const bool lost_text = static_cast<double>(characters) < kLeastReadShare * marks;
  const bool unsure = words > 0 && (page.reading.confidence < kDoubtfulConfidence ||
                                    static_cast<double>(unsure_words) > kMostUnsureShare * static_cast<double>(words));
  page.reading.doubtful = unsure || lost_text;
  return page;
}

}  // namespace orvane::documents
