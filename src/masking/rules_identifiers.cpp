// Identifiers and contact data: what a pattern and, where there is one, a checksum can
// confirm without context. Compared with the first detector: IBANs also with a space
// after "TR" and in lower case, e-mail addresses with Turkish letters, phones without the
// leading 0 (mobile numbers), with the area code in brackets and with 0090, case numbers
// glued to a following letter ("2022/1234E."), and no case number for a cited
// higher-court decision.
#include <mutex>

#include "masking/regex.h"
#include "masking/rules.h"
#include "masking/turkish.h"

namespace orvane::rules {

namespace {

constexpr std::string_view kTckn = R"((?<![0-9])[1-9][0-9]{10}(?![0-9]))";
constexpr std::string_view kVkn = R"((?<![0-9])[0-9]{10}(?![0-9]))";
constexpr std::string_view kIban =
    R"((?<![0-9A-Za-z])[Tt][Rr] ?[0-9]{2}(?: ?[0-9A-Za-z]{4}){5} ?[0-9A-Za-z]{2}(?![0-9A-Za-z]))";
constexpr std::string_view kPhone =
    R"((?<![0-9+])(?:(?:\+|00)90[ \-.]?(?:\(0?[2-5][0-9]{2}\)|0?[2-5][0-9]{2})|0[ \-.]?(?:\([2-5][0-9]{2}\)|[2-5][0-9]{2})|\(0?[2-5][0-9]{2}\)|5[0-9]{2})[ \-.]?[0-9]{3}[ \-.]?[0-9]{2}[ \-.]?[0-9]{2}(?![0-9]))";
constexpr std::string_view kEsas = R"((?<![0-9./])(?:19|20)[0-9]{2} ?/ ?[0-9]{1,6}(?![0-9/]))";
constexpr std::string_view kYearRange = R"(^(?:19|20)[0-9]{2} ?/ ?(?:19|20)[0-9]{2}$)";

struct Patterns {
  Regex tckn{kTckn};
  Regex vkn{kVkn};
  Regex iban{kIban};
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
    each(p.vkn, [&](std::size_t s, std::size_t e) {
      if (is_valid_vkn(text.substr(s, e - s))) out.push_back({s, e, confidence::kVkn, EntityKind::Vkn});
    });
  }
  if (on(EntityKind::Tel)) {
    find_emails(text, out);
    each(p.phone, [&](std::size_t s, std::size_t e) { out.push_back({s, e, confidence::kPhone, EntityKind::Tel}); });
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
