// Vault timings on generated data:
//   - load_with_password (one Argon2id derivation at the fixed cost, one AES-GCM unwrap);
//   - opening a vault holding 10,000 messages (key proof, pragmas, schema check);
//   - conversations over 2,000 conversations;
//   - conversation_messages of a 5,000-message conversation;
//   - mapping_table of 1,000 entries.
// The vaults are built once in a temporary directory before the timings start.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "vault/key_store.h"
#include "vault/vault.h"

namespace orvane {
namespace {

// The key store's credential store is never read in password mode; storing under a
// password only deletes an item, which this one does not have.
class NoKeychain : public CredentialStore {
 public:
  // A value-initialised Outcome<void> means success, so a write is accepted and dropped.
  Outcome<void> set_secret(const CredentialItem&, std::string_view) override { return {}; }
  Outcome<SecretString> get_secret(const CredentialItem&) override {
    // Reads and deletes answer NoEntry, the reply of a store that holds no such item, rather than
    // a failure of the store itself.
    return std::unexpected(CredentialError{CredentialError::Kind::NoEntry, ""});
  }
  Outcome<void> delete_secret(const CredentialItem&) override {
    return std::unexpected(CredentialError{CredentialError::Kind::NoEntry, ""});
  }
  Outcome<std::vector<CredentialItem>> find_items(const std::string&, const std::string&) override { return {}; }
};

// Turkish letters take more than one byte in UTF-8, so the stored size is larger than the
// character count. Each message passes this string for both of its text arguments.
const std::string kMessageText =
    "Müvekkilimiz Selin Aydemir (T.C. 10000000146) ile Acme Hukuk Bürosu arasındaki kira "
    "sözleşmesinin feshi hakkında İstanbul 3. Asliye Hukuk Mahkemesi 2024/1234 Esas sayılı dosyada "
    "dilekçe hazırlanması gerekmektedir.";

// Data shared by all the benchmarks in this file. The sizes built here are repeated as expected
// counts in the timing loops, so a change to one needs the same change in the other.
struct Fixture {
  std::filesystem::path dir;
  // 64 hex digits make 32 bytes. The key is fixed, so the benchmarks can reopen the files the
  // constructor created with it.
  VaultKey key = VaultKey::from_hex(std::string(64, '7')).value();
  std::filesystem::path big;          // 10,000 messages in 100 conversations
  std::filesystem::path many;         // 2,000 conversations
  std::filesystem::path long_thread;  // one conversation of 5,000 messages and 1,000 entries
  std::string long_id;
  std::filesystem::path key_file;

