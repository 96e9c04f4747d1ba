// The user's AI connection: an OpenAI-compatible chat-completions service (a hosted one,
// or a local server such as llama.cpp's, Ollama, vLLM or LM Studio).
//
// It is off until the user sets it up. The whole record, API key included, is kept in the
// encrypted vault's settings; the page only ever sees whether a key is stored. Plain HTTP
// is accepted only towards the user's own machine (a loopback address), so a key or a
// masked text never crosses a network unencrypted.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "assistant/context_window.h"
#include "core/json.h"

namespace orvane::assistant {

// The vault setting the connection is stored under.
inline constexpr std::string_view kSettingKey = "ai_connection";

struct Connection {
  bool enabled = false;
  std::string base_url;  // checked and normalised by check_base_url
  std::string model;
  std::string api_key;  // empty: no Authorization header is sent
  // The model's context size in tokens, which the history sent must fit
  // (assistant/context_window.h).
  std::uint32_t context_tokens = kDefaultContextTokens;

  // Enabled, with an address and a model: requests can be made.
  bool usable() const { return enabled && !base_url.empty() && !model.empty(); }
};

// The stored form: {"enabled","baseUrl","model","apiKey","contextTokens"}; a stored form
// without "contextTokens" (or with one out of range) has the default.
std::string to_stored_text(const Connection& connection);
// A stored text that cannot be read gives the connection switched off (and nothing else).
Connection from_stored_text(std::string_view text);

// What the page reads: {"enabled","baseUrl","model","hasKey","destination","contextTokens"};
// the key never leaves.
Json public_json(const Connection& connection);

// Checks a base address as the user typed it (blanks around it are ignored) and answers
// it without trailing slashes, or the Turkish reason it is refused: only http and https,
// a host is required, no user name or password, no query or fragment, and http only for
// a loopback host (localhost, 127.0.0.0/8, ::1).
std::expected<std::string, std::string> check_base_url(std::string_view text);
bool is_loopback_host(std::string_view host);

// True when two checked addresses reach the same server: the same scheme, host and port
// (a port left out is the scheme's own). A stored key belongs to its server alone.
bool same_server(std::string_view a, std::string_view b);

// The chat-completions address under a checked base: base + "/chat/completions".
std::string completions_url(std::string_view base_url);

// A short form of the destination for the page: "host[:port] · model".
std::string destination_label(const Connection& connection);

}  // namespace orvane::assistant
