// Load and crash runs against the real `orvane serve`. They check correctness only and
// print what they measured; speed is not asserted.
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <thread>

#include "serve_process.h"

namespace orvane::testing_support {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const kTexts[] = {
    "Müvekkil Ayşe Kaya, TCKN 10000000146, kira bedelini ödemedi.",
    "Davalı Kuzey Lojistik A.Ş. vekili Av. Mehmet Demir duruşmaya katılmadı.",
    "İletişim: 0532 123 45 67, ayse.kaya@ornek.com.tr; IBAN TR33 0006 1005 1978 6457 8413 26.",
    "İstanbul 3. Asliye Hukuk Mahkemesi 2023/145 Esas sayılı dosya.",
    "Bu metinde kişisel veri yok, yalnızca usule ilişkin bir soru var.",
    "Ahmet Yılmaz ile Ayşe Kaya arasındaki sözleşmenin 5. maddesi.",
};

struct Committed {
  std::string conversation;
  std::string text;
  Json answer;
};

TEST(Stress, EightClientsMixedStream) {
  const fs::path root = make_temp_dir("load");
  ServeProcess serve(root / "data");
  ASSERT_NE(serve.port(), 0) << serve.error_output();
  serve.ok("vault_create", {{"password", "yük testi parolası"}});
  serve.ok("dictionary_add", {{"value", "Ayşe Kaya"}, {"kind", "kisi"}});
  std::vector<std::string> conversations;
  for (int i = 0; i < 4; ++i) {
    conversations.push_back(serve.ok("conversation_create", {{"title", "Yük " + std::to_string(i)}}).get<std::string>());
  }

  constexpr int kClients = 8;
  constexpr int kTotal = 5000;
  std::atomic<int> next{0};
  std::mutex mutex;
  std::vector<Committed> committed;
  std::vector<std::string> failures;
  std::vector<double> latencies_ms;
  std::map<std::string, int> counts;

  auto client = [&](int seed) {
    std::mt19937 random(static_cast<unsigned>(seed));
    std::vector<double> mine;
    while (next.fetch_add(1) < kTotal) {
      const std::string& conversation = conversations[random() % conversations.size()];
      const std::string text = kTexts[random() % std::size(kTexts)];
      const auto pick = random() % 10;
      std::string command;
      Json args;
      if (pick < 4) {
        command = "masking_preview";
        args = {{"request", {{"conversationId", conversation}, {"text", text}}}};
      } else if (pick < 7) {
        command = "masking_commit";
        args = {{"request", {{"conversationId", conversation}, {"text", text}}}};
      } else if (pick < 8) {
        command = "conversation_list";
        args = Json::object();
      } else if (pick < 9) {
        command = "message_list";
        args = {{"conversationId", conversation}};
      } else {
        command = "mapping_table";
        args = {{"conversationId", conversation}};
      }
      auto start = Clock::now();
      HttpResponse response = serve.call(command, args.dump());
      mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      std::lock_guard lock(mutex);
      ++counts[command];
      if (response.status != 200) {
        failures.push_back(command + " -> " + std::to_string(response.status) + " " + response.body);
        continue;
      }
      if (command == "masking_commit") committed.push_back({conversation, text, response.json()});
    }
    std::lock_guard lock(mutex);
    latencies_ms.insert(latencies_ms.end(), mine.begin(), mine.end());
  };

  auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int i = 0; i < kClients; ++i) threads.emplace_back(client, i + 1);
  for (auto& t : threads) t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  EXPECT_TRUE(failures.empty()) << failures.size() << " failures, first: " << failures.front();

  // Every committed message is stored, with its masked text, and every entry any commit
  // answered is in its conversation's table under the same token.
  std::map<std::string, Json> messages;
  std::map<std::string, std::map<std::string, std::string>> tables;
  for (const std::string& id : conversations) {
    messages[id] = serve.ok("message_list", {{"conversationId", id}});
    for (const Json& entry : serve.ok("mapping_table", {{"conversationId", id}})) {
      tables[id][entry["token"].get<std::string>()] = entry["real"].get<std::string>();
    }
  }
  std::size_t stored = 0;
  for (const auto& [id, list] : messages) stored += list.size();
  EXPECT_EQ(stored, committed.size());
  for (const Committed& c : committed) {
    const Json& list = messages[c.conversation];
    bool found = std::any_of(list.begin(), list.end(), [&](const Json& m) {
      return m["content"] == c.text && m["sentContent"] == c.answer["masked"];
    });
    EXPECT_TRUE(found) << c.text;
    for (const Json& entry : c.answer["entries"]) {
      EXPECT_EQ(tables[c.conversation][entry["token"].get<std::string>()], entry["real"]);
    }
  }

