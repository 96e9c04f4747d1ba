// Preview latency through the dispatcher: `masking_preview` of a 10 KiB petition in a
// conversation whose mapping table holds 500 entries, with a 1,000-name dictionary, on a
// real vault in a temporary directory. Each call takes the vault's engine (built once for
// the stored settings and dictionary), loads the table and masks the text, as the page's
// call does.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "../masking/corpus.h"
#include "../support/bench_vault.h"
#include "vault/vault.h"

namespace orvane {
namespace {

using bench::BenchVault;
using bench::call;

struct Setup {
  BenchVault vault{"orvane-bench-preview"};
  Dispatcher& dispatcher = vault.dispatcher;
  std::string conversation;
  std::string text;

  Setup() {
    conversation = call(dispatcher, "conversation_create", {{"title", "Ölçüm"}}).get<std::string>();

    std::vector<DictEntry> names = bench::name_dictionary(1000);
    for (const DictEntry& name : names) {
      call(dispatcher, "dictionary_add", {{"value", name.value}, {"kind", "kisi"}});
    }
    // 500 entries: the 500 names the corpus uses most, numbered as masking would.
    std::vector<MaskEntry> entries;
    for (std::uint32_t i = 0; i < 500; ++i) {
      entries.push_back({make_token(EntityKind::Kisi, i + 1), names[i].value, EntityKind::Kisi,
                         std::string(display_label(EntityKind::Kisi))});
    }
    auto saved = vault.state->with_vault([&](Vault& v) { return v.save_mask_entries(conversation, entries); });
    if (!saved) std::exit(1);
    text = bench::legal_corpus(10 * 1024);
    text.resize(10 * 1024);
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
    if (!text.empty() && static_cast<unsigned char>(text.back()) >= 0xC0) text.pop_back();
  }
};

Setup& setup() {
  static Setup instance;
  return instance;
}

void BM_PreviewThroughDispatcher(benchmark::State& bench_state) {
  Setup& s = setup();
  const Json args = {{"request", {{"conversationId", s.conversation}, {"text", s.text}}}};
  std::size_t entries = 0;
  std::size_t replaced = 0;
  for (auto _ : bench_state) {
    Json preview = call(s.dispatcher, "masking_preview", args);
    entries = preview["entries"].size();
    replaced = preview["replaced"].get<std::size_t>();
    benchmark::DoNotOptimize(preview);
  }
  bench_state.counters["text_bytes"] = static_cast<double>(s.text.size());
  bench_state.counters["entries_after"] = static_cast<double>(entries);
  bench_state.counters["replaced"] = static_cast<double>(replaced);
  bench_state.SetBytesProcessed(static_cast<std::int64_t>(bench_state.iterations()) *
                                static_cast<std::int64_t>(s.text.size()));
}
BENCHMARK(BM_PreviewThroughDispatcher)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same call in a conversation without a table (the composer's first message).
void BM_PreviewWithoutConversation(benchmark::State& bench_state) {
  Setup& s = setup();
  const Json args = {{"request", {{"conversationId", nullptr}, {"text", s.text}}}};
  for (auto _ : bench_state) benchmark::DoNotOptimize(call(s.dispatcher, "masking_preview", args));
}
BENCHMARK(BM_PreviewWithoutConversation)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace orvane

BENCHMARK_MAIN();
