// Identifiers and contact data: what a pattern and, where there is one, a checksum can
// confirm without context. Compared with the first detector: IBANs also with a space
// after "TR", in lower case and of other countries, e-mail addresses with Turkish letters, phones without the
// leading 0 (mobile numbers), with the area code in brackets and with 0090, case numbers
// glued to a following letter ("2022/1234E."), and no case number for a cited
// higher-court decision.
#include <algorithm>
#include <cctype>
#include <mutex>

#include <phonenumbers/phonenumbermatch.h>
#include <phonenumbers/phonenumbermatcher.h>
#include <phonenumbers/phonenumberutil.h>

#include "masking/regex.h"
#include "masking/rules.h"
#include "masking/turkish.h"

namespace orvane::rules {

namespace {

constexpr std::string_view kTckn = R"((?<![0-9])[1-9][0-9]{10}(?![0-9]))";
constexpr std::string_view kVkn = R"((?<![0-9])[0-9]{10}(?![0-9]))";
constexpr std::string_view kIban =
    R"((?<![0-9A-Za-z])[Tt][Rr] ?[0-9]{2}(?: ?[0-9A-Za-z]{4}){5} ?[0-9A-Za-z]{2}(?![0-9A-Za-z]))";
// Other countries' IBANs, in capitals: the country, the check digits, groups of four.
constexpr std::string_view kForeignIban =
    R"((?<![0-9A-Za-z])[A-Z]{2}[0-9]{2}(?: ?[0-9A-Z]{4}){2,7}(?: ?[0-9A-Z]{1,3})?(?![0-9A-Za-z]))";
constexpr std::string_view kPhone =
    R"((?<![0-9+])(?:(?:\+|00)90[ \-.]?(?:\(0?[2-5][0-9]{2}\)|0?[2-5][0-9]{2})|0[ \-.]?(?:\([2-5][0-9]{2}\)|[2-5][0-9]{2})|\(0?[2-5][0-9]{2}\)|5[0-9]{2})[ \-.]?[0-9]{3}[ \-.]?[0-9]{2}[ \-.]?[0-9]{2}(?![0-9]))";
constexpr std::string_view kEsas = R"((?<![0-9./])(?:19|20)[0-9]{2} ?/ ?[0-9]{1,6}(?![0-9/]))";
constexpr std::string_view kYearRange = R"(^(?:19|20)[0-9]{2} ?/ ?(?:19|20)[0-9]{2}$)";

struct Patterns {
  Regex tckn{kTckn};
  Regex vkn{kVkn};
  Regex iban{kIban};
  Regex foreign_iban{kForeignIban};
  Regex phone{kPhone};
  Regex esas{kEsas};
  Regex year_range{kYearRange};
};

const Patterns& patterns() {
  static std::once_flag once;
  static const Patterns* instance = nullptr;
  std::call_once(once, [] { instance = new Patterns(); });
  return *instance;
}

bool iban_checks(std::string_view match) {
  std::string compact;
  for (char c : match) {
    if (c == ' ') continue;
    compact.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return is_valid_tr_iban(compact);
}

// Words that, earlier on the same line, make a year/number a cited decision of a higher
// court rather than the matter's own case number.
constexpr std::string_view kCitationCues[] = {
    "yargıtay", "danıştay", "genel kurul", "hukuk dairesi", "ceza dairesi", "dava dairesi",
    "içtihadı birleştirme", "anayasa mahkemesi", "hgk", "cgk", " hd ", " hd.", " cd.", "bam ",
    "uyuşmazlık mahkemesi",
};
constexpr std::size_t kCitationReach = 160;

bool cited_decision(std::string_view text, std::size_t start) {
  std::size_t from = start > kCitationReach ? start - kCitationReach : 0;
  const std::size_t line = text.substr(from, start - from).rfind('\n');
  if (line != std::string_view::npos) from += line + 1;
  const std::string before = tr_lower(text.substr(from, start - from));
  for (std::string_view cue : kCitationCues) {
    if (before.find(cue) != std::string::npos) return true;
  }
  return false;
}

// "... tarihli ve 2024/14 sayılı işlem": the number of a document, not of a case.
bool document_number(std::string_view text, std::size_t start, std::size_t end) {
  const std::size_t from = start > 16 ? start - 16 : 0;
  const std::string before = tr_lower(text.substr(from, start - from));
  return before.ends_with("tarihli ve ") && text.substr(end).starts_with(" sayılı");
}

bool is_local_char(char32_t c) {
  return is_alphanumeric(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-';
}
bool is_domain_char(char32_t c) { return is_alphanumeric(c) || c == '.' || c == '-'; }

// E-mail addresses, letters of any script in both parts: the local part before each `@`
// and a domain with a dot followed by two or more letters.
void find_emails(std::string_view text, std::vector<Candidate>& out) {
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t at = text.find('@', from);
    if (at == std::string_view::npos) break;
    std::size_t start = at;
    while (start > from) {
      const std::size_t p = utf8::previous_start(text, start);
      if (!is_local_char(utf8::decode(text, p).code)) break;
      start = p;
    }
    while (start < at && (text[start] == '.' || text[start] == '-')) ++start;
    std::size_t end = at + 1;
    std::size_t last_dot = std::string_view::npos;
    while (end < text.size()) {
      const utf8::Char c = utf8::decode(text, end);
      if (!is_domain_char(c.code)) break;
      if (c.code == '.') last_dot = end;
      end += c.length;
    }
    while (end > at + 1 && (text[end - 1] == '.' || text[end - 1] == '-')) {
      --end;
      if (last_dot == end) last_dot = text.rfind('.', end - 1);
    }
    std::size_t tld_letters = 0;
    if (last_dot != std::string_view::npos && last_dot > at + 1) {
      for (std::size_t p = last_dot + 1; p < end;) {
        const utf8::Char c = utf8::decode(text, p);
        if (c.code >= '0' && c.code <= '9') {
          tld_letters = 0;
          break;
        }
        ++tld_letters;
        p += c.length;
      }
    }
    if (start < at && tld_letters >= 2) {
      out.push_back({start, end, confidence::kEmail, EntityKind::Tel});
      from = end;
    } else {
      from = at + 1;
    }
  }
}

// Phones the pattern above does not know: other countries' numbers, Turkish service
// (0850, 0800) and call-centre (444 xx xx) numbers, landlines written without the leading
// 0. libphonenumber's matcher finds them, with region TR (a number without a country code
// is read as Turkish), and validates each against its country's numbering plan. Its cost
// per call is high and grows faster than the text, so it reads only short windows around
// runs of digits that could be a phone and that no identifier found so far explains.

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_phone_separator(char c) { return c == ' ' || c == '-' || c == '.' || c == '(' || c == ')'; }

// "12.05.2024", "1.250.000": dotted dates and amounts, never phones.
bool is_date_or_amount(std::string_view run) {
  if (run.find_first_of(" -()") != std::string_view::npos) return false;
  std::vector<std::size_t> groups;
  std::size_t length = 0;
  for (char c : run) {
    if (c == '.') {
      groups.push_back(length);
      length = 0;
    } else {
      ++length;
    }
  }
  groups.push_back(length);
  if (groups.size() < 2) return false;
  const bool date = groups.size() == 3 && groups[0] <= 2 && groups[1] <= 2 && groups[2] == 4;
  bool thousands = groups[0] <= 3;
  for (std::size_t i = 1; i < groups.size(); ++i) thousands &= groups[i] == 3;
  return date || thousands;
}

// "02.01.2015-31.12.2021": a run holding a date written with full stops.
bool has_date(std::string_view run) {
  for (std::size_t i = 0; i + 10 <= run.size(); ++i) {
    const std::string_view d = run.substr(i, 10);
    if (is_digit(d[0]) && is_digit(d[1]) && d[2] == '.' && is_digit(d[3]) && is_digit(d[4]) && d[5] == '.' &&
        is_digit(d[6]) && is_digit(d[7]) && is_digit(d[8]) && is_digit(d[9])) {
      return true;
    }
  }
  return false;
}

bool has_long_group(std::string_view run) {
  constexpr std::size_t kLongestGroup = 4;
  std::size_t group = 0;
  for (char c : run) {
    group = is_digit(c) ? group + 1 : 0;
    if (group > kLongestGroup) return true;
  }
  return false;
}

// A run of digits and phone separators starting at `start` (a digit, `+` or `(`), trimmed
// of trailing separators; its end.
std::size_t phone_run_end(std::string_view text, std::size_t start) {
  std::size_t end = start + 1;
  std::size_t last_digit = is_digit(text[start]) ? start + 1 : start;
  while (end < text.size()) {
    const char c = text[end];
    if (is_digit(c)) {
      last_digit = ++end;
      continue;
    }
    // One separator at a time, but a bracket may stand beside a space: "(0) 212", "+1 (212)".
    const char previous = text[end - 1];
    const bool one = is_phone_separator(c) && (is_digit(previous) || c == '(' || previous == ')' || previous == '(' ||
                                               previous == '+');
    if (!one) break;
    ++end;
  }
  return last_digit;
}

void find_world_phones(std::string_view text, std::vector<Candidate>& out) {
  constexpr std::size_t kMinDigits = 7;   // 444 xx xx
  constexpr std::size_t kMaxDigits = 17;  // a country code and the longest national numbers
  constexpr std::size_t kBareDigits = 11;  // 0 and ten digits
  constexpr std::size_t kContext = 2;     // characters each side the matcher checks a match against
  constexpr int kMaxTries = 16;
  // What the identifiers found so far cover, by start, with the furthest end up to each
  // (copies: the phones found below are appended to `out`).
  std::vector<Candidate> known(out.begin(), out.end());
  std::ranges::sort(known, {}, &Candidate::start);
  std::vector<std::size_t> reach(known.size());
  for (std::size_t k = 0; k < known.size(); ++k) reach[k] = std::max(known[k].end, k > 0 ? reach[k - 1] : 0);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    const bool opens = is_digit(c) || ((c == '+' || c == '(') && pos + 1 < text.size() && is_digit(text[pos + 1]));
    // Not inside a word, a number or a case number ("2024/1234567").
    const auto inside = [&] {
      if (pos == 0) return false;
      const auto previous = static_cast<unsigned char>(text[pos - 1]);
      if (previous < 0x80) return previous == '/' || std::isalnum(previous) != 0;
      return is_alphanumeric(utf8::decode(text, utf8::previous_start(text, pos)).code);
    };
    if (!opens || inside()) {
      ++pos;
      continue;
    }
    const std::size_t end = phone_run_end(text, pos);
    const std::string_view run = text.substr(pos, end - pos);
    const std::size_t start = pos;
    pos = end + 1;
    std::size_t digit_count = 0;
    for (char d : run) digit_count += is_digit(d) ? 1U : 0U;
    if (digit_count < kMinDigits || digit_count > kMaxDigits) continue;
    // A bare run of digits is a phone only with its 0 or its country code: bare ten- and
    // eleven-digit runs are tax and identity numbers, valid or not, and the pattern
    // above already takes bare mobile numbers.
    const bool bare = run.find_first_not_of("0123456789") == std::string_view::npos;
    if (bare && (run.front() != '0' || digit_count < kBareDigits)) continue;
    // Separated by full stops alone, it is a date, an amount or a registry number unless
    // it starts as a phone does.
    const bool dotted = run.find_first_of(" -()") == std::string_view::npos;
    if (!bare && dotted && (is_date_or_amount(run) || (run.front() != '0' && run.front() != '+'))) continue;
    if (has_date(run)) continue;
    // Written without a country code, a phone is grouped in twos to fours ("0850 222 33 44",
    // "444 12 34"); a longer group makes a registry or order number ("556712-4471").
    if (!bare && run.front() != '+' && has_long_group(run)) continue;
    // Explained already: inside a checksum-confirmed identifier, or a phone from its first
    // digit to its last.
    const std::size_t first_digit = start + run.find_first_of("0123456789");
    bool explained = false;
    const auto after = std::ranges::lower_bound(known, end, {}, &Candidate::start);
    for (auto k = static_cast<std::size_t>(after - known.begin()); k > 0 && reach[k - 1] > start && !explained; --k) {
      const Candidate& found = known[k - 1];
      if (found.end <= start) continue;
      explained = found.kind != EntityKind::Tel || (found.start <= first_digit && found.end >= end);
    }
    if (explained) continue;
    std::size_t from = start;
    for (std::size_t i = 0; i < kContext && from > 0; ++i) from = utf8::previous_start(text, from);
    std::size_t to = end;
    for (std::size_t i = 0; i < kContext && to < text.size(); ++i) to += utf8::decode(text, to).length;
    const std::string window(text.substr(from, to - from));
    // With its country code a number need only have a possible length for its country (a
    // plan's reserved ranges are still someone's phone); without it, it must be a valid
    // Turkish number.
    using Matcher = i18n::phonenumbers::PhoneNumberMatcher;
    // The library reads every country's plan on its first use (tens of milliseconds): only
    // a text with a window to read pays for it.
    const auto& util = *i18n::phonenumbers::PhoneNumberUtil::GetInstance();
    Matcher matcher(util, window, "TR", run.front() == '+' ? Matcher::POSSIBLE : Matcher::VALID, kMaxTries);
    i18n::phonenumbers::PhoneNumberMatch match;
    while (matcher.HasNext() && matcher.Next(&match)) {
      const std::size_t s = from + static_cast<std::size_t>(match.start());
      const std::size_t e = s + static_cast<std::size_t>(match.length());
      if (s < start || e > end) continue;
      // A bracket the number opens but does not close stays outside it.
      const std::string_view number = text.substr(s, e - s);
      const std::size_t unopened = number.starts_with('(') && number.find(')') == std::string_view::npos ? 1 : 0;
      out.push_back({s + unopened, e, confidence::kPhone, EntityKind::Tel});
    }
  }
}

}  // namespace

void find_identifiers(std::string_view text, const KindSet& enabled, std::vector<Candidate>& out) {
  const Patterns& p = patterns();
  MatchData data;
  const auto on = [&](EntityKind kind) { return enabled.contains(kind); };
  const auto each = [&](const Regex& re, auto&& f) {
    re.for_each(text, data, [&](const MatchData& d) { f(Regex::group_start(d, 0), Regex::group_end(d, 0)); });
  };
  if (on(EntityKind::Tckn)) {
    each(p.tckn, [&](std::size_t s, std::size_t e) {
      if (is_valid_tckn(text.substr(s, e - s))) out.push_back({s, e, confidence::kTckn, EntityKind::Tckn});
    });
  }
  if (on(EntityKind::Vkn)) {
    each(p.iban, [&](std::size_t s, std::size_t e) {
      if (iban_checks(text.substr(s, e - s))) out.push_back({s, e, confidence::kIban, EntityKind::Vkn});
    });
    each(p.foreign_iban, [&](std::size_t s, std::size_t e) {
      const std::string_view iban = text.substr(s, e - s);
      if (!iban.starts_with("TR") && is_valid_iban(iban)) out.push_back({s, e, confidence::kIban, EntityKind::Vkn});
    });
    each(p.vkn, [&](std::size_t s, std::size_t e) {
      if (is_valid_vkn(text.substr(s, e - s))) out.push_back({s, e, confidence::kVkn, EntityKind::Vkn});
    });
  }
  if (on(EntityKind::Tel)) {
    find_emails(text, out);
    each(p.phone, [&](std::size_t s, std::size_t e) {
      // Grouped, a phone's groups are two to four digits: "556712-4471" is a registry number.
      const std::string_view run = text.substr(s, e - s);
      const bool grouped = run.find_first_not_of("0123456789+") != std::string_view::npos;
      if (!grouped || !has_long_group(run)) out.push_back({s, e, confidence::kPhone, EntityKind::Tel});
    });
    find_world_phones(text, out);
  }
  if (on(EntityKind::Esas)) {
    MatchData range;
    each(p.esas, [&](std::size_t s, std::size_t e) {
      if (p.year_range.matches(text.substr(s, e - s), range)) return;
      if (cited_decision(text, s) || document_number(text, s, e)) return;
      out.push_back({s, e, confidence::kEsas, EntityKind::Esas});
    });
  }
}

}  // namespace orvane::rules