  std::sort(latencies_ms.begin(), latencies_ms.end());
  auto at = [&](double q) { return latencies_ms[static_cast<std::size_t>(q * static_cast<double>(latencies_ms.size() - 1))]; };
  std::printf("load: %d clients, %zu requests in %.2f s (%.0f/s); latency ms p50 %.2f p95 %.2f p99 %.2f max %.2f\n",
              kClients, latencies_ms.size(), seconds, static_cast<double>(latencies_ms.size()) / seconds,
              at(0.5), at(0.95), at(0.99), latencies_ms.back());
  for (const auto& [command, n] : counts) std::printf("load:   %-18s %d\n", command.c_str(), n);
  std::printf("load: %zu commits stored, %zu failures\n", committed.size(), failures.size());
  serve.signal(SIGTERM);
  EXPECT_EQ(serve.wait(), 0);
  fs::remove_all(root);
}

// The write-ahead log as a SIGKILL left it. Its committed part is the chain of frames of
// the current generation (matching salts, checksums chained from the header) up to the
// last commit frame; whatever follows was written by a transaction that did not commit,
// or is left over from an earlier one. Frame headers are not encrypted, so this needs no
// key.
struct Wal {
  std::string bytes;
  std::size_t committed_frames = 0;
  std::size_t committed_end = 0;  // the offset just past the last commit frame
};

Wal read_wal(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  Wal wal;
  wal.bytes.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string& b = wal.bytes;
  if (b.size() < 32) return wal;
  auto be32 = [&](std::size_t at) {
    return (std::uint32_t{static_cast<unsigned char>(b[at])} << 24) |
           (std::uint32_t{static_cast<unsigned char>(b[at + 1])} << 16) |
           (std::uint32_t{static_cast<unsigned char>(b[at + 2])} << 8) |
           std::uint32_t{static_cast<unsigned char>(b[at + 3])};
  };
  const std::uint32_t magic = be32(0);
  if (magic != 0x377f0682 && magic != 0x377f0683) return wal;
  // The checksums' words are big-endian when the magic's low bit is set.
  const bool big_endian = (magic & 1) != 0;
  auto word = [&](std::size_t at) { return big_endian ? be32(at) : __builtin_bswap32(be32(at)); };
  std::uint32_t s0 = 0;
  std::uint32_t s1 = 0;
  auto checksum = [&](std::size_t at, std::size_t size) {
    for (std::size_t i = at; i < at + size; i += 8) {
      s0 += word(i) + s1;
      s1 += word(i + 4) + s0;
    }
  };
  const std::size_t page = be32(8);
  checksum(0, 24);
  if (s0 != be32(24) || s1 != be32(28)) return wal;
  wal.committed_end = 32;
  std::size_t frames = 0;
  for (std::size_t at = 32; at + 24 + page <= b.size(); at += 24 + page) {
    if (be32(at + 8) != be32(16) || be32(at + 12) != be32(20)) break;
    checksum(at, 8);
    checksum(at + 24, page);
    if (s0 != be32(at + 16) || s1 != be32(at + 20)) break;
    ++frames;
    if (be32(at + 4) != 0) {  // a commit frame carries the database's size
      wal.committed_frames = frames;
      wal.committed_end = at + 24 + page;
    }
  }
  return wal;
}

// True when the process died while writing a transaction: past the log's committed part
// there are bytes that were not there before the transaction began.
bool cut_mid_write(const Wal& before, const Wal& after) {
  if (after.bytes.size() <= after.committed_end) return false;
  const std::string_view written = std::string_view(after.bytes).substr(after.committed_end);
  const std::string_view earlier = before.bytes.size() > after.committed_end
                                       ? std::string_view(before.bytes).substr(after.committed_end, written.size())
                                       : std::string_view();
  return written != earlier;
}

// Waits for the next write to one file of a directory (inotify).
class WriteWatch {
 public:
  WriteWatch(const fs::path& dir, std::string name) : name_(std::move(name)) {
    fd_ = ::inotify_init1(IN_CLOEXEC);
    ::inotify_add_watch(fd_, dir.c_str(), IN_MODIFY);
  }
  ~WriteWatch() { ::close(fd_); }
  WriteWatch(const WriteWatch&) = delete;
  WriteWatch& operator=(const WriteWatch&) = delete;

  // True at the first write after the watch began, false when none came in time.
  bool wait(std::chrono::seconds limit) {
    alignas(inotify_event) char buffer[4096];
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      pollfd p{fd_, POLLIN, 0};
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (::poll(&p, 1, static_cast<int>(std::max<long long>(left, 1))) <= 0) continue;
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && name_ == event->name) return true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return false;
  }

 private:
  int fd_ = -1;
  std::string name_;
};

bool has_message(const Json& list, const std::string& text) {
  return std::any_of(list.begin(), list.end(), [&](const Json& m) { return m["content"] == text; });
}

