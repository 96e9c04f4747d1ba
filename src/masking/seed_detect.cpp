#include "masking/seed_detect.h"

#include <algorithm>

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <mutex>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include <unicode/uchar.h>

#include "masking/regex.h"
#include "masking/turkish.h"

namespace orvane {

namespace {

// The patterns as written; compiled through `Regex`, which gives \b, \s and $ their
// Unicode meaning.
constexpr std::string_view kTckn = R"(\b[1-9][0-9]{10}\b)";
constexpr std::string_view kIban = R"(\bTR[0-9]{2}(?:[ ]?[0-9A-Z]{4}){5}[ ]?[0-9A-Z]{2}\b)";
constexpr std::string_view kVkn = R"(\b[0-9]{10}\b)";
constexpr std::string_view kEmail = R"([A-Za-z0-9._%+\-]+@[A-Za-z0-9.\-]+\.[A-Za-z]{2,})";
constexpr std::string_view kPhone =
    R"((?:\+90|0)[ \-.]?\(?[0-9]{3}\)?[ \-.]?[0-9]{3}[ \-.]?[0-9]{2}[ \-.]?[0-9]{2}\b)";
constexpr std::string_view kEsas = R"(\b(?:19|20)[0-9]{2}\s*/\s*[0-9]{1,6}\b)";
constexpr std::string_view kYearRange = R"(^(?:19|20)[0-9]{2}\s*/\s*(?:19|20)[0-9]{2}$)";
constexpr std::string_view kKurum =
    R"(\b[A-ZÇĞİÖŞÜ][\p{Ll}\p{Lu}]*(?:\s+[A-ZÇĞİÖŞÜ][\p{Ll}\p{Lu}]*){0,4}\s+(?:A\.\s?Ş\.?|Ltd\.?\s*Şti\.?|Limited\s+Şirketi|Anonim\s+Şirketi))";
constexpr std::string_view kAdres =
    R"(\b\p{L}+\s+(?:Mah\.|Mahallesi|Cad\.|Caddesi|Sok\.|Sokak|Bulvarı|Blv\.)(?:[^\n.]{0,60}?No[:.]?\s*[0-9]+[/\-0-9A-Za-z]*)?)";
constexpr std::string_view kTitledName =
    R"((?:Sayın|Av\.|Avukat|Dr\.|Prof\.|Doç\.)\s+([A-ZÇĞİÖŞÜ][\p{Ll}\p{Lu}]+(?:\s+[A-ZÇĞİÖŞÜ][\p{Ll}\p{Lu}]+){0,2}))";
constexpr std::string_view kCapitalRun =
    R"(\b[A-ZÇĞİÖŞÜ][\p{Ll}\p{Lu}]+(?:\s+[A-ZÇĞİÖŞÜ][\p{Ll}\p{Lu}]+){1,2}\b)";

constexpr std::array<std::string_view, 133> kStopwordStems = {
    "asliye",   "hukuk",     "yargıtay",  "danıştay",  "anayasa",     "adliye",    "müdürlük",
    "savcılık", "cumhuriyet", "başsavcılık", "hakimlik", "noter",     "mahkeme",   "kanun",
    "madde",    "tebligat",  "tensip",    "duruşma",   "celse",       "dosya",     "ilam",
    "tedbir",   "ihtar",     "temyiz",    "istinaf",   "itiraz",      "bölge",     "daire",
    "icra",     "baro",      "davacı",    "davalı",    "vekil",       "müvekkil",  "borçlu",
    "alacaklı", "sanık",     "katılan",   "müşteki",   "bilirkişi",   "tanık",     "taraf",
    "talep",    "istem",     "sonuç",     "açıklama",  "dilekçe",     "sözleşme",  "şartname",
    "teknik",   "rapor",     "evrak",     "yazışma",   "ekler",       "yapım",     "revize",
    "gereğince", "uyarınca", "imzalı",    "tarihli",   "anonim",      "limited",   "şirket",
    "inşaat",   "sanayi",    "ticaret",   "holding",   "banka",       "lojistik",  "otomotiv",
    "tekstil",  "enerji",    "turizm",    "sayın",     "avukat",      "profesör",  "doçent",
    "türkiye",  "ankara",    "istanbul",  "izmir",     "bursa",       "antalya",   "adana",
    "konya",    "gaziantep", "kayseri",   "mersin",    "eskişehir",   "samsun",    "trabzon",
    "diyarbakır", "mahalle", "cadde",     "sokak",     "bulvar",      "apartman",  "esas",
    "karar",    "dava",      "konu",      "ceza",      "gıda",        "grup",      "bank",
    "blok",     "kat",       "no",        "av",        "dr",          "sn",        "ek",
    "il",       "vs",        "ocak",      "şubat",     "mart",        "nisan",     "mayıs",
    "haziran",  "temmuz",    "ağustos",   "eylül",     "ekim",        "kasım",     "aralık",
    "pazartesi", "salı",     "çarşamba",  "perşembe",  "cuma",        "cumartesi", "pazar",
};

static_assert(std::ranges::none_of(kStopwordStems, [](std::string_view s) { return s.empty(); }));

// A stem of at least this many characters also matches every word it begins.
constexpr std::size_t kPrefixStemChars = 5;

std::size_t char_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += utf8::decode(text, pos).length) ++count;
  return count;
}

