/*
 * Runs the masking command in process, with string streams in place of the standard ones, and
 * compares the returned status, the output and the error text with what is expected. Input arrives
 * either through the input stream or as a temporary file named in the arguments. Successful runs
 * are compared as exact text in plain mode and as parsed values in JSON mode. Failing runs are
 * matched on a fragment of their message.
 */
#include "app/mask_cli.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "core/json.h"

namespace orvane {
namespace {

struct CliRun {
  int status;
  std::string out;
  std::string err;
};

// `args` holds the options alone, without a program name. The streams are new for each call, so no
// run sees text left by an earlier one.
CliRun run(const std::vector<std::string>& args, const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  const int status = mask_cli(args, in, out, err);
  return {status, out.str(), err.str()};
}

// Keeps a file on disk for as long as the object lives, so it must outlive each run that is given
// its path. The process id in the name separates test processes running at once, and the counter
// separates files within one process.
class TempFile {
 public:
  explicit TempFile(const std::string& content) {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("orvane-mask-cli-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    // The unnamed stream is closed at the end of this statement, so the content is written out
    // before a run opens the path.
    std::ofstream(path_, std::ios::binary) << content;
  }
  ~TempFile() { std::filesystem::remove(path_); }
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

const std::string kLetter =
    "Sayın Selin Aydemir (TC 10000000146), Atatürk Mah. Lale Sok. No: 4 adresinde.\n";

TEST(MaskCli, PlainDefaults) {
  const CliRun r = run({}, kLetter);
  EXPECT_EQ(r.status, 0) << r.err;
  // The current detector, every kind on: the whole address is one value.
  EXPECT_EQ(r.out, "Sayın [KİŞİ_1] (TC [TCKN_1]), [ADRES_1] adresinde.\n");
  EXPECT_EQ(r.err, "");
  // The seed detector, unchanged: addresses off, the two-word street names read as names.
  const CliRun seed = run({"--detector", "seed"}, kLetter);
  EXPECT_EQ(seed.status, 0) << seed.err;
  // "Atatürk Mah" becomes [KİŞİ_2] and "Lale Sok" [KİŞİ_3], their full stops left in place.
  // Numbers count up within a kind, so the TCKN between them is still 1.
  EXPECT_EQ(seed.out, "Sayın [KİŞİ_1] (TC [TCKN_1]), [KİŞİ_2]. [KİŞİ_3]. No: 4 adresinde.\n");
  EXPECT_EQ(run({"--detector", "current"}, kLetter).out, r.out);
}

// A text many read chunks long arrives whole, from the standard input as from a file.
TEST(MaskCli, LongInputIsReadWhole) {
  std::string text;
  std::string expected;
  // kLetter is 80 bytes in UTF-8, so this makes 240,000 bytes. The same values recur on each line
  // and keep number 1 throughout.
  for (int i = 0; i < 3000; ++i) {
    text += kLetter;
    expected += "Sayın [KİŞİ_1] (TC [TCKN_1]), [ADRES_1] adresinde.\n";
  }
  text += "Son satır";  // no line feed at the end
  expected += "Son satır";
  const CliRun piped = run({}, text);
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, expected);
  const TempFile file(text);
  const CliRun from_file = run({"--in", file.path()}, "");
  EXPECT_EQ(from_file.status, 0) << from_file.err;
  EXPECT_EQ(from_file.out, expected);
  const TempFile empty("");
  const CliRun nothing = run({"--in", empty.path()}, "");
  EXPECT_EQ(nothing.status, 0) << nothing.err;
  EXPECT_EQ(nothing.out, "");
}

TEST(MaskCli, RuleListAndDictionaryFile) {
  // Each entry is a kind, a tab and a value. The carriage return and the blank line must do no
  // harm, and "lale sok." must match "Lale Sok." despite the case.
  const TempFile dict("kurum\tlale sok.\r\n\nkisi\tAtatürk\n");
  const TempFile text(kLetter);
  const CliRun r = run({"--in", text.path(), "--dictionary", dict.path(), "--rules", "adres,kurum"}, "");
  EXPECT_EQ(r.status, 0) << r.err;
  // The dictionary's kisi entry is off with the kind; its kurum entry beats the address,
  // whose other parts stay masked.
  EXPECT_EQ(r.out, "Sayın Selin Aydemir (TC 10000000146), [ADRES_1]. [KURUM_1] [ADRES_2] adresinde.\n");
  const CliRun seed = run({"--detector", "seed", "--in", text.path(), "--dictionary", dict.path(),
                           "--rules", "adres,kurum"}, "");
  // Here the first address takes in the full stop of "Mah.", and "No: 4" stays, where the current
  // detector masks it as [ADRES_2].
  EXPECT_EQ(seed.out, "Sayın Selin Aydemir (TC 10000000146), [ADRES_1] [KURUM_1] No: 4 adresinde.\n");
  // An empty list turns every kind off; it does not fall back to the defaults.
  const CliRun none = run({"--rules", ""}, kLetter);
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, kLetter);
}

TEST(MaskCli, JsonRequest) {
  const Json request = {
      {"text", "Selin Aydemir ve SELİN AYDEMİR, Orvane'den. 2024/187"},
      {"dictionary", Json::array({{{"value", "orvane"}, {"kind", "kurum"}},
                                  {{"value", "selin aydemir"}, {"kind", {{"kisi", nullptr}}}}})},
      {"rules", {{"kisi", true}, {"kurum", true}, {"esas", false}}},
  };
  const CliRun r = run({"--json"}, request.dump());
  // Stops the test here on failure, since parsing an empty output would throw and hide the error
  // text.
  ASSERT_EQ(r.status, 0) << r.err;
  // Offsets are UTF-8 bytes: "SELİN AYDEMİR" has 13 letters and spaces, but each İ takes two
  // bytes, so it runs from 17 to 32. Three spans give two entries, because both spellings share a
  // token and the first is kept as "real".
  const Json expected = Json::parse(R"({
    "masked": "[KİŞİ_1] ve [KİŞİ_1], [KURUM_1]'den. 2024/187",
    "replaced": 3,
    "entries": [
      {"token": "[KİŞİ_1]", "real": "Selin Aydemir", "kind": "kisi", "kindLabel": "KİŞİ ADI"},
      {"token": "[KURUM_1]", "real": "Orvane", "kind": "kurum", "kindLabel": "KURUM"}
    ],
    "spans": [
      {"start": 0, "end": 13, "kind": "kisi", "confidence": 100},
      {"start": 17, "end": 32, "kind": "kisi", "confidence": 100},
      {"start": 34, "end": 40, "kind": "kurum", "confidence": 100}
    ]})");
  EXPECT_EQ(Json::parse(r.out), expected);
  // The parser skips trailing white space, so the final line feed needs its own check.
  EXPECT_EQ(r.out.back(), '\n');
}

TEST(MaskCli, JsonDefaultsAndMasterSwitch) {
  const CliRun on = run({"--json"}, R"({"text": "Adres: Gül Sokak 5, tel 0532 123 45 67"})");
  ASSERT_EQ(on.status, 0) << on.err;
  EXPECT_EQ(Json::parse(on.out)["masked"], "Adres: [ADRES_1], tel [TEL_1]");
  const CliRun off = run({"--json"}, R"({"text": "0532 123 45 67", "enabled": false})");
  ASSERT_EQ(off.status, 0) << off.err;
  EXPECT_EQ(Json::parse(off.out),
            Json::parse(R"({"masked": "0532 123 45 67", "replaced": 0, "entries": [], "spans": []})"));
}

TEST(MaskCli, BadInputIsStatusTwoWithAMessage) {
  const TempFile bad_dict("kisi Selin\n");
  const TempFile unknown_dict("insan\tSelin\n");
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string message;
  };
  // "\xFF" never occurs in UTF-8, and "\xC3" is a lead byte with nothing after it. "tckn," fails
  // because the comma leaves an empty id behind it.
  const Case cases[] = {
      {{"--json"}, "{\"text\": ", "geçersiz JSON"},
      {{"--json"}, "[1]", "nesne"},
      {{"--json"}, "{}", "`text`"},
      {{"--json"}, R"({"text": 5})", "`text`"},
      {{"--json"}, "{\"text\": \"a\xFF\"}", "UTF-8"},
      {{"--json"}, R"({"text": "a", "rules": {"iban": true}})", "Geçersiz kural kimliği: iban"},
      {{"--json"}, R"({"text": "a", "rules": {"tel": 1}})", "rules.tel"},
      {{"--json"}, R"({"text": "a", "dictionary": [{"value": "x", "kind": "insan"}]})", "insan"},
      {{"--json"}, R"({"text": "a", "dictionary": [{"value": "x"}]})", "`kind`"},
      {{"--json"}, R"({"text": "a", "enabled": "yes"})", "`enabled`"},
      {{}, "a\xC3", "UTF-8"},
      {{"--rules", "tckn,iban"}, "a", "Geçersiz kural kimliği: iban"},
      {{"--rules", "tckn,"}, "a", "Geçersiz kural kimliği"},
      {{"--dictionary", bad_dict.path()}, "a", ":1:"},
      {{"--dictionary", unknown_dict.path()}, "a", "insan"},
      {{"--dictionary", "/nonexistent/sozluk.txt"}, "a", "okunamadı"},
      {{"--in"}, "a", "--in"},
      {{"--verbose"}, "a", "bilinmeyen seçenek"},
      {{"--json", "--rules", "tckn"}, "{}", "--json"},
      {{"--detector", "eski"}, "a", "bilinmeyen algılayıcı: eski"},
  };
  for (const Case& c : cases) {
    const CliRun r = run(c.args, c.input);
    EXPECT_EQ(r.status, 2) << c.input;
    // A refused run must leave nothing on the output, not even part of the text.
    EXPECT_EQ(r.out, "") << c.input;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.input << " -> " << r.err;
  }
}

}  // namespace
}  // namespace orvane
