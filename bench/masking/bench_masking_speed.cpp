// What masking costs as the program runs it, next to the bare work:
//   1. a 2 KiB message with a 10,000-name dictionary: bare masking on a prepared engine,
//      the engine built for the call and then masking (what every command used to do),
//      and `masking_preview` through the dispatcher on a real vault (engine from the
//      vault's cache, mapping table read from the database, JSON answer); the ratio of
//      the preview to the bare masking is the overhead of the command layer;
//   2. 1 MiB of legal text masked with 10 and with 10,000 dictionary names.
// Each figure is the median CPU time of several rounds (release build).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "../support/bench_vault.h"
#include "corpus.h"
#include "masking/engine.h"
#include "vault/vault.h"

namespace orvane::bench {
namespace {

// The process's CPU time in seconds: the machines that run this are shared, and masking
// is CPU work, so wall time would mostly measure the neighbours.
double cpu_seconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Median CPU seconds per call of `work`, over `rounds` rounds of `calls` calls.
template <class Work>
double median_seconds(int rounds, int calls, Work&& work) {
  std::vector<double> per_call;
  for (int r = 0; r < rounds; ++r) {
    const double start = cpu_seconds();
    for (int i = 0; i < calls; ++i) work();
    per_call.push_back((cpu_seconds() - start) / calls);
  }
  std::nth_element(per_call.begin(), per_call.begin() + rounds / 2, per_call.end());
  return per_call[static_cast<std::size_t>(rounds / 2)];
}

double median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

std::string cut_utf8(std::string text, std::size_t bytes) {
  text.resize(std::min(text.size(), bytes));
  text.resize(text.rfind('\n') + 1);
  return text;
}

// A real vault with the dictionary and one conversation whose table holds what masking
// the message once issued.
struct VaultSetup {
  BenchVault vault{"orvane-bench-speed"};
  std::string conversation;

  VaultSetup(const std::vector<DictEntry>& names, const std::string& text) {
    conversation = call(vault.dispatcher, "conversation_create", {{"title", "Ölçüm"}}).get<std::string>();
    auto stored = vault.state->with_vault([&](Vault& v) {
      return v.in_transaction([&]() -> Status {
        for (const DictEntry& name : names) {
          if (auto added = v.add_dictionary_entry(name.value, name.kind); !added) return added;
        }
        return {};
      });
    });
    if (!stored) std::exit(1);
    call(vault.dispatcher, "masking_commit", {{"request", {{"conversationId", conversation}, {"text", text}}}});
  }
};

void message_figures() {
  const std::string text = cut_utf8(legal_corpus(4096, 7), 2048);
  const std::vector<DictEntry> names = name_dictionary(10000);
  const KindSet kinds = enabled_kinds(default_rules());
  VaultSetup setup(names, text);
  BenchVault& vault = setup.vault;
  auto stored_table = vault.state->with_vault([&](Vault& v) { return v.mapping_table(setup.conversation); });
  if (!stored_table) std::exit(1);
  const MappingTable table = std::move(*stored_table);

  const MaskingEngine engine(names, kinds, true);
  const Json args = {{"request", {{"conversationId", setup.conversation}, {"text", text}}}};
  // Bare masking and the preview take turns, round by round, so that a busy neighbour
  // slows both alike and the ratio stays meaningful.
  std::vector<double> bare_rounds;
  std::vector<double> preview_rounds;
  for (int round = 0; round < 15; ++round) {
    bare_rounds.push_back(median_seconds(1, 100, [&] {
      MappingTable t = table;
      (void)engine.mask(text, t);
    }));
    preview_rounds.push_back(median_seconds(1, 100, [&] { (void)call(vault.dispatcher, "masking_preview", args); }));
  }
  const double bare = median(bare_rounds);
  const double preview = median(preview_rounds);
  const double fresh = median_seconds(5, 10, [&] {
    const MaskingEngine e(names, kinds, true);
    MappingTable t = table;
    (void)e.mask(text, t);
  });

  std::printf("2 KiB message (%zu bytes), 10,000 dictionary names, table of %zu entries\n", text.size(),
              table.entries().size());
  std::printf("  bare masking, prepared engine   %9.1f µs\n", bare * 1e6);
  std::printf("  engine built per call + masking %9.1f µs  (%.1f x bare)\n", fresh * 1e6, fresh / bare);
  std::printf("  masking_preview via dispatcher  %9.1f µs  (%.2f x bare; target <= 1.5 x)\n", preview * 1e6,
              preview / bare);
  // Where the difference goes.
  const double engine_lookup =
      median_seconds(9, 200, [&] { (void)vault.state->with_vault([](Vault& v) { return v.masking_engine(); }); });
  const double table_read = median_seconds(9, 200, [&] {
    (void)vault.state->with_vault([&](Vault& v) { return v.mapping_table(setup.conversation); });
  });
  std::printf("    of which: kept engine looked up %6.1f µs, mapping table read %6.1f µs\n", engine_lookup * 1e6,
              table_read * 1e6);
}

void large_text_figures() {
  const std::string text = cut_utf8(legal_corpus(1u << 20), 1u << 20);
  const KindSet kinds = enabled_kinds(default_rules());
  const MaskingEngine few(name_dictionary(10), kinds, true);
  const MaskingEngine many(name_dictionary(10000), kinds, true);
  // Rounds alternate between the two engines so that a busy neighbour slows both alike.
  std::vector<double> few_rounds;
  std::vector<double> many_rounds;
  for (int round = 0; round < 9; ++round) {
    for (const MaskingEngine* engine : {&few, &many}) {
      const double start = cpu_seconds();
      MappingTable table;
      (void)engine->mask(text, table);
      (engine == &few ? few_rounds : many_rounds).push_back(cpu_seconds() - start);
    }
  }
  const double a = median(few_rounds);
  const double b = median(many_rounds);
  std::printf("\n1 MiB of legal text (%zu bytes), masked on a prepared engine\n", text.size());
  std::printf("      10 names  %8.1f ms\n", a * 1e3);
  std::printf("  10,000 names  %8.1f ms  (%+.1f %% against 10 names; target within 10 %%)\n", b * 1e3,
              100.0 * (b / a - 1));
}

}  // namespace
}  // namespace orvane::bench

int main() {
  orvane::bench::message_figures();
  orvane::bench::large_text_figures();
  return 0;
}
