// Load and crash runs against the real `orvane serve`. They check correctness only and
// print what they measured; speed is not asserted.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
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

TEST(Stress, KilledInTheMiddleOfCommits) {
  const fs::path root = make_temp_dir("kill");
  const fs::path data = root / "data";
  std::string id;
  {
    ServeProcess serve(data);
    ASSERT_NE(serve.port(), 0);
    serve.ok("vault_create", {{"password", "çökme testi parolası"}});
    id = serve.ok("conversation_create", {{"title", "Çökme"}}).get<std::string>();
    serve.signal(SIGKILL);
    serve.wait();
  }

  std::mt19937 random(7);
  std::vector<std::string> answered;  // texts of every commit the server answered 200 for
  int unanswered = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    ServeProcess serve(data);
    ASSERT_NE(serve.port(), 0) << serve.error_output();
    // The vault opens every time, and holds everything answered before.
    ASSERT_EQ(serve.call("vault_unlock_with_password", R"({"password":"çökme testi parolası"})").status, 200);
    Json list = serve.ok("message_list", {{"conversationId", id}});
    std::vector<std::string> stored;
    for (const Json& m : list) stored.push_back(m["content"].get<std::string>());
    for (const std::string& text : answered) {
      EXPECT_NE(std::find(stored.begin(), stored.end(), text), stored.end()) << text;
    }
    // Messages the server may have stored without answering (the kill came between the
    // write and the answer) are the only extras.
    EXPECT_LE(stored.size(), answered.size() + static_cast<std::size_t>(unanswered));
    answered = stored;
    unanswered = 0;

    // A stream of commits from two clients; the kill lands at a random moment.
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::atomic<int> sequence{0};
    auto client = [&] {
      while (!stop) {
        std::string text = "Round " + std::to_string(round) + " mesaj " + std::to_string(sequence++) +
                           ": Ayşe Kaya 10000000146";
        HttpResponse r = serve.call(
            "masking_commit", Json{{"request", {{"conversationId", id}, {"text", text}}}}.dump());
        std::lock_guard lock(mutex);
        if (r.status == 200) {
          answered.push_back(text);
        } else {
          ++unanswered;
        }
      }
    };
    std::thread a(client);
    std::thread b(client);
    std::this_thread::sleep_for(std::chrono::milliseconds(50 + random() % 250));
    serve.signal(SIGKILL);
    EXPECT_EQ(serve.wait(), -SIGKILL);
    stop = true;
    a.join();
    b.join();
  }
  ServeProcess last(data);
  ASSERT_EQ(last.call("vault_unlock_with_password", R"({"password":"çökme testi parolası"})").status, 200);
  Json list = last.ok("message_list", {{"conversationId", id}});
  std::printf("kill: 20 SIGKILLs during commits; %zu messages stored, every answered one present\n",
              list.size());
  for (const std::string& text : answered) {
    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [&](const Json& m) { return m["content"] == text; }))
        << text;
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace orvane::testing_support