  Fixture() {
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
    // string; dir is taken from it only afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    dir = pattern;
    big = dir / "big.db";
    many = dir / "many.db";
    long_thread = dir / "long.db";
    key_file = dir / "vault.key.json";

    std::fprintf(stderr, "building the benchmark vaults in %s ...\n", dir.c_str());
    {
      // Each vault lives in its own block, so its handle is gone before the next one is built and
      // before a benchmark opens the file again.
      auto vault = must(Vault::create(big, key));
      for (int c = 0; c < 100; ++c) {
        const std::string id = must(vault->create_conversation("Sohbet " + std::to_string(c)));
        // 100 conversations of 100 messages give the 10,000. Roles alternate from the user: m = 0
        // is "user", m = 1 is "assistant".
        for (int m = 0; m < 100; ++m) must(vault->append_message(id, m % 2 ? "assistant" : "user", kMessageText, kMessageText));
      }
    }
    {
      auto vault = must(Vault::create(many, key));
      for (int c = 0; c < 2000; ++c) must(vault->create_conversation("Dosya " + std::to_string(c)));
    }
    {
      auto vault = must(Vault::create(long_thread, key));
      long_id = must(vault->create_conversation("Uzun dosya"));
      for (int m = 0; m < 5000; ++m) must(vault->append_message(long_id, "user", kMessageText, kMessageText));
      std::vector<MaskEntry> entries;
      for (int e = 0; e < 1000; ++e) {
        // Tokens count from 1 and names from 0, so e = 0 pairs "[KİŞİ_1]" with "Kişi Adı 0". Every
        // token and every name is distinct, which lets the mapping table benchmark expect exactly
        // 1,000 entries.
        entries.push_back(MaskEntry{"[KİŞİ_" + std::to_string(e + 1) + "]", "Kişi Adı " + std::to_string(e),
                                    EntityKind::Kisi, "KİŞİ ADI"});
      }
      must_ok(vault->save_mask_entries(long_id, entries));
    }
    // Writes the key file that BM_LoadWithPassword unwraps. The password literal must stay the
    // same in both places, or every load there fails.
    KeyStore store(key_file, std::make_shared<NoKeychain>(), KeychainEntry{"bench", "vault-key"});
    must_ok(store.store_with_password(key, "uzun ve gizli bir parola"));
  }
  ~Fixture() {
    // The error_code overload reports a failed removal without throwing; an exception leaving a
    // destructor would terminate the program.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // Takes the result by value so that the success value can be moved out, which also works for
  // types that cannot be copied.
  template <class T>
  static T must(Result<T> result) {
    if (!result) {
      std::fprintf(stderr, "%s\n", result.error().display().c_str());
      std::abort();
    }
    return std::move(*result);
  }
  static void must_ok(const Status& status) {
    if (!status) {
      std::fprintf(stderr, "%s\n", status.error().display().c_str());
      std::abort();
    }
  }
};

// The function-local static is built on the first call, and later calls return the same object. It
// is destroyed at normal exit, which removes the directory.
Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_LoadWithPassword(benchmark::State& state) {
  // The store is made before the loop, so building the fixture and the store stays out of the
  // timing and only the load is measured.
  KeyStore store(fixture().key_file, std::make_shared<NoKeychain>(), KeychainEntry{"bench", "vault-key"});
  for (auto _ : state) {
    auto key = store.load_with_password("uzun ve gizli bir parola");
    if (!key) state.SkipWithError("unwrap failed");
    // Keeps the optimiser from discarding a result that nothing else reads.
    benchmark::DoNotOptimize(key);
  }
}
BENCHMARK(BM_LoadWithPassword)->Unit(benchmark::kMillisecond);

void BM_OpenVault10000Messages(benchmark::State& state) {
  for (auto _ : state) {
    auto vault = Vault::open(fixture().big, fixture().key);
    if (!vault) state.SkipWithError("open failed");
    // Opening is proved by the first read; closing is part of a lock/unlock cycle.
    benchmark::DoNotOptimize(vault);
  }
}
BENCHMARK(BM_OpenVault10000Messages)->Unit(benchmark::kMillisecond);

void BM_Conversations2000(benchmark::State& state) {
  // Opened once outside the loop, so the timing covers the query and the building of its list, not
  // the key proof.
  auto vault = Fixture::must(Vault::open(fixture().many, fixture().key));
  for (auto _ : state) {
    auto list = vault->conversations();
    // A wrong count is reported as an error, so a query that returns too little cannot pass as a
    // fast one.
    if (!list || list->size() != 2000) state.SkipWithError("wrong list");
    benchmark::DoNotOptimize(list);
  }
}
BENCHMARK(BM_Conversations2000)->Unit(benchmark::kMillisecond);

void BM_ConversationMessages5000(benchmark::State& state) {
  auto vault = Fixture::must(Vault::open(fixture().long_thread, fixture().key));
  for (auto _ : state) {
    // Returns the whole thread in one call, so the time includes building all 5,000 message
    // objects.
    auto messages = vault->conversation_messages(fixture().long_id);
    if (!messages || messages->size() != 5000) state.SkipWithError("wrong messages");
    benchmark::DoNotOptimize(messages);
  }
}
BENCHMARK(BM_ConversationMessages5000)->Unit(benchmark::kMillisecond);

void BM_MappingTable1000(benchmark::State& state) {
  auto vault = Fixture::must(Vault::open(fixture().long_thread, fixture().key));
  for (auto _ : state) {
    // Reads the same file as the message benchmark, but only the entries saved under long_id.
    auto table = vault->mapping_table(fixture().long_id);
    if (!table || table->entries().size() != 1000) state.SkipWithError("wrong table");
    benchmark::DoNotOptimize(table);
  }
}
BENCHMARK(BM_MappingTable1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane

// Supplies main, which runs the benchmarks that the BENCHMARK lines registered during static
// initialisation.
BENCHMARK_MAIN();
