// Hostile files, each made here: every one ends with its clear Turkish answer instead of
// taking the machine's memory or hours of processor time. The program's own resident
// memory grows by less than 64 MiB for each, and the extraction process stays within its
// address-space limit (1 GiB, so its resident memory is below that too). The one file
// stopped by processor time (the text-layer bomb: poppler lays out its glyphs without
// growing fast) ends when its page's text layer has had its 5 seconds; every other sample
// ends well within its step.
//
// Not run under AddressSanitizer: its shadow memory needs terabytes of address space, so
// a sanitizer build runs the extraction process without the address-space limit.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "documents/errors.h"
#include "documents/fixtures.h"
#include "documents/jobs.h"
#include "documents/sandbox.h"

namespace orvane::documents {
namespace {

namespace ts = testing_support;

constexpr long kProgramGrowthBoundKib = 64 * 1024;

long resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return -1;
}

bool read_safely_refused(const AppError& error) {
  return error == errors::unsafe_memory() || error == errors::unsafe_crash() || error == errors::unsafe_time() ||
         error == errors::text_too_long();
}

TEST(HostileFiles, EachEndsWithItsAnswerWithinTheLimits) {
  struct Case {
    const char* what;
    FileKind kind;
    std::string bytes;
    // The answer: a refusal with this text, any "could not be read safely", or a question.
    std::optional<AppError> error;
    bool any_safe_refusal = false;
    std::optional<OcrQuestion> question;
  };
  const Case cases[] = {
      {"UDF span bomb", FileKind::Udf, ts::make_udf_span_bomb(), errors::udf_spans_invalid()},
      {"PDF text-layer bomb", FileKind::Pdf, ts::make_pdf_text_layer_bomb(), std::nullopt, true},
      {"XML element bomb", FileKind::Docx, ts::make_docx_element_bomb(), errors::xml_too_many_elements()},
      {"a thousand blank pages", FileKind::Pdf, ts::make_blank_pdf(1000), std::nullopt, false,
       OcrQuestion{1000, 34}},
  };
  const ProcessExtractor extractor(extraction_helper_path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const long before = resident_kib();
    const auto start = std::chrono::steady_clock::now();
    Monitor monitor;
    ChildUsage usage;
    auto out = extractor.run({c.kind, c.bytes, false}, monitor, usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long growth = resident_kib() - before;
    std::printf("%-24s %8zu bytes: %.2f s, extraction process peak %ld MiB, program growth %ld KiB\n", c.what,
                c.bytes.size(), seconds, usage.peak_rss_kib / 1024, growth);
    if (c.question) {
      ASSERT_TRUE(out.has_value()) << out.error().display();
      ASSERT_TRUE(std::holds_alternative<OcrQuestion>(*out));
      EXPECT_EQ(std::get<OcrQuestion>(*out), *c.question);
    } else {
      ASSERT_FALSE(out.has_value());
      if (c.any_safe_refusal) {
        EXPECT_TRUE(read_safely_refused(out.error())) << out.error().display();
      } else {
        EXPECT_EQ(out.error(), *c.error);
      }
    }
    EXPECT_LT(growth, kProgramGrowthBoundKib);
    EXPECT_LT(usage.peak_rss_kib, static_cast<long>(kExtractionAddressSpace / 1024));
  }
}

TEST(HostileFiles, TheAddressSpaceLimitHoldsForAnOrdinaryFileToo) {
  // A limit far too small for poppler to lay out a page: proof that the limit is applied.
  const ProcessExtractor cramped(extraction_helper_path(), SandboxLimits{.address_space = 48ull << 20});
  Monitor monitor;
  auto out = cramped.run({FileKind::Pdf, ts::make_pdf({{"Davacı: Ayşe Yılmaz", false}}), false}, monitor);
  ASSERT_FALSE(out.has_value());
  EXPECT_TRUE(read_safely_refused(out.error()) || out.error() == errors::reader_unavailable())
      << out.error().display();
}

TEST(HostileFiles, ManyScannedPagesAskFirstAndAgreementReadsThem) {
  // The question is asked of a job; the agreement runs it again with the pages read (blank
  // pages give no text, quickly).
  Jobs jobs;
  auto id = jobs.start("taranmis.pdf", ts::make_blank_pdf(kOcrPagesWithoutAsking + 1));
  ASSERT_TRUE(id.has_value()) << id.error().display();
  auto asked = jobs.wait(*id);
  ASSERT_EQ(asked->state, JobState::Asking);
  EXPECT_EQ(asked->question, (OcrQuestion{201, 7}));
  EXPECT_FALSE(jobs.finished(*id).has_value());
  ASSERT_TRUE(jobs.agree_to_ocr(*id).has_value());
  auto done = jobs.wait(*id);
  ASSERT_EQ(done->state, JobState::Done) << (done->error ? done->error->display() : "");
  EXPECT_EQ(done->ocr_pages, 201);
  EXPECT_EQ(done->done_pages, 201);
  EXPECT_FALSE(jobs.agree_to_ocr(*id).has_value());
}

}  // namespace
}  // namespace orvane::documents
