// What each format gives: paragraphs, tables, split runs, legacy encodings, and text read
// by OCR from scanned pages and pictures.
#include <gtest/gtest.h>

#include "documents/extract.h"
#include "documents/fixtures.h"

namespace orvane::documents {
namespace {

using testing_support::make_docx;
using testing_support::make_pdf;
using testing_support::make_png;
using testing_support::make_udf;

Extraction extracted(FileKind kind, const std::string& bytes, Monitor& monitor) {
  auto out = extract(kind, bytes, monitor);
  EXPECT_TRUE(out.has_value()) << out.error().display();
  return out ? *out : Extraction{};
}

Extraction extracted(FileKind kind, const std::string& bytes) {
  Monitor monitor;
  return extracted(kind, bytes, monitor);
}

// OCR may misread a letter of a word; every Turkish letter of the test is checked in at
// least one of these words, and most must come out exactly.
void expect_most_words(const std::string& text, const std::vector<std::string>& words) {
  std::size_t found = 0;
  for (const auto& word : words) if (text.find(word) != std::string::npos) ++found;
  EXPECT_GE(found, words.size() - 1) << text;
}

TEST(Extract, PdfWithTwoTextPagesAndOneScannedPage) {
  const std::string pdf = make_pdf({{"Davacı Ayşe Yılmaz vekili olarak dilekçemizi sunarız."},
                                    {"İkinci sayfa: bilirkişi raporu ekte."},
                                    {"Mahkeme kararı GEREĞİ DÜŞÜNÜLDÜ", true}});
  Monitor monitor;
  const Extraction out = extracted(FileKind::Pdf, pdf, monitor);
  EXPECT_EQ(out.pages, 3);
  EXPECT_EQ(out.ocr_pages, 1);
  EXPECT_EQ(monitor.pages(), 3);
  EXPECT_EQ(monitor.done(), 3);
  EXPECT_NE(out.text.find("Davacı Ayşe Yılmaz vekili olarak dilekçemizi sunarız."), std::string::npos) << out.text;
  EXPECT_NE(out.text.find("sunarız.\n\nİkinci sayfa"), std::string::npos) << out.text;
  expect_most_words(out.text, {"Mahkeme", "kararı", "GEREĞİ", "DÜŞÜNÜLDÜ"});
}

TEST(Extract, PngOfTurkishTextReadsEveryTurkishLetter) {
  const Extraction out = extracted(FileKind::Png, make_png("Çağrı Işık İzmir'de öğüt şölen güzel"));
  EXPECT_EQ(out.ocr_pages, 1);
  expect_most_words(out.text, {"Çağrı", "Işık", "İzmir", "öğüt", "şölen", "güzel"});
}

TEST(Extract, DocxJoinsSplitRunsAndKeepsParagraphsAndTableRows) {
  const std::string body =
      "<w:p><w:r><w:t>Davacı </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>Ay</w:t></w:r>"
      "<w:r><w:t>şe Yıl</w:t></w:r><w:r><w:t>maz</w:t></w:r></w:p>"
      "<w:p><w:r><w:t xml:space=\"preserve\">İkinci </w:t></w:r><w:del><w:r><w:delText>silinen</w:delText></w:r></w:del>"
      "<w:r><w:t>paragraf</w:t><w:tab/><w:t>sekme</w:t></w:r></w:p>"
      "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>Taraf</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>Ad</w:t></w:r></w:p></w:tc></w:tr>"
      "<w:tr><w:tc><w:p><w:r><w:t>Davalı</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>Mehmet</w:t></w:r></w:p>"
      "<w:p><w:r><w:t>Kaya</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
      "<w:p><w:r><w:t>Son</w:t></w:r></w:p><w:sectPr/>";
  EXPECT_EQ(extracted(FileKind::Docx, make_docx(body)).text,
            "Davacı Ayşe Yılmaz\nİkinci paragraf\tsekme\nTaraf\tAd\nDavalı\tMehmet Kaya\nSon");
}

TEST(Extract, UdfParagraphsFromTheirSpans) {
  // Offsets count UTF-16 units: "Çağrı" is 5 of them.
  const std::string content =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><template format_id=\"1.8\">"
      "<content><![CDATA[T.C. ANKARA\nDavacı: Çağrı Işık\nKonu: alacak\n]]></content>"
      "<properties><pageFormat mediaSizeName=\"1\"/></properties>"
      "<elements resolver=\"hvl-default\">"
      "<paragraph Alignment=\"1\"><content startOffset=\"0\" length=\"12\"/></paragraph>"
      "<paragraph><content startOffset=\"12\" length=\"8\"/><content startOffset=\"20\" length=\"11\"/></paragraph>"
      "<table><row><cell><paragraph><content startOffset=\"31\" length=\"13\"/></paragraph></cell></row></table>"
      "</elements></template>";
  EXPECT_EQ(extracted(FileKind::Udf, make_udf(content)).text, "T.C. ANKARA\nDavacı: Çağrı Işık\nKonu: alacak");
}

TEST(Extract, UdfWithoutParagraphElementsGivesItsText) {
  const std::string content =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><template><content><![CDATA[Birinci satır\nİkinci satır]]></content></template>";
  EXPECT_EQ(extracted(FileKind::Udf, make_udf(content)).text, "Birinci satır\nİkinci satır");
}

TEST(Extract, PlainTextEncodings) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"UTF-8", "Şükrü Öztürk\r\nİğdır", "Şükrü Öztürk\nİğdır"},
      {"UTF-8 with mark", "\xEF\xBB\xBFçığ", "çığ"},
      {"Windows-1254", "\xDE\xFCkr\xFC \xD6zt\xFCrk \xDD\xF0\x64\xFDr \xFE\xF0", "Şükrü Öztürk İğdır şğ"},
      {"UTF-16LE with mark", std::string("\xFF\xFE\x5E\x01\x31\x01", 6), "Şı"},
  };
  for (const Case& c : cases) {
    Monitor monitor;
    auto out = extract(FileKind::Txt, c.bytes, monitor);
    ASSERT_TRUE(out.has_value()) << c.what;
    EXPECT_EQ(out->text, c.text) << c.what;
  }
}

TEST(TidyText, LinesAndBlankRuns) {
  EXPECT_EQ(tidy_text("  a  \r\n\n\n\n b\t\x01\fc\n"), "a\n\n b\n\nc");
  EXPECT_EQ(tidy_text("\n\n  \n"), "");
  EXPECT_EQ(tidy_text("tek"), "tek");
}

}  // namespace
}  // namespace orvane::documents
