// Companies and other private legal persons: a legal form ("A.Ş.", "Ltd. Şti.", "Koll.
// Şti.", "Kom. Şti.", "Kooperatifi", "Vakfı", "Derneği", "Sendikası", "GmbH", "AG",
// "Inc.", "LLC", "Ltd.", "B.V.", "S.A.", "Özel ... Hastanesi", ...) and the name before it,
// read backwards over capitalised words, "ve" and "&", abbreviations such as "San." and
// "Tic.", never across a line, a table column or a role word ("Davalı", "Borçlunun").
#include <array>
#include <iterator>
#include <unordered_set>

#include "masking/lexicon.h"
#include "masking/rules.h"

namespace orvane::rules {

namespace {

// A legal form as folded words; the separators between them are checked loosely (a
// full stop, a space or both).
struct Form {
  std::array<std::string_view, 2> words;
  std::size_t count;
  // Schools, hospitals and clinics are public bodies unless the name opens with "Özel".
  bool private_only = false;
};
constexpr Form kForms[] = {
    {{"a", "ş"}, 2},           {{"ltd", "şti"}, 2},        {{"limited", "şirketi"}, 2},
    {{"anonim", "şirketi"}, 2}, {{"koll", "şti"}, 2},      {{"kollektif", "şirketi"}, 2},
    {{"kom", "şti"}, 2},       {{"komandit", "şirketi"}, 2}, {{"kooperatifi", ""}, 1},
    {{"vakfı", ""}, 1},        {{"derneği", ""}, 1},       {{"hukuk", "bürosu"}, 2},
    {{"şti", ""}, 1},
    // Other countries' forms, and unions. Not "AB": in Turkish text it is the European Union.
    // (Words are folded the Turkish way: "Inc" is "ınc".)
    {{"gmbh", ""}, 1},         {{"ag", ""}, 1},            {{"ınc", ""}, 1},
    {{"llc", ""}, 1},          {{"plc", ""}, 1},           {{"ltd", ""}, 1},
    {{"sarl", ""}, 1},         {{"srl", ""}, 1},           {{"b", "v"}, 2},
    {{"s", "a"}, 2},           {{"sendikası", ""}, 1},
    {{"koleji", ""}, 1, true}, {{"lisesi", ""}, 1, true},  {{"okulu", ""}, 1, true},
    {{"hastanesi", ""}, 1, true}, {{"kliniği", ""}, 1, true}, {{"tıp", "merkezi"}, 2, true},
};

// Words that end a company name read backwards: roles, procedure and salutations.
constexpr std::string_view kStopStems[] = {
    "davalı", "davacı", "borçlu", "alacaklı", "müvekkil", "muhatap", "keşideci", "sayın",
    "konu", "karşı", "taraf", "şirket", "unvan", "ek", "sıra", "kiracı", "babam", "annem",
    "kişinin", "kardeş", "eşim", "eşinin",
};

bool stops_name(const Word& w) {
  for (std::string_view stem : kStopStems) {
    // Short stems only as whole words ("ek" must not stop "Ekinci").
    if (stem.size() < 5 ? w.folded == stem : w.folded.starts_with(stem)) return true;
  }
  const lexicon::Listed listed = lexicon::listed(w.folded);
  return listed.title || listed.role;
}

// The last word of a legal form: the end of the company before ("... Vakfı ve ... Derneği").
bool ends_form(const Word& w) {
  static constexpr std::string_view kEnds[] = {"ş",   "şti", "şirketi", "kooperatifi", "vakfı", "derneği", "bürosu",
                                               "gmbh", "ag",  "ınc",     "llc",         "plc",   "ltd",     "sarl",
                                               "srl",  "sendikası"};
  for (std::string_view end : kEnds) {
    if (w.folded == end) return true;
  }
  return false;
}

bool is_joiner(std::string_view gap) { return gap == " & " || gap == "&" || gap == " &"; }

// The form that starts at word i, if any.
const Form* form_at(const Words& words, std::size_t i) {
  if (!words[i].capitalised) return nullptr;  // every form begins with a capital
  for (const Form& f : kForms) {
    if (i + f.count > words.size()) continue;
    bool ok = true;
    for (std::size_t k = 0; k < f.count && ok; ++k) {
      const Word& w = words[i + k];
      ok = w.capitalised && w.folded == f.words[k];
      if (ok && k + 1 < f.count) {
        const std::string_view gap = words.gap_after(i + k);
        ok = gap == "." || gap == ". " || gap == " " || gap == ".";
      }
    }
    if (ok) return &f;
  }
  return nullptr;
}

// Words of the name may be joined by one space, by " & ", or follow an abbreviation's
// full stop ("San. ve Tic.").
bool joins_name(const Words& words, std::size_t left) {
  const std::string_view gap = words.gap_after(left);
  if (is_single_space(gap) || is_joiner(gap)) return true;
  return gap == ". " && words[left].chars <= 4 && words[left].letters;
}

// Words of a trade that name a business after its owner's or its own name ("Demirtaş
// Market", "Polat Temizlik", "Bayram Hukuk ve Danışmanlık"), folded.
constexpr std::string_view kTrades[] = {
    "tekstil", "lojistik", "market", "marketçilik", "temizlik", "inşaat", "gıda", "otomotiv", "oto", "yıkama",
    "teknik", "servis", "hukuk", "danışmanlık", "perakende", "mobilya", "elektrik", "elektronik", "yapı",
    "nakliyat", "nakliye", "turizm", "tarım", "enerji", "kırtasiye", "emlak", "sigorta", "yazılım", "bilişim",
    "medikal", "kuyumculuk", "matbaa", "reklam", "mühendislik", "mimarlık", "plastik", "metal", "makine",
    "ambalaj", "kozmetik", "optik", "mimari", "mermer", "ahşap", "cam", "boya", "tesisat", "taşımacılık",
    "petrol", "akaryakıt", "eczanesi", "pastanesi", "lokantası", "restoran", "kafe", "organizasyon", "ticaret",
};

bool is_trade(std::string_view folded) {
  static const std::unordered_set<std::string_view> trades(std::begin(kTrades), std::end(kTrades));
  return trades.contains(folded);
}

// A word that can begin a trade name: capitalised, a name (surnames are often common words:
// "Demir", "Polat") or no common word, and no legal term or place ("Medeni Hukuk",
// "İstanbul Lojistik" are none).
bool names_a_business(const Word& w) {
  if (!w.letters || !w.capitalised || w.all_caps || is_trade(w.folded) || stops_name(w)) return false;
  if (lexicon::is_legal_term(w.folded) || lexicon::is_place(w.folded)) return false;
  return !lexicon::is_common_word(w.folded) || lexicon::is_proper_noun(w.folded) || lexicon::is_given_name(w.folded);
}

}  // namespace

// Businesses named without a legal form: one or two name words and the trade ("Demirtaş
// Market", "Demir Oto Yıkama", "Bayram Hukuk ve Danışmanlık"), capitalised, on one line.
void find_trade_names(const Words& words, std::vector<Candidate>& out) {
  std::size_t covered_until = 0;
  for (std::size_t t = 1; t < words.size(); ++t) {
    // Read from the first trade word: most words are none, and this asks little of them.
    if (t < covered_until || !words[t].capitalised || !is_trade(words[t].folded) ||
        !is_single_space(words.gap_before(t)) || !names_a_business(words[t - 1])) {
      continue;
    }
    std::size_t first = t - 1;
    if (first > 0 && is_single_space(words.gap_before(first)) && names_a_business(words[first - 1])) --first;
    if (first > 0 && is_single_space(words.gap_before(first)) && names_a_business(words[first - 1])) continue;
    std::size_t end = t;
    while (end < words.size() && (end == t || is_single_space(words.gap_before(end)))) {
      const Word& w = words[end];
      const bool trade = w.capitalised && is_trade(w.folded) && !words.has_suffix(end - 1);
      const bool joined = w.folded == "ve" && end > t && end + 1 < words.size() && words[end + 1].capitalised &&
                          is_trade(words[end + 1].folded) && is_single_space(words.gap_after(end));
      if (!trade && !joined) break;
      end += joined ? 2 : 1;
    }
    // A capitalised word after the trade makes a longer name: an institution's or a law's
    // ("Türk Ticaret Kanunu", "Ankara Ticaret Odası"), not a business's.
    if (end < words.size() && is_single_space(words.gap_before(end)) && words[end].capitalised) continue;
    out.push_back({words[first].start, words[end - 1].end, confidence::kCompany, EntityKind::Kurum});
    covered_until = end;
  }
}

void find_companies(const Words& words, std::vector<Candidate>& out) {
  const std::string_view text = words.text();
  for (std::size_t i = 1; i < words.size(); ++i) {
    const Form* found = form_at(words, i);
    if (found == nullptr) continue;
    const std::size_t form = found->count;
    // The form must follow the name directly.
    if (!joins_name(words, i - 1) && words.gap_after(i - 1) != " ") continue;
    std::size_t first = i;
    std::size_t name_words = 0;
    for (std::size_t k = i; k > 0 && name_words < 10; --k) {
      const std::size_t left = k - 1;
      const Word& w = words[left];
      if (!joins_name(words, left)) break;
      if (words.is_suffix(left) || stops_name(w) || ends_form(w)) break;
      const bool connector = w.folded == "ve";
      if (!w.capitalised && !connector && !w.numeric) break;
      first = left;
      if (!connector) ++name_words;
    }
    // A name never starts with "ve".
    while (first < i && words[first].folded == "ve") ++first;
    if (first == i || name_words == 0) continue;
    if (found->private_only && words[first].folded != "özel") continue;
    std::size_t end = words[i + form - 1].end;
    if (end < text.size() && text[end] == '.') ++end;
    out.push_back({words[first].start, end, confidence::kCompany, EntityKind::Kurum});
    i += form - 1;
  }
}

}  // namespace orvane::rules
