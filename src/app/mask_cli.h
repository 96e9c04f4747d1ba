// `orvane mask`: the masking engine for scripts and batch work, with no vault.
//
//   orvane mask [--in FILE] [--dictionary FILE] [--rules tckn,vkn,...] [--json]
//
// Plain mode reads the text (standard input, or FILE) and writes the masked text.
// The dictionary file holds one entry per line: a rule id, a tab, the value. The rule
// list names the enabled kinds (default: the default masking rules).
// JSON mode reads one request {"text", "dictionary": [{"value", "kind"}], "rules":
// {rule id: bool}, "enabled": bool} (all but "text" optional) and writes
// {"masked", "replaced", "entries", "spans"}.
// Bad input is reported on the error stream with exit status 2.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace orvane {

inline constexpr int kMaskCliUsageError = 2;

// The whole command on given streams; `args` excludes the subcommand name.
int mask_cli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
             std::ostream& err);

}  // namespace orvane
