// Masked text written as TXT and as DOCX: the DOCX reads back with the same paragraphs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "documents/export.h"
#include "documents/extract.h"

namespace orvane::documents {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("orvane-export-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

const std::string kMasked = "Davacı [KİŞİ_1] & <ortak>\n\nTCKN:\t[TCKN_1]\nSon satır";

TEST_F(ExportTest, DocxKeepsParagraphsAndReadsBackTheSameText) {
  const fs::path path = dir / "maskeli.docx";
  ASSERT_TRUE(write_masked(path, kMasked, ExportFormat::Docx).has_value());
  Monitor monitor;
  auto back = extract(FileKind::Docx, read(path), monitor);
  ASSERT_TRUE(back.has_value()) << back.error().display();
  EXPECT_EQ(back->text, kMasked);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(ExportTest, TxtIsTheTextAsItIsAndReplacesAnOldFile) {
  const fs::path path = dir / "maskeli.txt";
  std::ofstream(path) << "eski";
  ASSERT_TRUE(write_masked(path, kMasked, ExportFormat::Txt).has_value());
  EXPECT_EQ(read(path), kMasked);
}

TEST_F(ExportTest, UnwritablePlaceFailsAndLeavesNothing) {
  auto written = write_masked(dir / "yok" / "maskeli.docx", kMasked, ExportFormat::Docx);
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().kind(), AppError::Kind::Io);
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST(DocxXml, EscapesAndDropsControls) {
  EXPECT_EQ(docx_document_xml("a<b\x01"),
            R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
            R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)"
            R"(<w:p><w:r><w:t xml:space="preserve">a&lt;b</w:t></w:r></w:p></w:body></w:document>)");
}

}  // namespace
}  // namespace orvane::documents
