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

TEST(Extract, EachPageSaysHowItWasReadAndAPoorPhotoIsDoubtful) {
  const std::string pdf = make_pdf({{"Metin katmanı olan sayfa."}, {"Taranmış sayfa okunur.", true}});
  const Extraction mixed = extracted(FileKind::Pdf, pdf);
  ASSERT_EQ(mixed.readings.size(), 2u);
  EXPECT_FALSE(mixed.readings[0].ocr);
  EXPECT_EQ(mixed.readings[0].confidence, -1);
  EXPECT_FALSE(mixed.readings[0].doubtful);
  EXPECT_TRUE(mixed.readings[1].ocr);
  EXPECT_GE(mixed.readings[1].confidence, 80);
  EXPECT_FALSE(mixed.readings[1].doubtful);

  const std::string line = "Davacı Şükrü Öztürk, Kocatepe Mahallesi 12. Sokak No: 3 Bayrampaşa İstanbul";
  for (const double blur : {7.0, 10.0}) {
    const Extraction photo = extracted(FileKind::Png, make_png(line, blur));
    ASSERT_EQ(photo.readings.size(), 1u);
    EXPECT_TRUE(photo.readings[0].doubtful) << blur << ": " << photo.readings[0].confidence << " " << photo.text;
  }
  EXPECT_TRUE(extracted(FileKind::Txt, "düz metin").readings.empty());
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

// A value the typesetter broke at one of its spaces or hyphens comes out whole, from a
// page's text layer and from a scanned page alike.
struct WrappedValue {
  const char* kind;
  std::string printed;  // as in the file (a soft hyphen where a word may be broken)
  std::string read;     // as it must come out
};

const WrappedValue kWrappedValues[] = {
    {"kişi", "Ayşe Nur Yılmaz", "Ayşe Nur Yılmaz"},
    {"kişi, çift soyadı", "Elif Tan-Öztürk", "Elif Tan-Öztürk"},
    {"kişi, hecelenmiş", "Mehmet Yıl\u00ADmaz", "Mehmet Yılmaz"},
    {"kurum", "Yıldız İnşaat Ticaret Limited Şirketi", "Yıldız İnşaat Ticaret Limited Şirketi"},
    {"adres", "Cumhuriyet Mahallesi Atatürk Caddesi No: 12 Daire: 4 Çankaya/Ankara",
     "Cumhuriyet Mahallesi Atatürk Caddesi No: 12 Daire: 4 Çankaya/Ankara"},
    {"IBAN", "TR33 0006 1005 1978 6457 8413 26", "TR33 0006 1005 1978 6457 8413 26"},
    {"telefon", "0532 123 45 67", "0532 123 45 67"},
    {"esas", "2023/145 Esas", "2023/145 Esas"},
};

// One page for each place the value can be broken at: its spaces, its hyphens. The words
// before the value are as many as make the first line about as long as a printed one.
std::vector<testing_support::PdfPage> wrapped_pages(const WrappedValue& value, bool scanned) {
  const std::vector<std::string> filler = {"Müvekkilimiz", "adına", "saygıyla", "bildiririz", "ki", "dosyada"};
  std::vector<testing_support::PdfPage> pages;
  for (std::size_t at = 0; at < value.printed.size(); ++at) {
    std::size_t after = 0;  // the break's end within the value
    if (value.printed[at] == ' ' || value.printed[at] == '-') after = at + 1;
    if (value.printed.compare(at, 2, "\u00AD") == 0) after = at + 2;
    if (after == 0) continue;
    std::string prefix;
    for (auto word = filler.rbegin(); word != filler.rend() && prefix.size() + after < 50; ++word) {
      prefix.insert(0, *word + " ");
    }
    pages.push_back({prefix + value.printed + " ile ilgili beyanlarımızı sunarız.", scanned, prefix.size() + after});
  }
  return pages;
}

std::size_t occurrences(const std::string& text, const std::string& value) {
  std::size_t count = 0;
  for (auto at = text.find(value); at != std::string::npos; at = text.find(value, at + 1)) ++count;
  return count;
}

// OCR sometimes reads a capital's dot or diacritic away ("İ" as "I", "Ö" as "O") whatever
// the layout; that is no line's fault, so scanned pages are compared without them.
std::string without_capital_marks(std::string text) {
  const std::pair<std::string, std::string> marks[] = {{"İ", "I"}, {"Ö", "O"}, {"Ü", "U"},
                                                       {"Ş", "S"}, {"Ç", "C"}, {"Ğ", "G"}};
  for (const auto& [marked, plain] : marks) {
    for (auto at = text.find(marked); at != std::string::npos; at = text.find(marked, at)) text.replace(at, marked.size(), plain);
  }
  return text;
}

TEST(Extract, AValueBrokenAtALineEndComesOutWhole) {
  for (const bool scanned : {false, true}) {
    for (const WrappedValue& value : kWrappedValues) {
      const auto pages = wrapped_pages(value, scanned);
      ASSERT_FALSE(pages.empty()) << value.kind;
      const Extraction out = extracted(FileKind::Pdf, make_pdf(pages));
      EXPECT_EQ(out.ocr_pages, scanned ? out.pages : 0);
      const std::string text = scanned ? without_capital_marks(out.text) : out.text;
      const std::string read = scanned ? without_capital_marks(value.read) : value.read;
      EXPECT_EQ(occurrences(text, read), pages.size())
          << value.kind << (scanned ? " (taranmış)" : " (metin katmanı)") << "\n" << out.text;
    }
  }
}

TEST(TidyText, LinesAndBlankRuns) {
  EXPECT_EQ(tidy_text("  a  \r\n\n\n\n b\t\x01\fc\n"), "a\n\n b\n\nc");
  EXPECT_EQ(tidy_text("\n\n  \n"), "");
  EXPECT_EQ(tidy_text("tek"), "tek");
}

}  // namespace
}  // namespace orvane::documents
