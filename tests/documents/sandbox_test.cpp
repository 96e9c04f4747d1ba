// The extraction process: what it returns is what extraction in the program itself would
// give, progress comes back over the socket, its temporary directory goes, and each way
// a process can fail ends in a Turkish error while the program goes on.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "documents/errors.h"
#include "documents/fixtures.h"
#include "documents/sandbox.h"

namespace orvane::documents {
namespace {

namespace fs = std::filesystem;
using testing_support::make_docx;
using testing_support::make_pdf;
using testing_support::make_udf;

// Gives the reference result by extracting without a child process. It uses EXPECT because a fatal
// assertion cannot be used in a function that returns a value, so a failure yields an empty
// extraction for the caller to compare.
Extraction in_process(FileKind kind, const std::string& bytes) {
  Monitor monitor;
  auto out = extract(kind, bytes, monitor);
  EXPECT_TRUE(out.has_value()) << out.error().display();
  return out ? *out : Extraction{};
}

TEST(ExtractionProcess, GivesWhatExtractionInTheProgramGives) {
  struct Case {
    const char* what;
    FileKind kind;
    std::string bytes;
  };
  // The UDF spans count characters, not bytes: "Birinci" and its newline are 8, and "İkinci" is 6,
  // though it takes 7 bytes in UTF-8. In the last case every letter is written as an escape,
  // because a hex escape would swallow a following letter such as b or a. The length is given as
  // 12 to match.
  const Case cases[] = {
      {"text and scanned PDF", FileKind::Pdf,
       make_pdf({{"Davacı: Ayşe Yılmaz", false}, {"T.C. Kimlik No: 10000000146", true}})},
      {"DOCX", FileKind::Docx, make_docx("<w:p><w:r><w:t>Çağrı Işık \"tırnak\" \\ ters</w:t></w:r></w:p>")},
      {"UDF", FileKind::Udf,
       make_udf("<template><content><![CDATA[Birinci\nİkinci]]></content><elements><paragraph>"
                "<content startOffset=\"0\" length=\"8\"/></paragraph><paragraph><content startOffset=\"8\" "
                "length=\"6\"/></paragraph></elements></template>")},
      {"Windows-1254 text", FileKind::Txt, std::string("\xDE\x75\x62\x61\x74 \xFE\x69\x72\x6B\x65\x74", 12)},
  };
  const ProcessExtractor extractor;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh monitor for each case, so the page counts checked at the end belong to this file
    // alone.
    Monitor monitor;
    auto out = extractor.run({c.kind, c.bytes, false}, monitor);
    ASSERT_TRUE(out.has_value()) << out.error().display();
    // A run can also end in a question about OCR. The pointer is null then, and the assertion
    // stops the test before it is used.
    const auto* extraction = std::get_if<Extraction>(&*out);
    ASSERT_NE(extraction, nullptr);
    const Extraction expected = in_process(c.kind, c.bytes);
    EXPECT_EQ(extraction->text, expected.text);
    EXPECT_EQ(extraction->pages, expected.pages);
    EXPECT_EQ(extraction->ocr_pages, expected.ocr_pages);
    // Fatal on purpose: the loop indexes both lists by the expected size.
    ASSERT_EQ(extraction->readings.size(), expected.readings.size());
    for (std::size_t i = 0; i < expected.readings.size(); ++i) {
      EXPECT_EQ(extraction->readings[i].ocr, expected.readings[i].ocr) << i;
      EXPECT_EQ(extraction->readings[i].confidence, expected.readings[i].confidence) << i;
      EXPECT_EQ(extraction->readings[i].doubtful, expected.readings[i].doubtful) << i;
    }
    // The child's page progress reached the program's monitor.
    EXPECT_EQ(monitor.pages(), expected.pages);
    EXPECT_EQ(monitor.done(), expected.pages);
  }
}

// Owns a new directory for the length of a test and removes it with all its contents, even when a
// fatal assertion leaves the test early.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    std::string pattern = (fs::temp_directory_path() / "orvane-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X characters, so it needs the string's own
    // writable buffer.
    path_ = mkdtemp(pattern.data());
  }
  ~TemporaryDirectory() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Points TMPDIR at an empty directory of its own, so whatever the run left behind would be seen