// Every token in a stored masked text is one its conversation's table can resolve.
void expect_tokens_resolve(const Json& messages, const Json& table) {
  std::set<std::string> tokens;
  for (const Json& entry : table) tokens.insert(entry["token"].get<std::string>());
  const std::regex token(R"(\[[^\[\]\s]+_[0-9]+\])");
  for (const Json& m : messages) {
    const std::string sent = m["sentContent"].is_string() ? m["sentContent"].get<std::string>() : "";
    for (std::sregex_iterator it(sent.begin(), sent.end(), token), end; it != end; ++it) {
      EXPECT_TRUE(tokens.contains(it->str())) << it->str() << " has no entry in the table";
    }
  }
}

TEST(Stress, KilledWhileACommitIsBeingWritten) {
  const fs::path root = make_temp_dir("kill");
  const fs::path data = root / "data";
  const std::string password = "çökme testi parolası";
  std::string id;
  {
    ServeProcess serve(data);
    ASSERT_NE(serve.port(), 0) << serve.error_output();
    serve.ok("vault_create", {{"password", password}});
    id = serve.ok("conversation_create", {{"title", "Çökme"}}).get<std::string>();
  }
  // The commit in flight is large, so that writing it takes many writes of the log, and
  // carries a value of its own, so that its mapping entry shows whether it was stored.
  std::string filler;
  while (filler.size() < (std::size_t{1} << 20)) filler += "dava dosyası incelendi ve bilirkişi raporu okundu; ";

  struct InFlight {
    std::string text;
    std::string value;
  };
  std::vector<std::string> answered;
  std::optional<InFlight> in_flight;
  int interrupted = 0;
  constexpr int kRounds = 6;
  for (int round = 0; round <= kRounds; ++round) {
    SCOPED_TRACE(round);
    ServeProcess serve(data);
    ASSERT_NE(serve.port(), 0) << serve.error_output();
    ASSERT_EQ(serve.call("vault_unlock_with_password", Json{{"password", password}}.dump()).status, 200);
    const Json messages = serve.ok("message_list", {{"conversationId", id}});
    const Json table = serve.ok("mapping_table", {{"conversationId", id}});
    for (const std::string& text : answered) EXPECT_TRUE(has_message(messages, text)) << text;
    expect_tokens_resolve(messages, table);
    if (in_flight) {
      // The commit the kill hit is stored whole (message and entry) or not at all.
      const bool stored = has_message(messages, in_flight->text);
      const bool entry = std::any_of(table.begin(), table.end(), [&](const Json& e) { return e["real"] == in_flight->value; });
      EXPECT_EQ(stored, entry) << "message stored: " << stored << ", its entry stored: " << entry;
    }
    if (round == kRounds) break;

    for (int i = 0; i < 2; ++i) {
      const std::string text = "Tur " + std::to_string(round) + " mesaj " + std::to_string(i) + ": Ayşe Kaya 10000000146";
      serve.ok("masking_commit", {{"request", {{"conversationId", id}, {"text", text}}}});
      answered.push_back(text);
    }

    InFlight commit;
    commit.value = "muvekkil." + std::to_string(round) + "@ornek.com.tr";
    commit.text = "Yazışma " + commit.value + " adresinden. " + filler;
    const Wal before = read_wal(data / "vault.db-wal");
    WriteWatch watch(data, "vault.db-wal");
    HttpResponse response;
    std::thread sender([&] {
      response = serve.call("masking_commit",
                            Json{{"request", {{"conversationId", id}, {"text", commit.text}}}}.dump());
    });
    const bool wrote = watch.wait(std::chrono::seconds(120));
    serve.signal(SIGKILL);
    EXPECT_EQ(serve.wait(), -SIGKILL);
    sender.join();
    ASSERT_TRUE(wrote) << "the commit never wrote to the log";
    if (response.status == 200) answered.push_back(commit.text);
    const Wal after = read_wal(data / "vault.db-wal");
    const bool cut = cut_mid_write(before, after);
    interrupted += cut ? 1 : 0;
    std::printf("kill %d: %zu committed frames in the log, %zu bytes after them%s\n", round, after.committed_frames,
                after.bytes.size() - std::min(after.bytes.size(), after.committed_end),
                cut ? ", written by the commit in flight" : "");
    in_flight = commit;
  }
  // Proof that the kills are not all before or after the writes: at least one left a
  // transaction half-written in the log, which the next open rolled back.
  EXPECT_GE(interrupted, 1) << "no kill landed while a commit was being written";
  std::printf("kill: %d of %d kills landed while a commit was being written\n", interrupted, kRounds);
  fs::remove_all(root);
}

}  // namespace
}  // namespace orvane::testing_support
