// Storing requests the page may repeat. A request that stores a message (masking_commit,
// document_commit, message_append, and the answer of assistant_send) may carry a
// `requestId` the page chooses; when a bridge connection breaks before the answer
// arrives, the page sends the same request again with the same identifier, and the core
// answers what the first one answered instead of storing a second message. The answer is
// kept with the message, in the same write.
#pragma once

#include <optional>
#include <string>

#include "core/args.h"
#include "core/json.h"
#include "vault/vault.h"

namespace orvane::commands {

// The optional `requestId` argument: a text of 1 to 128 bytes.
std::optional<std::string> request_id_arg(Args& args);

// The answer of the request's first run when it stored a message; none otherwise. A kept
// answer (an object) is given with the stored message's `messageId`, as the first run gave it.
Result<std::optional<Json>> earlier_answer(Vault& vault, const std::optional<std::string>& request_id);

// The meta of a message stored by a request, with the answer it is about to give.
MessageMeta with_request(MessageMeta meta, const std::optional<std::string>& request_id, const std::string& answer);

}  // namespace orvane::commands