struct Patterns {
  Regex tckn{kTckn};
  Regex iban{kIban};
  Regex vkn{kVkn};
  // Searched only from the start of the local part before an `@` (see `find_emails`).
  Regex email_anchored{kEmail, /*anchored=*/true};
  Regex phone{kPhone};
  Regex esas{kEsas};
  Regex year_range{kYearRange};
  Regex kurum{kKurum};
  // Searched only from the word before a street keyword (see `find_addresses`).
  Regex adres_anchored{kAdres, /*anchored=*/true};
  Regex titled_name{kTitledName};
  Regex capital_run{kCapitalRun};

  std::unordered_set<std::string> stems;         // every stem, folded
  std::unordered_set<std::string> prefix_stems;  // the stems of five or more characters
  std::size_t longest_prefix_stem = 0;           // in bytes

  Patterns() {
    for (std::string_view stem : kStopwordStems) {
      std::string folded = fold_key(stem);
      if (char_count(folded) >= kPrefixStemChars) {
        longest_prefix_stem = std::max(longest_prefix_stem, folded.size());
        prefix_stems.insert(folded);
      }
      stems.insert(std::move(folded));
    }
  }
};

const Patterns& patterns() {
  static std::once_flag once;
  static const Patterns* instance = nullptr;
  std::call_once(once, [] { instance = new Patterns(); });
  return *instance;
}

bool is_email_local(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '%' || c == '+' || c == '-';
}

// The leftmost non-overlapping e-mail matches. The local part cannot hold `@`, so a match
// that contains a given `@` starts at the first position of the local-part run before it
// (or at the search position), and every later start in that run meets the same `@` and
// the same remainder: one anchored attempt per `@` decides the whole run. This gives the
// matches of the unanchored search in time linear in the text.
template <class Push>
void find_emails(std::string_view text, MatchData& data, Push&& push) {
  const Regex& email = patterns().email_anchored;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t at = text.find('@', from);
    if (at == std::string_view::npos) break;
    std::size_t start = at;
    while (start > from && is_email_local(text[start - 1])) --start;
    if (start < at && email.find(text, start, data)) {
      const std::size_t end = Regex::group_end(data, 0);
      push(start, end);
      from = end;
    } else {
      from = at + 1;
    }
  }
}

bool is_letter(char32_t code) {
  if (code == utf8::kInvalid) return false;
  if (code < 0x80) return (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
  const auto type = u_charType(static_cast<UChar32>(code));
  return type == U_UPPERCASE_LETTER || type == U_LOWERCASE_LETTER || type == U_TITLECASE_LETTER ||
         type == U_MODIFIER_LETTER || type == U_OTHER_LETTER;
}

// The leftmost non-overlapping address matches. A match is a run of letters, a run of
// whitespace and a street keyword, so the keyword fixes where the match must start: at
// the beginning of the letter run before the whitespace run before it. Trying that one
// start per keyword finds exactly the matches of the unanchored search, without entering
// the matcher at every letter of the text.
template <class Push>
void find_addresses(std::string_view text, MatchData& data, Push&& push) {
  const Regex& adres = patterns().adres_anchored;
  std::size_t from = 0;
  std::size_t k = 0;
  while ((k = text.find_first_of("MCSB", k)) != std::string_view::npos) {
    const std::string_view rest = text.substr(k, 3);
    if (rest != "Mah" && rest != "Cad" && rest != "Sok" && rest != "Bul" &&
        rest != "Blv") {
      ++k;
      continue;
    }
    std::size_t space = k;
    while (space > from) {
      const std::size_t p = utf8::previous_start(text, space);
      if (!is_white_space(utf8::decode(text, p).code)) break;
      space = p;
    }
    std::size_t start = space;
    while (start > from) {
      const std::size_t p = utf8::previous_start(text, start);
      if (!is_letter(utf8::decode(text, p).code)) break;
      start = p;
    }
    if (space < k && start < space && adres.find(text, start, data)) {
      const std::size_t end = Regex::group_end(data, 0);
      push(start, end);
      from = end;
      k = end;
    } else {
      ++k;
    }
  }
}

void push_if(std::vector<Candidate>& out, std::size_t start, std::size_t end, std::uint8_t conf,
             EntityKind kind) {
  if (start < end) out.push_back({start, end, conf, kind});
}

// Names inside one capitalised run: the runs of two or more words that are not stopwords.
void push_name_runs(std::string_view text, std::size_t start, std::size_t end,
                    std::vector<Candidate>& out) {
  std::size_t run_start = 0;
  std::size_t run_end = 0;
  std::size_t run_words = 0;
  const auto close_run = [&] {
    if (run_words >= 2) push_if(out, run_start, run_end, confidence::kCapitalRun, EntityKind::Kisi);
    run_words = 0;
  };
  std::size_t pos = start;
  while (pos < end) {
    utf8::Char c = utf8::decode(text, pos);
    if (is_white_space(c.code)) {
      pos += c.length;
      continue;
    }
    const std::size_t word_start = pos;
    while (pos < end) {
      c = utf8::decode(text, pos);
      if (is_white_space(c.code)) break;
      pos += c.length;
    }
    if (is_stopword(fold_key(text.substr(word_start, pos - word_start)))) {
      close_run();
    } else {
      if (run_words == 0) run_start = word_start;
      run_end = pos;
      ++run_words;
    }
  }
  close_run();
}

}  // namespace

