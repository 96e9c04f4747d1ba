// Values the user has said never to mask (a click on a marked value in the preview), kept
// for the whole vault in its settings table. They are left out after detection, in the
// command layer, so the masking engine stays a function of its rules and dictionary alone.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/app_error.h"
#include "masking/engine.h"
#include "vault/vault.h"

namespace orvane::commands {

// The engine with the vault's exception list applied on top of it.
class ExceptionMasker {
 public:
  // `engine` is usually the vault's kept one, shared rather than copied: copying it costs
  // as much as building it.
  ExceptionMasker(std::shared_ptr<const MaskingEngine> engine, const std::vector<std::string>& exceptions);

  const MaskingEngine& engine() const { return *engine_; }

  // The engine's candidates, less those whose text is an exception (compared folded).
  std::vector<Candidate> detect(std::string_view text, const MappingTable* table = nullptr) const;

  // The engine's masking, with every excepted value left as written. The text around an
  // excepted value is masked piece by piece against the same table, so tokens stay the
  // conversation's.
  MaskOutcome mask(std::string_view text, MappingTable& table) const;

 private:
  bool excepted(std::string_view value) const;

  std::shared_ptr<const MaskingEngine> engine_;
  std::unordered_set<std::string> keys_;
};

// The stored exceptions as the user wrote them, in the order they were added.
Result<std::vector<std::string>> masking_exceptions(Vault& vault);

// The vault's engine (stored settings and dictionary) with its exceptions.
Result<ExceptionMasker> vault_masker(Vault& vault);

}  // namespace orvane::commands
