/*
 * Decides from an update feed whether a newer release is offered for this system, and which
 * package it is. expand_endpoint builds the address to ask, read_answer turns the JSON reply into
 * an Update, and check_release_comment compares that Update with the comment of its signature.
 * url_allowed is a separate test for addresses, and read_answer does not call it. Versions are
 * compared by the semantic versioning rules throughout. Nothing here uses the network or keeps
 * state; failures come back as values.
 */
#include "platform/linux/updater/feed.h"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

#include "core/json.h"

namespace orvane::update_feed {

namespace {

constexpr std::string_view kProduct = "orvane-ai-masaustu";

// An empty `pre` marks a full release, which compare_versions ranks above its pre-releases.
struct Version {
  unsigned long long major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre;  // dot-separated pre-release identifiers
};

// An empty string is not a number, so "1..2" fails in numeric_part.
bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Empty parts are kept and there is always at least one: "1..2" gives "1", "" and "2". Callers
// rely on this to reject doubled separators by count or content.
std::vector<std::string> split(std::string_view s, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    auto end = s.find(sep, start);
    parts.emplace_back(s.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

// Refuses leading zeros, so "01" fails while "0" passes. A number too large for the type makes
// from_chars report an error and is refused too.
bool numeric_part(std::string_view s, unsigned long long& out) {
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

std::optional<Version> parse_version(std::string_view text) {
  // Build metadata is cut first because it may itself contain a dash: in "1.2.3+a-b" the dash must
  // not start a pre-release part. "1.2.0-beta.2+7" leaves core "1.2.0" and identifiers "beta" and
  // "2".
  if (auto plus = text.find('+'); plus != std::string_view::npos) text = text.substr(0, plus);
  Version v;
  std::string_view core = text;
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    core = text.substr(0, dash);
    v.pre = split(text.substr(dash + 1), '.');
    for (const auto& id : v.pre) {
      if (id.empty() || !std::all_of(id.begin(), id.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-';
          })) {
        return std::nullopt;
      }
      // Besides being the standard's rule, this lets compare_identifiers rank numbers by their
      // length.
      if (all_digits(id) && id.size() > 1 && id[0] == '0') return std::nullopt;
    }
  }
  auto parts = split(core, '.');
  if (parts.size() != 3 || !numeric_part(parts[0], v.major) || !numeric_part(parts[1], v.minor) ||
      !numeric_part(parts[2], v.patch)) {
    return std::nullopt;
  }
  return v;
}

int compare_identifiers(const std::string& a, const std::string& b) {
  bool an = all_digits(a), bn = all_digits(b);
  if (an && bn) {
    // Without leading zeros the longer number is the larger: "9" ranks below "10" by size, where
    // comparing text would say the opposite. Working on strings also means that identifiers of any
    // length cannot overflow.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
  }
  if (an != bn) return an ? -1 : 1;  // numeric identifiers order first
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

void replace_all(std::string& s, std::string_view from, std::string_view to) {
  // The search resumes behind the inserted text, so a value that contains the placeholder is not
  // expanded again and the loop ends.
  for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
}

// A JSON null counts as a missing field. The pointer refers into `object` and is valid only while
// that document lives unchanged.
const Json* field(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

}  // namespace

std::string platform_not_found(std::string_view key) {
  return "the platform `" + std::string(key) + "` was not found in the response `platforms` object";
}

std::optional<int> compare_versions(std::string_view a, std::string_view b) {
  auto va = parse_version(a), vb = parse_version(b);
  if (!va || !vb) return std::nullopt;
  auto cmp = [](unsigned long long x, unsigned long long y) { return x < y ? -1 : (x > y ? 1 : 0); };
  if (int c = cmp(va->major, vb->major)) return c;
  if (int c = cmp(va->minor, vb->minor)) return c;
  if (int c = cmp(va->patch, vb->patch)) return c;
  // A version without a pre-release part ranks above any with one.
  if (va->pre.empty() || vb->pre.empty()) {
    return va->pre.empty() == vb->pre.empty() ? 0 : (va->pre.empty() ? 1 : -1);
  }
  // The first differing identifier decides. If one list runs out first, the shorter ranks lower:
  // "1.0.0-beta" comes before "1.0.0-beta.2".
  for (std::size_t i = 0; i < std::min(va->pre.size(), vb->pre.size()); ++i) {
    if (int c = compare_identifiers(va->pre[i], vb->pre[i])) return c;
  }
  return cmp(va->pre.size(), vb->pre.size());
}

std::string expand_endpoint(const UpdaterSettings& settings) {
  std::string url = settings.endpoint;
  const std::pair<std::string_view, const std::string*> values[] = {
      {"current_version", &settings.current_version},
      {"target", &settings.target},
      {"arch", &settings.arch},
      {"bundle_type", &settings.bundle_type},
  };
  for (const auto& [name, value] : values) {
    std::string n(name);
    // The braces may already be percent-encoded in the configured address, in upper or lower case
    // hex, so three spellings are replaced. Values go in as they are, without encoding.
    replace_all(url, "{{" + n + "}}", *value);
    replace_all(url, "%7B%7B" + n + "%7D%7D", *value);
    replace_all(url, "%7b%7b" + n + "%7d%7d", *value);
  }
  return url;
}

bool url_allowed(std::string_view url, std::string_view configured_endpoint) {
  auto scheme_and_host = [](std::string_view u) -> std::pair<std::string, std::string> {
    GUri* parsed = g_uri_parse(std::string(u).c_str(), G_URI_FLAGS_NONE, nullptr);
    if (parsed == nullptr) return {};
    std::string scheme = g_uri_get_scheme(parsed) ? g_uri_get_scheme(parsed) : "";
    std::string host = g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
    g_uri_unref(parsed);
    return {scheme, host};
  };
  auto [scheme, host] = scheme_and_host(url);
  if (scheme == "https" && !host.empty()) return true;
  if (scheme != "http" || host != "127.0.0.1") return false;
  auto [endpoint_scheme, endpoint_host] = scheme_and_host(configured_endpoint);
  return endpoint_scheme == "http" && endpoint_host == "127.0.0.1";
}

// Target "linux", arch "x86_64" and bundle type "deb" give "linux-x86_64-deb". The same key
// selects the feed entry and must appear in the signature's comment.
std::string platform_key(const UpdaterSettings& settings) {
  return settings.target + "-" + settings.arch + "-" + settings.bundle_type;
}

std::expected<void, std::string> check_release_comment(std::string_view trusted_comment,
                                                       const Update& update,
                                                       const UpdaterSettings& settings) {
  // The comment must be exactly product, version and platform key with single spaces; a doubled
  // space produces a fourth, empty word and is refused.
  auto words = split(trusted_comment, ' ');
  if (words.size() != 3 || words[0] != kProduct) {
    return std::unexpected("imzada sürüm bilgisi yok");
  }
  const std::string& signed_version = words[1];
  if (words[2] != platform_key(settings)) {
    return std::unexpected("paket bu sistem için imzalanmamış (" + words[2] + ")");
  }
  // Compared as text, not by rank. Since read_answer strips a leading "v" from the offer, the
  // signed version has to be written without one.
  if (signed_version != update.version) {
    return std::unexpected("imzalı sürüm (" + signed_version + ") sunulan sürümle (" +
                           update.version + ") uyuşmuyor");
  }
  auto order = compare_versions(signed_version, settings.current_version);
  if (!order || *order <= 0) {
    return std::unexpected("imzalı sürüm (" + signed_version + ") çalışan sürümden (" +
                           settings.current_version + ") yeni değil");
  }
  return {};
}

// There are three outcomes: an error for an unusable feed, an empty optional when nothing newer is
// offered, and otherwise a filled Update.
std::expected<std::optional<Update>, std::string> read_answer(std::string_view body,
                                                              const UpdaterSettings& settings) {
  Json feed = Json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (feed.is_discarded() || !feed.is_object()) {
    return std::unexpected("güncelleme bildirimi okunamadı: JSON nesnesi değil");
  }
  const Json* version = field(feed, "version");
  if (version == nullptr || !version->is_string()) {
    return std::unexpected("güncelleme bildiriminde `version` alanı yok");
  }
  std::string offered = version->get<std::string>();
  // A leading "v" is a common way of writing a release tag.
  if (offered.starts_with('v')) offered.erase(0, 1);
  auto order = compare_versions(offered, settings.current_version);
  if (!order) return std::unexpected("güncelleme sürümü okunamadı: " + offered);
  // Returns before the platform entries are read, so a program that is up to date gets no error
  // when the feed lacks its platform.
  if (*order <= 0) return std::optional<Update>();

  // A feed without `platforms` carries its url and signature at the top level. Once `platforms` is
  // present those top-level fields are ignored, and a missing entry is an error.
  const Json* source = &feed;
  if (const Json* platforms = field(feed, "platforms")) {
    std::string full = platform_key(settings);
    std::string plain = settings.target + "-" + settings.arch;
    const Json* entry = nullptr;
    if (platforms->is_object()) {
      entry = field(*platforms, full.c_str());
      // The key with the bundle type wins; the shorter one, such as "linux-x86_64", is tried only
      // when the first is absent or null.
      if (entry == nullptr) entry = field(*platforms, plain.c_str());
    }
    if (entry == nullptr || !entry->is_object()) return std::unexpected(platform_not_found(full));
    source = entry;
  }
  const Json* url = field(*source, "url");
  if (url == nullptr || !url->is_string()) return std::unexpected(std::string(kNoUrl));
  const Json* signature = field(*source, "signature");
  if (signature == nullptr || !signature->is_string()) {
    return std::unexpected(std::string(kNoSignature));
  }
  Update update;
  update.version = offered;
  update.current_version = settings.current_version;
  // Date and notes are optional and come from the top level even when a platform entry was chosen.
  // A value of another type is skipped without failing the update.
  if (const Json* date = field(feed, "pub_date"); date != nullptr && date->is_string()) {
    update.date = date->get<std::string>();
  }
  if (const Json* notes = field(feed, "notes"); notes != nullptr && notes->is_string()) {
    update.notes = notes->get<std::string>();
  }
  update.url = url->get<std::string>();
  update.signature = signature->get<std::string>();
  return std::optional<Update>(std::move(update));
}

}  // namespace orvane::update_feed
