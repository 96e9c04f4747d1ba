// Fitting a conversation into the model's context. The history sent is the newest part
// of the conversation that fits: each message is counted in approximate tokens, and the
// oldest messages are left out first. The count is an estimate (Turkish runs to about
// three characters a token in the common tokenizers, and each message costs a few tokens
// of framing); a quarter of the limit is left for the answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace orvane::assistant {

// The context size used when the connection does not set one.
inline constexpr std::uint32_t kDefaultContextTokens = 16384;
inline constexpr std::uint32_t kMinContextTokens = 1024;
inline constexpr std::uint32_t kMaxContextTokens = 2'000'000;

// The estimated tokens of one message of this text.
std::size_t approximate_tokens(std::string_view text);

// How many of the oldest messages (given by their estimates, oldest first) are left out so
// that the rest fits three quarters of `limit`. The newest message is always sent.
std::size_t messages_to_leave_out(std::span<const std::size_t> tokens, std::uint32_t limit);

}  // namespace orvane::assistant
