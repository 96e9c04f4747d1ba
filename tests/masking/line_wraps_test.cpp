// Values that run on over a line end, as text extracted from a document keeps its printed
// lines: found whole by the current detector, while blank lines, table rows, headings and
// short lines still keep values apart.
#include "masking/line_wraps.h"

#include <gtest/gtest.h>

#include "helpers.h"
#include "masking/detect.h"
#include "masking/words.h"

namespace orvane {
namespace {

using testing::all_kinds;
using K = EntityKind;

// The detected spans as (text, kind).
std::vector<std::pair<std::string, K>> detected(std::string_view text) {
  std::vector<std::pair<std::string, K>> out;
  for (const Candidate& c : detect(text, std::vector<DictEntry>{}, all_kinds())) {
    out.emplace_back(std::string(text.substr(c.start, c.end - c.start)), c.kind);
  }
  return out;
}

struct Value {
  std::string before;  // the rest of the line of running text the value ends
  std::string value;
  K kind;
  std::string after;
};

const Value kValues[] = {
    {"Müvekkilimiz adına dava dilekçesini imzalayan davacı ", "Ayşe Nur Yılmaz", K::Kisi,
     " ile yapılan görüşmede"},
    {"Sözleşmenin karşı tarafı olan ve borcunu ödemeyen ", "Kuzey Yıldızı Pazarlama Ltd. Şti.", K::Kurum,
     " tarafından gönderilen"},
    {"Davalının tebligata elverişli ve bilinen son adresi ",
     "Kocatepe Mahallesi Atatürk Caddesi No: 12 Daire: 4 Çankaya/Ankara", K::Adres,
     " olarak bildirilmiştir."},
    {"Kira bedelinin yatırılacağı banka hesabının numarası ", "TR33 0006 1005 1978 6457 8413 26", K::Vkn,
     " olup ödemeler"},
};

// The forms of a line end: alone, after a carriage return, after a trailing space, before
// one space of indent.
const std::string_view kLineEnds[][2] = {{"", "\n"}, {"\r", "\n"}, {" ", "\n"}, {"", "\n "}};

TEST(LineWraps, ValuesBrokenAtEachOfTheirSpacesAreFoundWhole) {
  for (const Value& v : kValues) {
    const std::string whole = v.before + v.value + v.after;
    ASSERT_EQ(detected(whole), (std::vector<std::pair<std::string, K>>{{v.value, v.kind}})) << whole;
    for (std::size_t space = v.value.find(' '); space != std::string::npos; space = v.value.find(' ', space + 1)) {
      for (const auto& [end_of_line, start_of_line] : kLineEnds) {
        const std::string broken =
            v.value.substr(0, space) + std::string(end_of_line) + std::string(start_of_line) + v.value.substr(space + 1);
        const std::string text = v.before + broken + v.after;
        EXPECT_EQ(detected(text), (std::vector<std::pair<std::string, K>>{{broken, v.kind}})) << text;
      }
    }
  }
}

TEST(LineWraps, BlankLinesTableRowsHeadingsAndShortLinesKeepValuesApart) {
  struct Case {
    std::string text;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      // A blank line ends a paragraph.
      {"Dava dilekçesini müvekkil adına imzalayan kişi Av. Ayşe\n\nYılmaz Sokak açıklaması",
       {"Ayşe"}},
      // Rows of a table.
      {"| Davacı vekili olarak görev yapan | Av. Selin Aydemir |\n| Mehmet Kaya | 2024 |",
       {"Selin Aydemir", "Mehmet Kaya"}},
      // A heading after running text.
      {"Duruşmaya davacı vekili olarak katılan Av. Selin Aydemir\nTANIK BEYANLARI VE DELİLLER",
       {"Selin Aydemir"}},
      // Short lines: a list of names, one a line.
      {"Taraflar:\nAv. Selin Aydemir\nMehmet Kaya\nZeynep Arslan", {"Selin Aydemir", "Mehmet Kaya", "Zeynep Arslan"}},
      // Columns aligned with spaces.
      {"Başvurucu vekili olarak katılan     : Av. Selin Aydemir\nKarşı taraf vekili olan kişi : Av. Kaan Oral",
       {"Selin Aydemir", "Kaan Oral"}},
      // List items and chat messages open records of their own.
      {"Tanık olarak dinlenmesi istenen kişi Av. Selin Aydemir\n2- Kaan Oral", {"Selin Aydemir", "Kaan Oral"}},
      {"[10:14] Yiğit: dilekçeyi bugün yazıp gönderelim mi Selin Aydemir\n[10:15] Damla: Olur",
       {"Yiğit", "Selin Aydemir", "Damla"}},
      // A sentence that ends a line.
      {"Dilekçe bugün Av. Selin Aydemir tarafından teslim edildi.\nKaan Oral ise gelmedi",
       {"Selin Aydemir", "Kaan Oral"}},
      // Two line ends with spaces between them are more than one space.
      {"Dava dilekçesini müvekkil adına imzalayan davacı Ayşe \n Yılmaz ile görüşüldü", {"Ayşe"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> texts;
    for (const auto& [text, kind] : detected(c.text)) texts.push_back(text);
    EXPECT_EQ(texts, c.expected) << c.text;
  }
}

// The joined text, and every word of it taken back to the same word of the text.
TEST(LineWraps, JoinedTextAndTheWayBack) {
  const std::string running = "Bu satır yeterince uzun bir düz metin satırıdır ve";
  struct Case {
    std::string text;
    std::string joined;  // the text itself when no line end wraps
  };
  const Case cases[] = {
      {"bir satır", "bir satır"},
      {"", ""},
      {running + "\ndevam eder", running + " devam eder"},
      {running + "\r\ndevam eder", running + " devam eder"},
      {running + " \ndevam eder", running + " devam eder"},
      {running + "\n devam eder\r\nve biter", running + " devam eder\r\nve biter"},
      {running + "\r\n" + running + "\r\nson", running + " " + running + " son"},
      {running + "\n\ndevam eder", running + "\n\ndevam eder"},
      {"Kısa satır\ndevam eder", "Kısa satır\ndevam eder"},
      {running + "\nBAŞLIK SATIRI", running + "\nBAŞLIK SATIRI"},
      {running + "\n| tablo | satırı |", running + "\n| tablo | satırı |"},
      {running + "\n  girintili", running + "\n  girintili"},
      {running + " \r\ndevam", running + " \r\ndevam"},
      // A line of a label and its value, then another; a sentence, not an abbreviation,
      // ending the line.
      {"For the Seller: Kasım Ayberk Tunç / Seda Tunç-Erol\nFor the Buyer: Malin Lindqvist",
       "For the Seller: Kasım Ayberk Tunç / Seda Tunç-Erol\nFor the Buyer: Malin Lindqvist"},
      {"Davacı: " + running + "\nDavalı vekili Av. Kaan Oral", "Davacı: " + running + " Davalı vekili Av. Kaan Oral"},
      {running + " görüşüldü.\nSonra", running + " görüşüldü.\nSonra"},
      {running + " Pazarlama Ltd.\nŞti. ile", running + " Pazarlama Ltd. Şti. ile"},
      {"BU SATIR YETERİNCE UZUN AMA HEPSİ BÜYÜK HARFLE YAZILMIŞ\ndevam eder",
       "BU SATIR YETERİNCE UZUN AMA HEPSİ BÜYÜK HARFLE YAZILMIŞ\ndevam eder"},
  };
  for (const Case& c : cases) {
    const JoinedLines lines(c.text);
    EXPECT_EQ(lines.text(), c.joined) << c.text;
    EXPECT_EQ(lines.joined(), c.joined != c.text) << c.text;
    const Words in_text(c.text);
    const Words in_joined(lines.text());
    ASSERT_EQ(in_text.size(), in_joined.size()) << c.text;
    for (std::size_t i = 0; i < in_text.size(); ++i) {
      EXPECT_EQ(lines.start_in_source(in_joined[i].start), in_text[i].start) << c.text << " word " << i;
      EXPECT_EQ(lines.end_in_source(in_joined[i].end), in_text[i].end) << c.text << " word " << i;
    }
  }
}

}  // namespace
}  // namespace orvane
