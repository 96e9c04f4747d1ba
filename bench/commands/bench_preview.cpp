// Preview latency through the dispatcher: `masking_preview` of a 10 KiB petition in a
// conversation whose mapping table holds 500 entries, with a 1,000-name dictionary, on a
// real vault in a temporary directory. Each call takes the vault's engine (built once for
// the stored settings and dictionary), loads the table and masks the text, as the page's
// call does. Also the composer's live marks: `masking_spans` of a 40,000-character draft
// with a 10,000-name dictionary (the core's share of one update; the page's share is
// measured in the browser by ui/bench).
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
  BenchVault vault;
  Dispatcher& dispatcher = vault.dispatcher;
  std::string conversation;
  std::string text;

  // `names_count` dictionary entries, 500 of them in the table, and a petition of
  // `text_bytes` bytes (cut at a character boundary), or of `text_chars` characters when
  // that is given.
  Setup(std::size_t names_count, std::size_t text_bytes, std::size_t text_chars = 0)
      : vault("orvane-bench-preview-" + std::to_string(names_count)) {
    conversation = call(dispatcher, "conversation_create", {{"title", "Ölçüm"}}).get<std::string>();

    std::vector<DictEntry> names = bench::name_dictionary(names_count);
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
    text = bench::legal_corpus(text_chars > 0 ? text_chars * 2 : text_bytes);
    if (text_chars > 0) {
      // Cut after `text_chars` code points.
      std::size_t chars = 0;
      std::size_t at = 0;
      for (; at < text.size() && chars < text_chars; ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) ++chars;
      }
      while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
      text.resize(at);
      return;
    }
    text.resize(text_bytes);
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
    if (!text.empty() && static_cast<unsigned char>(text.back()) >= 0xC0) text.pop_back();
  }
};

Setup& setup() {
  static Setup instance(1000, 10 * 1024);
  return instance;
}

Setup& draft_setup() {
  static Setup instance(10000, 0, 40000);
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

// One update of the composer's marks, the core's share: a 40,000-character draft, a
// 10,000-name dictionary, the open conversation's 500-entry table.
void BM_LiveSpansOfALongDraft(benchmark::State& bench_state) {
  Setup& s = draft_setup();
  const Json args = {{"conversationId", s.conversation}, {"text", s.text}};
  std::size_t spans = 0;
  for (auto _ : bench_state) {
    Json answer = call(s.dispatcher, "masking_spans", args);
    spans = answer.size();
    benchmark::DoNotOptimize(answer);
  }
  bench_state.counters["text_bytes"] = static_cast<double>(s.text.size());
  bench_state.counters["spans"] = static_cast<double>(spans);
}
BENCHMARK(BM_LiveSpansOfALongDraft)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace orvane

BENCHMARK_MAIN();
