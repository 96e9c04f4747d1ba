/*
 * Converts the connection record to and from its stored text, makes the keyless form for the page,
 * and checks and compares server addresses with GLib's URI parser. check_base_url is the gate for
 * addresses: from_stored_text runs it again on what was stored, and completions_url relies on its
 * result having no trailing slash. Host and scheme keep the case the user typed, so comparisons
 * lower them first.
 */
#include "assistant/connection.h"

#include <gio/gio.h>
#include <glib.h>

#include <memory>

namespace orvane::assistant {

namespace {

struct UriFree {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
using UriPtr = std::unique_ptr<GUri, UriFree>;

// The result is a view into text and must not outlive it.
std::string_view trim(std::string_view text) {
  constexpr std::string_view blanks = " \t\r\n";
  const auto start = text.find_first_not_of(blanks);
  if (start == std::string_view::npos) return {};
  const auto end = text.find_last_not_of(blanks);
  return text.substr(start, end - start + 1);
}

// Changes only A to Z, so the locale has no influence and other UTF-8 bytes stay as they are.
std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// GLib needs a terminated string, hence the copy. A text that is not an absolute URI gives a null
// pointer, which callers must test.
UriPtr parse(std::string_view text) {
  const std::string copy(text);
  return UriPtr(g_uri_parse(copy.c_str(), G_URI_FLAGS_NONE, nullptr));
}

}  // namespace

// Unlike public_json, this text holds the key itself, so it belongs only in the encrypted setting.
std::string to_stored_text(const Connection& connection) {
  Json out = Json::object();
  out["enabled"] = connection.enabled;
  out["baseUrl"] = connection.base_url;
  out["model"] = connection.model;
  out["apiKey"] = connection.api_key;
  out["contextTokens"] = connection.context_tokens;
  return out.dump();
}

// Each field is read on its own: one that is missing or of the wrong type falls back to its
// default without spoiling the others.
Connection from_stored_text(std::string_view text) {
  Connection connection;
  Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!value.is_object()) return connection;
  auto text_of = [&](const char* key) {
    auto found = value.find(key);
    return found != value.end() && found->is_string() ? found->get<std::string>() : std::string();
  };
  auto enabled = value.find("enabled");
  connection.enabled = enabled != value.end() && enabled->is_boolean() && enabled->get<bool>();
  connection.base_url = text_of("baseUrl");
  connection.model = text_of("model");
  connection.api_key = text_of("apiKey");
  if (auto context = value.find("contextTokens"); context != value.end() && context->is_number_unsigned()) {
    // Read at 64 bits so the range is tested before narrowing: 4294971392 would otherwise wrap to
    // 4096 and be accepted.
    const auto tokens = context->get<std::uint64_t>();
    if (tokens >= kMinContextTokens && tokens <= kMaxContextTokens) connection.context_tokens = static_cast<std::uint32_t>(tokens);
  }
  // An address that no longer passes the check is never used.
  if (!connection.base_url.empty() && !check_base_url(connection.base_url)) {
    // Only the switch is cleared; the address, model and key are kept as stored.
    connection.enabled = false;
  }
  return connection;
}

Json public_json(const Connection& connection) {
  Json out = Json::object();
  out["enabled"] = connection.enabled;
  out["baseUrl"] = connection.base_url;
  out["model"] = connection.model;
  out["hasKey"] = !connection.api_key.empty();
  out["destination"] = connection.base_url.empty() ? Json(nullptr) : Json(destination_label(connection));
  out["contextTokens"] = connection.context_tokens;
  return out;
}

// No name is looked up: apart from "localhost", only a numeric address can count as loopback, and
// any other host name is refused.
bool is_loopback_host(std::string_view host) {
  const std::string name = lower_ascii(host);
  if (name == "localhost") return true;
  GInetAddress* address = g_inet_address_new_from_string(name.c_str());
  if (address == nullptr) return false;
  const bool loopback = g_inet_address_get_is_loopback(address) != FALSE;
  g_object_unref(address);
  return loopback;
}

std::expected<std::string, std::string> check_base_url(std::string_view text) {
  std::string_view trimmed = trim(text);
  if (trimmed.empty()) return std::unexpected(std::string("Sunucu adresi boş olamaz."));
  UriPtr uri = parse(trimmed);
  if (!uri) {
    return std::unexpected(std::string("Sunucu adresi geçerli bir adres değil (örnek: https://sunucu.ornek/v1)."));
  }
  const std::string scheme = lower_ascii(g_uri_get_scheme(uri.get()));
  const char* host = g_uri_get_host(uri.get());
  if (scheme != "https" && scheme != "http") {
    return std::unexpected(std::string("Sunucu adresi https:// ile başlamalı."));
  }
  if (host == nullptr || *host == '\0') return std::unexpected(std::string("Sunucu adresinde ana makine adı yok."));
  // The base address is shown to the page and stored as typed, so a password inside it would be
  // shown as well.
  if (g_uri_get_userinfo(uri.get()) != nullptr) {
    return std::unexpected(std::string("Adrese kullanıcı adı ya da parola yazılamaz; anahtar için API anahtarı alanını kullanın."));
  }
  // completions_url appends its path to the end of the text, where a query or fragment would
  // swallow it.
  if (g_uri_get_query(uri.get()) != nullptr || g_uri_get_fragment(uri.get()) != nullptr) {
    return std::unexpected(std::string("Sunucu adresinde ? ya da # ile başlayan ek bulunamaz."));
  }
  if (scheme == "http" && !is_loopback_host(host)) {
    return std::unexpected(std::string(
        "Şifresiz (http) bağlantıya yalnızca bu bilgisayardaki bir sunucu için izin verilir; uzak sunucular için https:// kullanın."));
  }
  std::string normalised(trimmed);
  while (!normalised.empty() && normalised.back() == '/') normalised.pop_back();
  return normalised;
}

bool same_server(std::string_view a, std::string_view b) {
  UriPtr first = parse(a);
  UriPtr second = parse(b);
  if (!first || !second) return false;
  auto port = [](GUri* uri) {
    // GLib answers -1 when the address names no port.
    const int given = g_uri_get_port(uri);
    if (given > 0) return given;
    return lower_ascii(g_uri_get_scheme(uri)) == "https" ? 443 : 80;
  };
  auto host = [](GUri* uri) { return lower_ascii(g_uri_get_host(uri) != nullptr ? g_uri_get_host(uri) : ""); };
  return lower_ascii(g_uri_get_scheme(first.get())) == lower_ascii(g_uri_get_scheme(second.get())) &&
         host(first.get()) == host(second.get()) && port(first.get()) == port(second.get());
}

std::string completions_url(std::string_view base_url) {
  return std::string(base_url) + "/chat/completions";
}

std::string destination_label(const Connection& connection) {
  std::string where = connection.base_url;
  if (UriPtr uri = parse(connection.base_url)) {
    where = g_uri_get_host(uri.get()) != nullptr ? g_uri_get_host(uri.get()) : "";
    if (g_uri_get_port(uri.get()) > 0) where += ":" + std::to_string(g_uri_get_port(uri.get()));
  }
  return connection.model.empty() ? where : where + " · " + connection.model;
}

}  // namespace orvane::assistant
