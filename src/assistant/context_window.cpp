/*
 * Estimates message sizes and counts how many of the oldest messages to drop.
 */
#include "assistant/context_window.h"

#include "core/utf8.h"

namespace orvane::assistant {

namespace {

constexpr std::size_t kCharactersPerToken = 3;
constexpr std::size_t kTokensPerMessage = 4;  // role and separators

}  // namespace

std::size_t approximate_tokens(std::string_view text) {
  // Rounds up: 10 characters give 4 tokens plus 4 for framing, 8 in all.
  return (utf8::count(text) + kCharactersPerToken - 1) / kCharactersPerToken + kTokensPerMessage;
}

std::size_t messages_to_leave_out(std::span<const std::size_t> tokens, std::uint32_t limit) {
  if (tokens.empty()) return 0;
  const std::size_t budget = static_cast<std::size_t>(limit) / 4 * 3;
  std::size_t used = 0;
  std::size_t kept = 0;
  for (std::size_t i = tokens.size(); i > 0; --i) {
    // Stops at the first misfit, leaving no gaps: with limit 1024 (budget 768), {100, 700, 300,
    // 200} keeps the last two.
    if (kept > 0 && used + tokens[i - 1] > budget) break;
    used += tokens[i - 1];
    ++kept;
  }
  return tokens.size() - kept;
}

}  // namespace orvane::assistant
