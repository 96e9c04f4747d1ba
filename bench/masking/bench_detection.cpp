// Detection quality on the labelled corpus: recall (share of labelled spans with every
// byte masked) per label and precision (share of masked spans that are personal data)
// per kind, for the first detector ("seed") and the current one side by side, every
// rule on. `bench_detection --misses` also lists what the current detector left visible
// and masked wrongly; `bench_detection --show NAME` prints the documents whose file name
// contains NAME as the current detector masks them.
#include <cstdio>
#include <cstring>
#include <string>

#include "labelled.h"
#include "masking/engine.h"

namespace orvane::bench {
namespace {

std::string percent(std::size_t part, std::size_t whole) {
  if (whole == 0) return "    -";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%5.1f", 100.0 * static_cast<double>(part) / static_cast<double>(whole));
  return buf;
}

void print_recall(const Score& seed, const Score& current) {
  std::printf("Recall (labelled spans fully masked)\n");
  std::printf("  %-8s %6s | %-21s | %-21s\n", "label", "spans", "seed   masked partly", "current masked partly");
  const auto row = [](const char* name, const Score::Recall& a, const Score::Recall& b) {
    std::printf("  %-8s %6zu | %s%% %5zu %6zu | %s%% %5zu %6zu\n", name, a.spans,
                percent(a.fully_masked, a.spans).c_str(), a.fully_masked, a.partly_visible,
                percent(b.fully_masked, b.spans).c_str(), b.fully_masked, b.partly_visible);
  };
  for (Label label : kAllLabels) {
    const auto a = seed.recall.contains(label) ? seed.recall.at(label) : Score::Recall{};
    const auto b = current.recall.contains(label) ? current.recall.at(label) : Score::Recall{};
    row(std::string(label_name(label)).c_str(), a, b);
  }
  row("all", seed.total_recall(), current.total_recall());
}

void print_precision(const Score& seed, const Score& current) {
  std::printf("\nPrecision (masked spans that are personal data)\n");
  std::printf("  %-8s | %-20s | %-20s\n", "kind", "seed   masked right", "current masked right");
  const auto row = [](const char* name, const Score::Precision& a, const Score::Precision& b) {
    std::printf("  %-8s | %s%% %6zu %5zu | %s%% %6zu %5zu\n", name, percent(a.personal, a.masked).c_str(),
                a.masked, a.personal, percent(b.personal, b.masked).c_str(), b.masked, b.personal);
  };
  for (EntityKind kind : kAllEntityKinds) {
    const auto a = seed.precision.contains(kind) ? seed.precision.at(kind) : Score::Precision{};
    const auto b = current.precision.contains(kind) ? current.precision.at(kind) : Score::Precision{};
    row(std::string(rule_id(kind)).c_str(), a, b);
  }
  row("all", seed.total_precision(), current.total_precision());
}

void print_list(const char* title, const std::vector<std::string>& items) {
  std::printf("\n%s (%zu)\n", title, items.size());
  for (const std::string& item : items) std::printf("  %s\n", item.c_str());
}

}  // namespace
}  // namespace orvane::bench

int main(int argc, char** argv) {
  using namespace orvane::bench;
  bool misses = false;
  std::string show;
  for (int i = 1; i < argc; ++i) {
    misses |= std::strcmp(argv[i], "--misses") == 0;
    if (std::strcmp(argv[i], "--show") == 0 && i + 1 < argc) show = argv[++i];
  }
  const auto docs = load_labelled(ORVANE_LABELLED_CORPUS);
  if (!show.empty()) {
    const orvane::KindSet all(orvane::kAllEntityKinds.begin(), orvane::kAllEntityKinds.end());
    for (const LabelledDocument& doc : docs) {
      if (doc.name.find(show) == std::string::npos) continue;
      const orvane::MaskingEngine engine(doc.dictionary, all, true);
      orvane::MappingTable table = orvane::MappingTable::from_entries(doc.table);
      std::printf("=== %s\n%s\n", doc.name.c_str(), engine.mask(doc.text, table).masked.c_str());
    }
    return 0;
  }
  std::size_t spans = 0;
  for (const auto& doc : docs) spans += doc.spans.size();
  std::printf("Labelled corpus: %zu documents, %zu labelled spans, every rule on\n\n", docs.size(), spans);
  const Score seed = score_corpus(docs, orvane::Detector::Seed);
  const Score current = score_corpus(docs, orvane::Detector::Current);
  print_recall(seed, current);
  print_precision(seed, current);
  if (misses) {
    print_list("current: left visible", current.misses);
    print_list("current: masked but not personal data", current.false_hits);
  }
  return 0;
}
