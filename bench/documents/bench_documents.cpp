// Prints the figures of document extraction:
//   - a 100-page PDF with a text layer (about 3 KB of Turkish legal text a page), extracted
//     and then masked with a 1,000-name dictionary (goal: under 2 s);
//   - one scanned A4 page read by OCR at 300 dpi (goal: under 3 s on two cores);
//   - the process's peak memory after extracting 10, then 100 pages: extraction works a
//     page at a time, so the growth follows the page, not the document (the file's own
//     bytes and the text are held whole);
//   - the same two files read the way the program reads them, each in a confined
//     extraction process (its start-up included);
//   - the hostile samples of the test suite: time, the extraction process's peak memory
//     and its answer; and, for comparison, each read in this process as extraction did
//     before it had a process of its own, with only the caps inside the extractors (in a
//     forked copy bounded to 3 GiB and 60 s of processor time, so that the machine
//     survives it).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "../masking/corpus.h"
#include "documents/extract.h"
#include "documents/sandbox.h"
#include "documents/fixtures.h"
#include "masking/engine.h"

namespace orvane {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

long peak_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

std::vector<testing_support::PdfPage> text_pages(int count) {
  const std::string corpus = bench::legal_corpus(static_cast<std::size_t>(count) * 3200);
  std::vector<testing_support::PdfPage> pages(static_cast<std::size_t>(count));
  // Whole words, about 3 KB a page (a page of a petition); cutting at spaces keeps UTF-8 whole.
  std::size_t at = 0;
  for (auto& page : pages) {
    std::size_t end = std::min(corpus.size(), at + 3000);
    if (end < corpus.size()) end = corpus.find_first_of(" \n", end);
    if (end == std::string::npos) end = corpus.size();
    page.text = corpus.substr(at, end - at);
    at = std::min(corpus.size(), end + 1);
  }
  return pages;
}

documents::Extraction extract_pdf(const std::string& pdf) {
  documents::Monitor monitor;
  auto out = documents::extract(documents::FileKind::Pdf, pdf, monitor);
  if (!out) {
    std::fprintf(stderr, "extraction failed: %s\n", out.error().display().c_str());
    std::exit(1);
  }
  return *out;
}

// The file read by the program's way: an extraction process of its own.
void through_process(const char* what, documents::FileKind kind, const std::string& bytes) {
  const documents::ProcessExtractor extractor;
  documents::Monitor monitor;
  documents::ChildUsage usage;
  const auto start = Clock::now();
  auto out = extractor.run({kind, bytes, false}, monitor, usage);
  const double took = seconds_since(start);
  std::string answer;
  if (!out) {
    answer = out.error().display();
  } else if (auto* question = std::get_if<documents::OcrQuestion>(&*out)) {
    answer = "asks: " + std::to_string(question->pages) + " pages, " + std::to_string(question->minutes) + " min";
  } else {
    answer = std::to_string(std::get<documents::Extraction>(*out).text.size()) + " characters";
  }
  std::printf("  %-26s in its process: %7.3f s, peak %5ld MiB: %s\n", what, took, usage.peak_rss_kib / 1024,
              answer.c_str());
}

// The file read in a forked copy of this process, the way extraction ran before it had a
// process of its own, with a bound on address space and processor time.
void in_place(const char* what, documents::FileKind kind, const std::string& bytes) {
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit memory{rlim_t{3} << 30, rlim_t{3} << 30};
    // SIGXCPU at the soft limit; the hard one only backs it up.
    const rlimit cpu{60, 65};
    setrlimit(RLIMIT_AS, &memory);
    setrlimit(RLIMIT_CPU, &cpu);
    documents::Monitor monitor;
    try {
      auto out = documents::extract(kind, bytes, monitor);
      _exit(out ? 0 : 1);
    } catch (...) {
      _exit(3);
    }
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const char* end = WIFEXITED(status) ? (WEXITSTATUS(status) == 0   ? "read"
                                         : WEXITSTATUS(status) == 1 ? "refused with a reason"
                                                                    : "out of memory")
                    : WTERMSIG(status) == SIGXCPU ? "still going, stopped at 60 s of processor time"
                                                  : "killed by a signal";
  std::printf("  %-26s in place:       %7.3f s, peak %5ld MiB: %s\n", what, seconds_since(start),
              usage.ru_maxrss / 1024, end);
}

}  // namespace
}  // namespace orvane

int main() {
  using namespace orvane;
  const MaskingEngine engine(bench::name_dictionary(1000), enabled_kinds(default_rules()), true);

  const std::string small = testing_support::make_pdf(text_pages(10));
  const std::string large = testing_support::make_pdf(text_pages(100));
  const long before = peak_kib();
  extract_pdf(small);
  const long after_small = peak_kib();

  const auto start = Clock::now();
  const documents::Extraction text = extract_pdf(large);
  const double extracted = seconds_since(start);
  MappingTable table;
  const MaskOutcome masked = engine.mask(text.text, table);
  const double total = seconds_since(start);
  const long after_large = peak_kib();
  std::printf("100-page text PDF (%zu KB, %zu characters): extracted in %.3f s, extracted and masked in %.3f s "
              "(%zu values replaced; goal < 2 s)\n",
              large.size() / 1024, text.text.size(), extracted, total, masked.replaced);

  const std::string scanned = testing_support::make_pdf(
      {{"T.C. ANKARA 3. ASLİYE HUKUK MAHKEMESİ\nDOSYA NO: 2024/123 Esas\nDAVACI: Ayşe Yılmaz\n"
        "DAVALI: Mehmet Öztürk\nGEREĞİ DÜŞÜNÜLDÜ: Davanın kabulüne, yargılama giderlerinin davalıya "
        "yükletilmesine karar verildi.",
        true}});
  const auto ocr_start = Clock::now();
  const documents::Extraction ocr = extract_pdf(scanned);
  std::printf("OCR of one scanned A4 page at 300 dpi: %.3f s including the Turkish model's load "
              "(%zu characters; goal < 3 s on two cores)\n",
              seconds_since(ocr_start), ocr.text.size());

  std::printf("peak memory growth: %ld KiB extracting 10 pages, %ld KiB more extracting 100 pages "
              "(files of %zu KB and %zu KB)\n",
              after_small - before, after_large - after_small, small.size() / 1024, large.size() / 1024);
  
  std::printf("The same files through an extraction process (start-up included):\n");
  through_process("100-page text PDF", documents::FileKind::Pdf, large);
  through_process("one scanned page", documents::FileKind::Pdf, scanned);

  std::printf("Hostile samples:\n");
  const struct {
    const char* what;
    documents::FileKind kind;
    std::string bytes;
  } hostile[] = {
      {"UDF span bomb", documents::FileKind::Udf, testing_support::make_udf_span_bomb()},
      {"PDF text-layer bomb", documents::FileKind::Pdf, testing_support::make_pdf_text_layer_bomb()},
      {"XML element bomb", documents::FileKind::Docx, testing_support::make_docx_element_bomb()},
      {"1,000 blank A4 pages", documents::FileKind::Pdf, testing_support::make_blank_pdf(1000, 595, 842)},
  };
  for (const auto& sample : hostile) {
    in_place(sample.what, sample.kind, sample.bytes);
    through_process(sample.what, sample.kind, sample.bytes);
  }
  return 0;
}