// there.
TEST(ExtractionProcess, ItsTemporaryDirectoryIsRemovedAfterwards) {
  TemporaryDirectory tmp;
  const char* before = std::getenv("TMPDIR");
  // Copied at once, because the pointer from getenv may not stay valid after setenv. An unset
  // variable and an empty one look the same here, so `before` is kept to tell them apart.
  const std::string saved = before ? before : "";
  setenv("TMPDIR", tmp.path().c_str(), 1);
  Monitor monitor;
  auto out = ProcessExtractor().run({FileKind::Txt, "Merhaba", false}, monitor);
  // The environment is put back before the assertions, since a fatal one would return and leave
  // later tests with a TMPDIR that no longer exists.
  if (before) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  ASSERT_TRUE(out.has_value()) << out.error().display();
  EXPECT_TRUE(fs::is_empty(tmp.path()));
}

// Helpers that misbehave the ways a broken or subverted reader could, written as scripts:
// the real helper cannot be made to do these on demand.
TEST(ExtractionProcess, EveryWayAReaderCanFailEndsInATurkishError) {
  TemporaryDirectory tmp;
  auto script = [&](const std::string& name, const std::string& body) {
    const fs::path path = tmp.path() / name;
    // The stream is a temporary and closes at the end of this statement. The script must be closed
    // before it is run, as Linux refuses to execute a file that is open for writing.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
    return path.string();
  };
  struct Case {
    const char* what;
    std::string helper;
    AppError expected;
  };
  // The scripts answer on descriptor 3 with a frame: the letter r, four length bytes with the
  // lowest first, then the content. \002\000\000\000 announces the two bytes of {}, and four \377
  // announce 4,294,967,295. The backslashes are doubled so that the shell's printf, not the C++
  // compiler, turns them into bytes. The last two cases send themselves the signal, so no real
  // crash or long computation is needed, and ulimit -c 0 keeps them from leaving a core file.
  const Case cases[] = {
      {"no helper", (tmp.path() / "yok").string(), errors::reader_unavailable()},
      {"ends without a word", script("sessiz", "exit 0"), errors::unsafe_crash()},
      {"answers nonsense", script("bozuk", "printf 'zzzzzzzz' >&3"), errors::unsafe_crash()},
      {"announces a frame too long", script("uzun", "printf 'r\\377\\377\\377\\377' >&3"), errors::unsafe_crash()},
      {"a result that is no extraction", script("yanlis", "printf 'r\\002\\000\\000\\000{}' >&3"),
       errors::unsafe_crash()},
      {"crashes", script("coker", "ulimit -c 0; kill -SEGV $$"), errors::unsafe_crash()},
      {"runs out of processor time", script("yavas", "ulimit -c 0; kill -XCPU $$"), errors::unsafe_time()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Monitor monitor;
    auto out = ProcessExtractor(c.helper).run({FileKind::Txt, "Merhaba", false}, monitor);
    ASSERT_FALSE(out.has_value());
    EXPECT_EQ(out.error(), c.expected);
  }
}

// The monitor is cancelled before the run starts, so the test needs no second thread and no
// timing. The script never ends by itself, so the run can return this answer only by giving up on
// it.
TEST(ExtractionProcess, AHelperThatNeverAnswersIsStoppedOnCancel) {
  TemporaryDirectory tmp;
  const fs::path path = tmp.path() / "bekler";
  // Never answers: spins until it is killed.
  std::ofstream(path) << "#!/bin/sh\nwhile :; do :; done\n";
  fs::permissions(path, fs::perms::owner_all);
  Monitor monitor;
  monitor.cancel();
  auto out = ProcessExtractor(path.string()).run({FileKind::Txt, "Merhaba", false}, monitor);
  ASSERT_FALSE(out.has_value());
  EXPECT_EQ(out.error(), errors::cancelled());
}

}  // namespace
}  // namespace orvane::documents