bool is_stopword(std::string_view folded_word) {
  const Patterns& p = patterns();
  const std::string word(folded_word);
  if (p.stems.contains(word)) return true;
  // Every prefix of five or more characters, ending on a character boundary, up to the
  // length of the longest stem.
  std::size_t chars = 0;
  for (std::size_t pos = 0; pos < word.size() && pos < p.longest_prefix_stem;) {
    pos += utf8::decode(word, pos).length;
    ++chars;
    if (chars >= kPrefixStemChars && p.prefix_stems.contains(word.substr(0, pos))) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------

std::vector<Candidate> detect_seed(std::string_view text, const std::vector<DictEntry>& dictionary,
                                   const KindSet& enabled) {
  if (dictionary.empty()) return detect_seed(text, DictionaryMatcher(std::vector<DictEntry>{}), enabled);
  return detect_seed(text, DictionaryMatcher(dictionary), enabled);
}

std::vector<Candidate> detect_seed(std::string_view text, const DictionaryMatcher& dictionary,
                                   const KindSet& enabled) {
  std::vector<Candidate> out;
  if (text.empty() || enabled.empty()) return out;
  const Patterns& p = patterns();
  MatchData data;
  const auto on = [&](EntityKind kind) { return enabled.contains(kind); };

  // The user's dictionary first. Entries of disabled kinds would be dropped anyway.
  if (!dictionary.empty()) {
    const FoldedText folded(text);
    dictionary.find(folded, out);
    std::erase_if(out, [&](const Candidate& c) { return !on(c.kind); });
  }

  // Identifiers, contacts, case numbers, institutions and addresses: whole pattern matches,
  // some confirmed by a checksum or a second pattern.
  const auto whole = [&](const Regex& re, std::uint8_t conf, EntityKind kind, auto&& confirm) {
    if (!on(kind)) return;
    re.for_each(text, data, [&](const MatchData& d) {
      const std::size_t start = Regex::group_start(d, 0);
      const std::size_t end = Regex::group_end(d, 0);
      if (confirm(text.substr(start, end - start))) push_if(out, start, end, conf, kind);
    });
  };
  const auto always = [](std::string_view) { return true; };
  whole(p.tckn, confidence::kTckn, EntityKind::Tckn, is_valid_tckn);
  whole(p.iban, confidence::kIban, EntityKind::Vkn, is_valid_tr_iban);
  whole(p.vkn, confidence::kVkn, EntityKind::Vkn, is_valid_vkn);
  if (on(EntityKind::Tel)) {
    find_emails(text, data, [&](std::size_t start, std::size_t end) {
      push_if(out, start, end, confidence::kEmail, EntityKind::Tel);
    });
  }
  whole(p.phone, confidence::kPhone, EntityKind::Tel, always);
  MatchData range_data;
  whole(p.esas, confidence::kEsas, EntityKind::Esas,
        [&](std::string_view match) { return !p.year_range.matches(match, range_data); });
  whole(p.kurum, confidence::kCompany, EntityKind::Kurum, always);
  if (on(EntityKind::Adres)) {
    find_addresses(text, data, [&](std::size_t start, std::size_t end) {
      push_if(out, start, end, confidence::kAddressPattern, EntityKind::Adres);
    });
  }

  if (on(EntityKind::Kisi)) {
    // A name after a title, without the title.
    p.titled_name.for_each(text, data, [&](const MatchData& d) {
      const std::size_t start = Regex::group_start(d, 1);
      if (start == Regex::npos) return;
      push_if(out, start, Regex::group_end(d, 1), confidence::kNameInContext, EntityKind::Kisi);
    });
    // Any other name: capitalised runs split at stopwords.
    p.capital_run.for_each(text, data, [&](const MatchData& d) {
      push_name_runs(text, Regex::group_start(d, 0), Regex::group_end(d, 0), out);
    });
  }
  return resolve_overlaps(std::move(out));
}

}  // namespace orvane
