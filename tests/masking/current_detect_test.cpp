// The current detector: each rule on the shapes Turkish legal text writes, and the values
// a conversation already knows.
#include "masking/detect.h"

#include <gtest/gtest.h>

#include <set>

#include "helpers.h"

namespace orvane {
namespace {

using testing::all_kinds;
using testing::Hit;
using K = EntityKind;

std::vector<Hit> found(std::string_view text, const std::vector<DictEntry>& dictionary = {},
                       std::span<const KnownValue> known = {}) {
  std::vector<Hit> out;
  for (const Candidate& c : detect(text, dictionary, all_kinds(), known)) {
    out.push_back({std::string(text.substr(c.start, c.end - c.start)), c.kind, c.confidence});
  }
  return out;
}

// The texts of the hits, for cases where the kind and source are not the point.
std::vector<std::string> spans(std::string_view text, const std::vector<DictEntry>& dictionary = {},
                               std::span<const KnownValue> known = {}) {
  std::vector<std::string> out;
  for (const Hit& h : found(text, dictionary, known)) out.push_back(h.text);
  return out;
}

struct Case {
  std::string text;
  std::vector<std::string> expected;
};

void expect_spans(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(spans(c.text), c.expected) << c.text;
}

TEST(CurrentDetect, IdentifierLeaksOfTheFirstDetector) {
  expect_spans({
      {"yazın: ayşe.kaya@örnek.com.tr", {"ayşe.kaya@örnek.com.tr"}},
      {"E-posta: şükrü.güngör@hukukçu.com.tr.", {"şükrü.güngör@hukukçu.com.tr"}},
      {"IBAN: TR 33 0006 1005 1978 6457 8413 26", {"TR 33 0006 1005 1978 6457 8413 26"}},
      {"iban tr33 0006 1005 1978 6457 8413 26 olup", {"tr33 0006 1005 1978 6457 8413 26"}},
      {"Tel: 532 418 22 90", {"532 418 22 90"}},
      {"Tel: (0312) 418 77 65", {"(0312) 418 77 65"}},
      {"Tel: 0 (505) 812 44 19", {"0 (505) 812 44 19"}},
      {"Tel: 5324189911", {"5324189911"}},
      {"dosya 2022/1234E. sayılı", {"2022/1234"}},
      {"2019/2020 dönemi", {}},
      {"18/05/2022 tarihli", {}},
  });
}

// Phones of every country, validated by the numbering plan of each (libphonenumber), Turkish
// service and call-centre numbers and landlines without the leading 0; dates, amounts,
// bare tax-number-like runs and case numbers stay what they are.
TEST(CurrentDetect, PhonesOfEveryCountry) {
  expect_spans({
      {"London office: +44 20 7946 0958.", {"+44 20 7946 0958"}},
      {"Büro Berlin, Tel. +49 30 12345678", {"+49 30 12345678"}},
      {"Portable : +33 6 12 34 56 78", {"+33 6 12 34 56 78"}},
      {"NY desk +1 (212) 555-0147 any time", {"+1 (212) 555-0147"}},
      {"Müşteri hizmetleri 0850 222 33 44 numarasıdır", {"0850 222 33 44"}},
      {"Ücretsiz hat 0800 211 00 00.", {"0800 211 00 00"}},
      {"Çağrı merkezi: 444 12 34", {"444 12 34"}},
      {"Tel: 212 555 66 77, faks: (0312) 418 77 65", {"212 555 66 77", "(0312) 418 77 65"}},
      {"Tel: 0 (505) 812 44 19", {"0 (505) 812 44 19"}},
      {"12.05.2024 tarihinde 1.250.000 TL ödendi", {}},
      {"Sipariş numarası 4512789034 olan ürün", {}},
      {"Sicil no 212345-6677, mobile +44 7700 900418", {"+44 7700 900418"}},
      {"Org. nr 556712-4471", {}},
      {"2024/12345 sayılı dosya, 0 (212) 555 66 77", {"2024/12345", "0 (212) 555 66 77"}},
  });
}

// IBANs of other countries, confirmed by their check digits; VAT and company numbers and a
// wrong check digit stay unmasked.
TEST(CurrentDetect, IbansOfEveryCountry) {
  expect_spans({
      {"IBAN: DE89 3704 0044 0532 0130 00 (BIC COBADEFFXXX)", {"DE89 3704 0044 0532 0130 00"}},
      {"IBAN DE89370400440532013000.", {"DE89370400440532013000"}},
      {"Account GB82 WEST 1234 5698 7654 32, Leeds", {"GB82 WEST 1234 5698 7654 32"}},
      {"Conto IT60 X054 2811 1010 0000 0123 456 presso", {"IT60 X054 2811 1010 0000 0123 456"}},
      {"Compte FR14 2004 1010 0505 0001 3M02 606", {"FR14 2004 1010 0505 0001 3M02 606"}},
      {"IBAN: DE88 3704 0044 0532 0130 00", {}},
      {"USt-IdNr. DE 123456789, Partita IVA IT 01234567890", {}},
  });
}

// A double surname joined by a hyphen is one name, found whole and by its parts; a hyphen
// between other words joins nothing to a name.
TEST(CurrentDetect, HyphenatedSurnamesWhole) {
  expect_spans({
      {"Davacı Deniz Kaya-Erdem vekili aracılığıyla", {"Deniz Kaya-Erdem"}},
      {"Av. Gülizar Demir-Akın'ın beyanı", {"Gülizar Demir-Akın"}},
      {"Davacı Deniz Kaya-Erdem ile görüşüldü; Kaya-Erdem kabul etti.", {"Deniz Kaya-Erdem", "Kaya-Erdem"}},
      {"Davacı Deniz Kaya - Erdem ile", {"Deniz Kaya"}},
      {"Ankara-İstanbul seferinde Mehmet Kaya-ile", {"Mehmet Kaya"}},
  });
}

// Companies of other countries by their legal forms, and unions; "AB" (the European Union
// in Turkish text) and public bodies are no company.
TEST(CurrentDetect, ForeignLegalFormsAndUnions) {
  expect_spans({
      {"sözleşme ile Alpina Präzisionstechnik AG arasında", {"Alpina Präzisionstechnik AG"}},
      {"the buyer Hartley & Finch Ltd. agrees", {"Hartley & Finch Ltd."}},
      {"Lieferant ist Müller Bau GmbH, vertreten", {"Müller Bau GmbH"}},
      {"supplied by Brightline Software Inc. under", {"Brightline Software Inc."}},
      {"vervoerder Van Dijk Logistics B.V. heeft", {"Van Dijk Logistics B.V."}},
      {"üyesi olduğu Birleşik Depo ve Lojistik İşçileri Sendikası aracılığıyla",
       {"Birleşik Depo ve Lojistik İşçileri Sendikası"}},
      {"Türkiye ve AB arasındaki müzakereler", {}},
      // Private schools and hospitals by "Özel"; public ones stay unmasked.
      {"öğrencisi olduğu Özel Yakamoz Koleji müdürlüğüne", {"Özel Yakamoz Koleji"}},
      {"tedavi gördüğü Özel Pınarbaşı Tıp Merkezi ile", {"Özel Pınarbaşı Tıp Merkezi"}},
      {"sevk edildiği Ankara Şehir Hastanesi ve Kızılay Anadolu Lisesi", {}},
  });
}

TEST(CurrentDetect, CitedHigherCourtDecisionsAreNoCaseNumbers) {
  expect_spans({
      {"Yargıtay 9. Hukuk Dairesi'nin 2015/12345 E., 2016/6789 K. sayılı kararı", {}},
      {"Danıştay 8. Dairesi'nin 2018/3321 E. sayılı kararı", {}},
      {"DOSYA NO: 2023/512 E.", {"2023/512"}},
      {"12.02.2024 tarihli ve 2024/14 sayılı işlem", {}},
  });
}

TEST(CurrentDetect, CompaniesWithTheirLegalForm) {
  expect_spans({
      {"davalı Mavi Ufuk Lojistik ve Dış Ticaret Ltd. Şti. ile", {"Mavi Ufuk Lojistik ve Dış Ticaret Ltd. Şti."}},
      {"ASLAN & ORHAN MİMARLIK LTD. ŞTİ.", {"ASLAN & ORHAN MİMARLIK LTD. ŞTİ."}},
      {"Kartal & Çınar Danışmanlık Koll. Şti. adına", {"Kartal & Çınar Danışmanlık Koll. Şti."}},
      {"Kaya Tekstil Kom. Şti.", {"Kaya Tekstil Kom. Şti."}},
      {"Körfez Tekstil Konfeksiyon San. ve Tic. Ltd. Şti.", {"Körfez Tekstil Konfeksiyon San. ve Tic. Ltd. Şti."}},
      {"Marmara Konut Yapı Kooperatifi", {"Marmara Konut Yapı Kooperatifi"}},
      {"Toprak Koruma Vakfı ve Yeşil Adımlar Derneği", {"Toprak Koruma Vakfı", "Yeşil Adımlar Derneği"}},
      {"Tuna Gayrimenkul Geliştirme A. Ş.'nin", {"Tuna Gayrimenkul Geliştirme A. Ş."}},
      {"Borçlunun Türkiye İş Bankası A.Ş. nezdindeki", {"Türkiye İş Bankası A.Ş."}},
  });
}

// Businesses named by their owner and trade, without a legal form; an institution's or a
// law's name that holds a trade word is none.
TEST(CurrentDetect, TradeNamesWithoutALegalForm) {
  expect_spans({
      {"Alıcı Demirtaş Market ile anlaştı.", {"Demirtaş Market"}},
      {"Fatura Demir Oto Yıkama adına kesildi.", {"Demir Oto Yıkama"}},
      {"vekili Bayram Hukuk ve Danışmanlık ile", {"Bayram Hukuk ve Danışmanlık"}},
      {"Türk Ticaret Kanunu uyarınca", {}},
      {"Medeni Hukuk açısından", {}},
      {"İstanbul Lojistik merkezinde", {}},
  });
}

TEST(CurrentDetect, WholeAddresses) {
  expect_spans({
      {"Caferağa Mah. Moda Cad. No: 112/4 Kadıköy/İstanbul adresinde",
       {"Caferağa Mah. Moda Cad. No: 112/4 Kadıköy/İstanbul"}},
      {"Konutkent Mah. 2954. Sokak No: 7 Çankaya/Ankara.", {"Konutkent Mah. 2954. Sokak No: 7 Çankaya/Ankara"}},
      {"Kazım Dirik Mah. 372/3 Sokak No: 8 Daire: 5 Bornova / İZMİR",
       {"Kazım Dirik Mah. 372/3 Sokak No: 8 Daire: 5 Bornova / İZMİR"}},
      {"Bağdat Cad. Gül Apt. No:204 D:7 Kadıköy/İstanbul", {"Bağdat Cad. Gül Apt. No:204 D:7 Kadıköy/İstanbul"}},
      {"Rıhtım Cad. No: 51 Kat: 2 34716 Kadıköy/İstanbul", {"Rıhtım Cad. No: 51 Kat: 2 34716 Kadıköy/İstanbul"}},
      {"Borçlunun Batıkent Mah. 1840. Cad. No: 26/11 Yenimahalle/ANKARA adresindeki",
       {"Batıkent Mah. 1840. Cad. No: 26/11 Yenimahalle/ANKARA"}},
      // The line ends the address; a lone neighbourhood or a road name is none.
      {"Moda Cad. No: 5\nAhmet Bey", {"Moda Cad. No: 5", "Ahmet"}},
      {"Meltem Mahallesi, 2871 ada, 4 parsel", {}},
      // A title that begins a neighbourhood's name; a district written before it.
      {"Daire: Mimar Sinan Mah. Yunus Emre Cad. No: 9 Üsküdar/İstanbul",
       {"Mimar Sinan Mah. Yunus Emre Cad. No: 9 Üsküdar/İstanbul"}},
      {"Bursa ili Osmangazi ilçesi, Hamitler Mah. Yeşilyayla Sok. No: 11 adresindeki",
       {"Bursa ili Osmangazi ilçesi, Hamitler Mah. Yeşilyayla Sok. No: 11"}},
      {"Av. Sinan Mah. No: 3", {"Sinan Mah. No: 3"}},
      // A label before a colon is not the neighbourhood's name.
      {"Tebligat: Caferağa Mah. Moda Cad. No: 4", {"Caferağa Mah. Moda Cad. No: 4"}},
      {"Yazışma:Caferağa Mahallesi Moda Caddesi No: 4", {"Caferağa Mahallesi Moda Caddesi No: 4"}},
      {"Eskişehir Yolu üzerinde", {}},
  });
}

// Addresses end with their postcode, town and country, written after commas; other
// countries' addresses are found by their street and house number.
TEST(CurrentDetect, AddressesWithTheirTownAndCountry) {
  expect_spans({
      {"Merkez: Büyükdere Cad. No: 127 Kat: 9, 34394 Şişli/İstanbul, Türkiye", {"Büyükdere Cad. No: 127 Kat: 9, 34394 Şişli/İstanbul, Türkiye"}},
      {"Adres: Hauptstraße 5, 10115 Berlin, Deutschland", {"Hauptstraße 5, 10115 Berlin, Deutschland"}},
      {"Çay Mahallesi Liman Cad. No: 46/B, 33020 Akdeniz/Mersin, Turkey", {"Çay Mahallesi Liman Cad. No: 46/B, 33020 Akdeniz/Mersin, Turkey"}},
      // Villages; a land registry's parcel described by its place is no address.
      {"İkametgah: Yeşilyurt Köyü Çamlık Mevkii Küme Evleri No: 12 Merzifon/Amasya", {"Yeşilyurt Köyü Çamlık Mevkii Küme Evleri No: 12 Merzifon/Amasya"}},
      {"Taşınmaz Kızılcaören Köyü Harmanyeri Mevkii 112 ada 4 parselde", {}},
      {"Taşınmaz Caferağa Mahallesi 1452 ada 7 parsel", {}},
      {"Storgatan 14, 411 38 Göteborg, Sweden", {"Storgatan 14, 411 38 Göteborg, Sweden"}},
      {"at 22 Carlow Street, Leeds LS2 7QT, United Kingdom.", {"22 Carlow Street, Leeds LS2 7QT, United Kingdom"}},
      {"1450 Alaskan Way, Suite 410, Seattle, WA 98101, USA", {"1450 Alaskan Way, Suite 410, Seattle, WA 98101, USA"}},
      // A street word with nothing of an address after it, and a town that is no place
      // without a postcode or country after it, stay out.
      {"We walked down Main Street yesterday.", {}},
      {"Atatürk Cad. No: 5, Ahmet Bey ile görüşüldü.", {"Atatürk Cad. No: 5", "Ahmet"}},
  });
}

TEST(CurrentDetect, NamesInContext) {
  expect_spans({
      {"Davalı şirket yetkilisi Kasım Yıldırım ile görüşüldü.", {"Kasım Yıldırım"}},
      {"DAVACI : Hüseyin OCAK", {"Hüseyin OCAK"}},
      {"Av. Zeynep Ş. KOÇ ile", {"Zeynep Ş. KOÇ"}},
      {"KEŞİDECİ : Fatma (ÖZDEMİR) ARSLAN - T.C.", {"Fatma (ÖZDEMİR) ARSLAN"}},
      {"AYŞE GÜL ERDEM'in iddiaları", {"AYŞE GÜL ERDEM"}},
      {"Merhaba Murat Bey,", {"Murat"}},
      {"Stajyer Ece: Geldi.", {"Ece"}},
      {"Teşekkürler,\nSelin", {"Selin"}},
      // A line break and a table column are never crossed.
      {"Selin\nAydemir", {"Selin"}},
      {"| Hatice Kaya   | Yavuz Demir |", {"Hatice Kaya", "Yavuz Demir"}},
      // Common words that are also given names need a cue: a role, a label, a chat speaker.
      {"Müşterek çocuk Ela'nın velayeti; Ela gözlü", {"Ela"}},
      {"kızı Buse gelecek, Buse gelecek", {"Buse"}},
      {"Ana Adı : Saniye", {"Saniye"}},
      {"[09:01] Gökçe: Günaydın", {"Gökçe"}},
      {"12.03.2024 09:01 - Damla: tamam", {"Damla"}},
      {"[09:01] Duruşma: ertelendi", {}},
      {"Davalı Hazine ile davalı Devlet; kızı Okula gitti", {}},
      // A short all-caps surname after an all-caps given name; the codes stay acronyms.
      {"VEKİLİ : Av. SELÇUK ARAS", {"SELÇUK ARAS"}},
      {"DAVACI ALİ HMK uyarınca", {"ALİ"}},
      // Months and weekdays: names only beside one.
      {"16 Ocak 2025 Perşembe günü", {}},
      {"Sevgi Ocak ve Pazar Eren", {"Sevgi Ocak", "Pazar Eren"}},
  });
}

// Chat and SMS text typed in lower case, often without Turkish letters: names and
// addresses are told by their words, a common word only with a cue.
TEST(CurrentDetect, TypedInLowerCase) {
  expect_spans({
      // A word that can only be a name, or a given name that is no common word.
      {"bugun ozdemir ile gorustuk", {"ozdemir"}},
      {"erdal aradi mi", {"erdal"}},
      // A given name that is also a common word needs its cue; "ile" follows any noun.
      {"oglum tolga aksam gelir", {"tolga"}},
      {"hakan diye biri imzaladi", {"hakan"}},
      {"dr umut bahar stres yasamasin dedi", {"umut bahar"}},
      {"umut ederim yarin gelir", {}},
      {"kuzey yildizi pazarlama ile gorustuk", {}},
      // A chat line's speaker, with a common word at its end left out.
      {"[14.10.2025 09:12] sukru ocak: gunaydin", {"sukru ocak"}},
      {"[14.10.2025 09:15] fatmagul muhasebe: tamam", {"fatmagul"}},
      // Titles and words after a name are none.
      {"avukat hanim aradi", {}},
      // A line with capitalised words is read by the other rules.
      {"Bugün tolga ile görüştük.", {}},
      // Addresses: the neighbourhood, the street and door, the district and province.
      {"kocatepe mh 18 sk no 7 d 4 cankaya benim evim", {"kocatepe mh 18 sk no 7 d 4 cankaya"}},
      {"adresi kayasehir mh. 57. sk. no:12 basaksehir istanbul, elektrik", {"kayasehir mh. 57. sk. no:12 basaksehir istanbul"}},
      {"kocatepe mh oturuyor", {}},
  });
}

// A person or company the text names properly is found again where it is typed in lower
// case or without Turkish letters; a part that is also a common word only with a cue.
TEST(CurrentDetect, WrittenAgainInLowerCase) {
  const std::string text =
      "Müvekkil Şükrü Ocak, eşi Güneş Ocak. Borçlu Toprak Yapı Market Ltd. Şti.\n"
      "[14.10.2025 09:12] nurettin: sukru ocak borcunu odemedi\n"
      "[14.10.2025 09:13] nurettin: toprak yapi market hala odemedi, esim gunes biliyor\n"
      "[14.10.2025 09:14] nurettin: gunes batmadan gel, kis gelmeden\n";
  const std::vector<std::string> got = spans(text);
  const std::multiset<std::string> hits(got.begin(), got.end());
  EXPECT_EQ(hits.count("sukru ocak"), 1u) << ::testing::PrintToString(got);
  EXPECT_EQ(hits.count("toprak yapi market"), 1u) << ::testing::PrintToString(got);
  EXPECT_EQ(hits.count("gunes"), 1u) << "only the one after esim: " << ::testing::PrintToString(got);
  EXPECT_EQ(hits.count("kis"), 0u) << ::testing::PrintToString(got);
}

// A month, weekday or season that is part of a known name stays a date where it stands as
// one, and is the name elsewhere.
TEST(CurrentDetect, PartsThatAreDatesStayDates) {
  const std::string text =
      "Davacı Nurettin Kış ve Şükrü Ocak. Kış aylarında ödeme yapılmadı; 5 Ocak 2025 tarihinde "
      "Kış'ın hesabına yatırıldı, ayrıca Ocak ile görüşüldü.";
  const std::vector<std::string> got = spans(text);
  EXPECT_EQ(got, (std::vector<std::string>{"Nurettin Kış", "Şükrü Ocak", "Kış", "Ocak"}));
}

// Foreign parties in e-mails and contracts: given names of other languages make a name
// beside another name word, never alone; English phrases and salutations are no names.
TEST(CurrentDetect, ForeignNamesAndEnglishPhrases) {
  expect_spans({
      {"Dear Mr Hans Müller,", {"Hans Müller"}},
      {"The agreement was signed by Malin Lindqvist.", {"Malin Lindqvist"}},
      {"The Distribution Agreement and the Original Message follow.", {}},
      {"London office: closed.", {}},
      {"INTERNATIONAL SALES CONTRACT", {}},
      // A name whose given name is also an English word, and one with an elided article.
      {"Peter Olufemi signed.", {"Peter Olufemi"}},
      {"Contact: James O'Connor and Kevin D'Amato.", {"James O'Connor", "Kevin D'Amato"}},
      {"The Grant Agreement was signed.", {}},
      // A country is no name, and an occupation or role before a name is none of it.
      {"Müvekkil İsviçre'de yaşar.", {}},
      {"Makine Mühendisi Yağmur Sönmez imzaladı.", {"Yağmur Sönmez"}},
      {"Başvurucu Şeyma Taş Demir, beyan etmiştir.", {"Şeyma Taş Demir"}},
      // An apostrophe before a suffix still ends the name.
      {"Davacı Ayşe Yılmaz'ın evi", {"Ayşe Yılmaz"}},
  });
}

// Initials for a person in a person's context, and again wherever they stand; abbreviations
// written like initials never.
TEST(CurrentDetect, InitialsForAPerson) {
  expect_spans({
      {"Müvekkilin oğlu A.O. okulda yaralandı; A.O.'yu duvara itmiş.", {"A.O.", "A.O."}},
      {"Olayı sınıf arkadaşları M.Ç. ve E.K. görmüştür.", {"M.Ç.", "E.K."}},
      {"MAĞDUR ÇOCUK : A.O. (2013 doğumlu)", {"A.O."}},
      {"T.C. Kimlik No: 12; şirket unvanı A.Ş. ile biter; Av. K.H.", {}},
      {"Rapor A.B. standardına göre hazırlandı.", {}},
  });
}

// A given name that is also a common word is a name beside a surname, never alone.
TEST(CurrentDetect, GivenNamesThatAreCommonWords) {
  expect_spans({
      {"Tanık Elvan Demirel dinlendi.", {"Elvan Demirel"}},
      {"Danışman Su Ertem katıldı.", {"Su Ertem"}},
      {"Su baskını oldu.", {}},
      {"Elvan renkli bir afiş.", {}},
  });
}

TEST(CurrentDetect, LegalLanguageIsNoName) {
  expect_spans({
      {"Türk Borçlar Kanunu'nun 315. maddesi", {}},
      {"Adli Tıp Kurumu raporu", {}},
      {"DAVA DİLEKÇESİ, TEBLİĞ TARİHİ ve CEVAP DİLEKÇESİ", {}},
      {"Sayın Mahkemenizin ara kararı", {}},
      {"\"Pacta Sunt Servanda\" ilkesi", {}},
      {"Kaza Tespit Tutanağı", {}},
      {"SONUÇ VE İSTEM: Davanın KABULÜNE", {}},
  });
}

TEST(CurrentDetect, KnownValuesReappearFoldedWithSuffixesAndByTheirParts) {
  const std::vector<DictEntry> dictionary = {{"Ayşe Yılmaz", K::Kisi}};
  const std::vector<KnownValue> table = {{"Mehmet Karaca", K::Kisi}, {"Kuzey Yıldızı Pazarlama", K::Kurum}};
  EXPECT_EQ(spans("AYŞE YILMAZ'ın dosyası; Yılmaz ailesi; ayşe yılmaz", dictionary),
            (std::vector<std::string>{"AYŞE YILMAZ", "Yılmaz", "ayşe yılmaz"}));
  EXPECT_EQ(spans("KUZEY YILDIZI PAZARLAMA'da çalışan Karaca, mehmet karaca", {}, table),
            (std::vector<std::string>{"KUZEY YILDIZI PAZARLAMA", "Karaca", "mehmet karaca"}));
  // A part found in the same text.
  EXPECT_EQ(spans("Davacı Kerem Aydemir ile görüştük. Kerem'in annesi"),
            (std::vector<std::string>{"Kerem Aydemir", "Kerem"}));
  // Lower-case words are never parts ("kara para").
  EXPECT_EQ(spans("Hanife Kara ile kara para", {}), (std::vector<std::string>{"Hanife Kara"}));
}

TEST(CurrentDetect, FindsSomethingInEveryKind) {
  const std::string text =
      "DAVACI : Selin Aydemir (TC 10000000146), Moda Cad. No: 5 Kadıköy/İstanbul, "
      "selin@ornek.com, 0532 123 45 67, VKN 1234567890, Mavi Deniz Ltd. Şti., 2024/187 E.";
  std::set<K> kinds;
  for (const Hit& h : found(text)) kinds.insert(h.kind);
  EXPECT_EQ(kinds, (std::set<K>{K::Tckn, K::Vkn, K::Tel, K::Esas, K::Kisi, K::Kurum, K::Adres}));
}

}  // namespace
}  // namespace orvane
