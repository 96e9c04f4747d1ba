// Jobs: extraction on a worker, chunked receiving, cancellation, and the bound on jobs.
#include <gtest/gtest.h>

#include "documents/errors.h"
#include "documents/fixtures.h"
#include "documents/jobs.h"
#include "documents/limits.h"

namespace orvane::documents {
namespace {

using testing_support::make_docx;
using testing_support::make_pdf;

// Built once and shared, so the tests can compare a job's bytes and text with the same source.
const std::string kDocx = make_docx("<w:p><w:r><w:t>Ayşe Yılmaz</w:t></w:r></w:p>");

// Follows one job from start to discard. The finished result is taken before the discard and read
// after it, which shows that it does not depend on the job's own entry.
TEST(Jobs, ExtractsOnItsWorkerAndKeepsTheResultUntilDiscarded) {
  Jobs jobs;
  auto id = jobs.start("dilekce.docx", kDocx);
  ASSERT_TRUE(id.has_value()) << id.error().display();
  auto view = jobs.wait(*id);
  ASSERT_TRUE(view.has_value());
  EXPECT_EQ(view->state, JobState::Done);
  EXPECT_EQ(view->kind, FileKind::Docx);
  EXPECT_EQ(view->text, "Ayşe Yılmaz");
  EXPECT_EQ(view->done_pages, 1);
  auto done = jobs.finished(*id);
  ASSERT_TRUE(done.has_value());
  EXPECT_EQ(done->bytes, kDocx);
  EXPECT_EQ(done->name, "dilekce.docx");
  EXPECT_TRUE(jobs.discard(*id));
  // The views stay readable after the job is gone.
  EXPECT_EQ(done->extraction->text, "Ayşe Yılmaz");
  EXPECT_FALSE(jobs.view(*id).has_value());
  EXPECT_FALSE(jobs.finished(*id).has_value());
}

TEST(Jobs, ChunksAreAssembledAndCheckedAgainstTheAnnouncedSize) {
  Jobs jobs;
  auto id = jobs.begin("dilekce.docx", kDocx.size());
  ASSERT_TRUE(id.has_value());
  EXPECT_EQ(jobs.view(*id)->state, JobState::Receiving);
  // The cut falls at an arbitrary byte inside the zip, and the second piece takes the remainder,
  // so an odd size loses nothing.
  const std::size_t half = kDocx.size() / 2;
  ASSERT_TRUE(jobs.append(*id, std::string_view(kDocx).substr(0, half)).has_value());
  ASSERT_TRUE(jobs.append(*id, std::string_view(kDocx).substr(half)).has_value());
  ASSERT_TRUE(jobs.finish(*id).has_value());
  EXPECT_EQ(jobs.wait(*id)->text, "Ayşe Yılmaz");

  // Two bytes arrive where the whole file was announced. The shortage shows only at finish, which
  // refuses and also removes the job.
  auto short_id = jobs.begin("eksik.docx", kDocx.size());
  ASSERT_TRUE(jobs.append(*short_id, "PK").has_value());
  EXPECT_FALSE(jobs.finish(*short_id).has_value());
  EXPECT_FALSE(jobs.view(*short_id).has_value());

  // The third byte goes past the announced two, so append itself refuses, without waiting for
  // finish, and the job is gone.
  auto long_id = jobs.begin("fazla.docx", 2);
  EXPECT_EQ(jobs.append(*long_id, "abc").error(), errors::too_large());
  EXPECT_FALSE(jobs.view(*long_id).has_value());

  // The announced size alone is enough for the refusal, before a single byte is sent.
  EXPECT_EQ(jobs.begin("buyuk.pdf", kMaxFileBytes + 1).error(), errors::too_large());
}

TEST(Jobs, BadFileIsRefusedWithoutAJob) {
  Jobs jobs;
  EXPECT_EQ(jobs.start("a.exe", "MZ").error(), errors::unsupported());
}

// The cancel comes right after the start and may land before the first page or during one. The
// test therefore asks only for fewer than six pages done, not for an exact number.
TEST(Jobs, CancelStopsAScannedPdfBetweenOrInsidePages) {
  Jobs jobs;
  std::vector<testing_support::PdfPage> pages(6, {"Taranmış sayfa metni", true});
  auto id = jobs.start("tarama.pdf", make_pdf(pages));
  ASSERT_TRUE(id.has_value());
  EXPECT_TRUE(jobs.cancel(*id));
  auto view = jobs.wait(*id);
  ASSERT_TRUE(view.has_value());
  EXPECT_EQ(view->state, JobState::Cancelled);
  EXPECT_LT(view->done_pages, 6);
  EXPECT_FALSE(view->text.has_value());
  EXPECT_FALSE(jobs.finished(*id).has_value());
}

TEST(Jobs, AtMostFourAndTheOldestSettledMakesRoom) {
  Jobs jobs;
  std::vector<std::string> ids;
  for (int i = 0; i < 4; ++i) {
    auto id = jobs.begin("parca.docx", 10);
    ASSERT_TRUE(id.has_value());
    ids.push_back(*id);
  }
  // Four receiving: none can make room.
  EXPECT_FALSE(jobs.begin("fazla.docx", 10).has_value());
  ASSERT_TRUE(jobs.discard(ids[0]));
  // Takes the place just freed, so there are again four jobs: three receiving and this one.
  auto done = jobs.start("bitti.docx", kDocx);
  ASSERT_TRUE(done.has_value());
  // The job must have settled before the next start, or there would be nothing to make room.
  jobs.wait(*done);
  auto newest = jobs.start("yeni.docx", kDocx);
  ASSERT_TRUE(newest.has_value()) << newest.error().display();
  // The finished job was dropped although the receiving ones are older: age counts only among
  // settled jobs.
  EXPECT_FALSE(jobs.view(*done).has_value());
  EXPECT_TRUE(jobs.view(ids[1]).has_value());
}

}  // namespace
}  // namespace orvane::documents
