// Search and dictionary-list timings on generated vaults:
//   - conversation search over 10,000 messages in 100 conversations (~200 characters
//     each): a word no message holds (every message folded), and one only the oldest
//     conversation holds;
//   - adding 5,000 dictionary names one call at a time, against one list call.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "vault/vault.h"

namespace orvane {
namespace {

const std::string kMessageText =
    "Müvekkilimiz Selin Aydemir ile Acme Hukuk Bürosu arasındaki kira sözleşmesinin feshi "
    "hakkında İstanbul 3. Asliye Hukuk Mahkemesi 2024/1234 Esas sayılı dosyada dilekçe "
    "hazırlanması gerekmektedir.";

// Aborts instead of asserting, so a failed step stops the program in release builds too. The value
// is moved out, which also works for move-only results such as the vault pointer.
template <class T>
T must(Result<T> result) {
  if (!result) {
    std::fprintf(stderr, "%s\n", result.error().display().c_str());
    std::abort();
  }
  return std::move(*result);
}
void must_ok(const Status& status) {
  if (!status) {
    std::fprintf(stderr, "%s\n", status.error().display().c_str());
    std::abort();
  }
}

// Owns a temporary folder with the shared message vault and the vaults made by fresh(), and
// removes it on destruction.
struct Fixture {
  std::filesystem::path dir;
  VaultKey key = VaultKey::from_hex(std::string(64, '7')).value();
  std::filesystem::path messages;

  Fixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-bench-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer itself, so dir has to be set from pattern afterwards.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    dir = pattern;
    messages = dir / "messages.db";
    auto vault = must(Vault::create(messages, key));
    for (int c = 0; c < 100; ++c) {
      const std::string id = must(vault->create_conversation("Sohbet " + std::to_string(c)));
      for (int m = 0; m < 100; ++m) {
        // The last message of the first conversation gets the words the second search looks for;
        // the other 9,999 are identical.
        const std::string text = c == 0 && m == 99 ? kMessageText + " Tanık Çağrı IŞIK." : kMessageText;
        must(vault->append_message(id, m % 2 ? "assistant" : "user", text, std::nullopt));
      }
    }
  }
  ~Fixture() {
    std::error_code ec;
    // A failed removal is reported through ec instead of thrown, as an exception leaving a
    // destructor would end the program.
    std::filesystem::remove_all(dir, ec);
  }
  // A new empty vault for one run of a write benchmark.
  std::unique_ptr<Vault> fresh(int n) {
    const auto path = dir / ("fresh-" + std::to_string(n) + ".db");
    // run starts at 0 again when a benchmark is repeated, so a file of this name may be left from
    // before.
    std::filesystem::remove(path);
    return must(Vault::create(path, key));
  }
};

Fixture& fixture() {
  // Built on first use, which falls before the timed loop in search() and while timing is paused
  // in the dictionary benchmarks.
  static Fixture f;
  return f;
}

void search(benchmark::State& state, const char* query, std::size_t expected) {
  auto vault = must(Vault::open(fixture().messages, fixture().key));
  for (auto _ : state) {
    auto hits = vault->search_conversations(query);
    if (!hits || hits->size() != expected) state.SkipWithError("wrong hits");
    benchmark::DoNotOptimize(hits);
  }
}
void BM_Search10000MessagesNoHit(benchmark::State& state) { search(state, "zeytinyağı", 0); }
BENCHMARK(BM_Search10000MessagesNoHit)->Unit(benchmark::kMillisecond);
// The query is plain lower-case ASCII while the message has "Çağrı IŞIK", so the single expected
// hit depends on folding.
void BM_Search10000MessagesOldestHit(benchmark::State& state) { search(state, "cagri isik", 1); }
BENCHMARK(BM_Search10000MessagesOldestHit)->Unit(benchmark::kMillisecond);

std::vector<DictEntry> names(int count) {
  std::vector<DictEntry> out;
  for (int i = 0; i < count; ++i) out.push_back({"Taraf Adı Soyadı " + std::to_string(i), EntityKind::Kisi});
  return out;
}

void BM_DictionaryAdd5000OneByOne(benchmark::State& state) {
  const auto list = names(5000);
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto vault = fixture().fresh(run++);
    state.ResumeTiming();
    for (const DictEntry& entry : list) must_ok(vault->add_dictionary_entry(entry.value, entry.kind));
  }
}
BENCHMARK(BM_DictionaryAdd5000OneByOne)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_DictionaryAdd5000AsOneList(benchmark::State& state) {
  const auto list = names(5000);
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The offset of 1000 keeps these file names apart from those of the one-by-one benchmark.
    auto vault = fixture().fresh(1000 + run++);
    state.ResumeTiming();
    if (must(vault->add_dictionary_entries(list)) != list.size()) state.SkipWithError("wrong count");
  }
}
BENCHMARK(BM_DictionaryAdd5000AsOneList)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace orvane

// Expands to main, so it must stay outside the namespaces.
BENCHMARK_MAIN();
