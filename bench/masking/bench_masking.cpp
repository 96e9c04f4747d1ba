// Masking throughput on 1 MiB of generated legal text, with dictionaries of 0 to 10,000
// names, and the latency of masking one 2 KiB message.
#include <benchmark/benchmark.h>

#include "corpus.h"
#include "masking/engine.h"

namespace orvane::bench {
namespace {

constexpr std::size_t kMiB = 1u << 20;

// The text is generated on the first call and then shared by reference. Callers fetch it before
// their timing loop, so generation is never timed.
const std::string& corpus() {
  static const std::string text = [] {
    std::string t = legal_corpus(kMiB);
    // Exactly 1 MiB, cut on a line end.
    t.resize(kMiB);
    // Drops the partial last line, and with it any UTF-8 character the resize split. The result
    // can be shorter than kMiB. With no newline at all, npos + 1 wraps to 0 and the text becomes
    // empty.
    t.resize(t.rfind('\n') + 1);
    return t;
  }();
  return text;
}

const std::string& message() {
  static const std::string text = [] {
    // Asks for twice the size needed, because resize(2048) would pad a shorter text with NUL bytes
    // instead of cutting it.
    std::string t = legal_corpus(4096, 7);
    t.resize(2048);
    t.resize(t.rfind('\n') + 1);
    return t;
  }();
  return text;
}

void count_bytes(benchmark::State& state, const std::string& text) {
  // Call this after the timing loop, when iterations() holds the number of passes run. It uses the
  // real text size, since the line-end cut makes that less than the nominal one.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

MaskingEngine engine(std::size_t names) {
  return MaskingEngine(name_dictionary(names), enabled_kinds(default_rules()), true);
}

void BM_Detect(benchmark::State& state) {
  const MaskingEngine e = engine(static_cast<std::size_t>(state.range(0)));
  const std::string& text = corpus();
  // Overwritten on every pass and kept outside the loop, so the counter reports one pass, not a
  // sum.
  std::size_t spans = 0;
  for (auto _ : state) {
    auto found = e.detect(text);
    spans = found.size();
    benchmark::DoNotOptimize(found);
  }
  count_bytes(state, text);
  state.counters["spans"] = static_cast<double>(spans);
}

void BM_Mask(benchmark::State& state) {
  const MaskingEngine e = engine(static_cast<std::size_t>(state.range(0)));
  const std::string& text = corpus();
  std::size_t replaced = 0;
  for (auto _ : state) {
    // A new table per pass, so that no pass starts with entries left by the one before. Its
    // construction is part of the measured time.
    MappingTable table;
    auto outcome = e.mask(text, table);
    replaced = outcome.replaced;
    benchmark::DoNotOptimize(outcome);
  }
  count_bytes(state, text);
  state.counters["replaced"] = static_cast<double>(replaced);
}

// Every rule on, addresses included.
void BM_DetectAllRules(benchmark::State& state) {
  KindSet all(kAllEntityKinds.begin(), kAllEntityKinds.end());
  const MaskingEngine e(name_dictionary(static_cast<std::size_t>(state.range(0))), all, true);
  const std::string& text = corpus();
  for (auto _ : state) {
    auto found = e.detect(text);
    benchmark::DoNotOptimize(found);
  }
  count_bytes(state, text);
}

// As a command does it: the engine (and its dictionary automaton) is built per request.
void mask_with_fresh_engine(benchmark::State& state, const std::string& text) {
  // The names are generated once, outside the loop, which leaves engine construction and masking
  // as the timed work.
  const auto dictionary = name_dictionary(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    const MaskingEngine e(dictionary, enabled_kinds(default_rules()), true);
    MappingTable table;
    auto outcome = e.mask(text, table);
    benchmark::DoNotOptimize(outcome);
  }
  count_bytes(state, text);
}

void BM_MaskBuildingEngine(benchmark::State& state) { mask_with_fresh_engine(state, corpus()); }

void BM_Message2KiB(benchmark::State& state) { mask_with_fresh_engine(state, message()); }

// Takes the same text and dictionary sizes as BM_Message2KiB but builds the engine before the
// loop, so the gap between the two is the cost of building it per request.
void BM_Message2KiBPreparedEngine(benchmark::State& state) {
  const MaskingEngine e = engine(static_cast<std::size_t>(state.range(0)));
  const std::string& text = message();
  for (auto _ : state) {
    MappingTable table;
    auto outcome = e.mask(text, table);
    benchmark::DoNotOptimize(outcome);
  }
  count_bytes(state, text);
}

// Each Arg is a dictionary size, read back through state.range(0); 0 gives the baseline with no
// names.
BENCHMARK(BM_Detect)->Arg(0)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mask)->Arg(0)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetectAllRules)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaskBuildingEngine)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Message2KiB)->Arg(0)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Message2KiBPreparedEngine)->Arg(0)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvane::bench

BENCHMARK_MAIN();
