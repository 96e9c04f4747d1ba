// Extraction away from the program: each file is read by a process of its own.
//
// Parsing, rendering and OCR run on whatever a file holds, in libraries (poppler,
// Tesseract, libxml2) that were not written for hostile input. So the program starts a
// fresh process per extraction: the helper executable (the program itself, with its
// hidden `extract-worker` sub-command), which confines itself before it reads a byte of the
// file: no network (a new network namespace, and a seccomp filter that refuses Internet
// sockets), a bounded address space, processor time granted page by page, no core dumps,
// a temporary directory of its own (removed afterwards), and death with the program. The
// file goes in and the text, page progress and metadata come back over one socket
// (wire.h). A process that dies, overruns a limit, or answers nonsense costs a Turkish
// "could not be read safely" error; the program itself goes on.
//
// Extractor is the seam: jobs use it, tests may run it directly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/app_error.h"
#include "documents/extract.h"
#include "documents/kinds.h"
#include "documents/limits.h"
#include "documents/monitor.h"

namespace orvane::documents {

// A file with more pages needing OCR than kOcrPagesWithoutAsking stops before reading them
// and asks: "Bu dosyanın N sayfası taranmış görüntü; okumak yaklaşık M dakika sürer".
struct OcrQuestion {
  int pages = 0;
  int minutes = 0;
  bool operator==(const OcrQuestion&) const = default;
};

struct ExtractionRequest {
  FileKind kind = FileKind::Txt;
  std::string_view bytes;
  bool ocr_agreed = false;  // the user agreed to a long OCR
};

using ExtractionOutcome = std::variant<Extraction, OcrQuestion>;

class Extractor {
 public:
  virtual ~Extractor() = default;
  // Blocks until the extraction has ended. Page progress goes into `monitor`; when the
  // monitor asks to stop, the extraction is stopped and fails with `cancelled`.
  virtual Result<ExtractionOutcome> run(const ExtractionRequest& request, Monitor& monitor) const = 0;
};

// The name of the helper's sub-command.
inline constexpr std::string_view kExtractWorkerCommand = "extract-worker";

// The helper executable: $ORVANE_EXTRACT_HELPER when set (tests point it at the built
// helper), otherwise the running program's own executable (/proc/self/exe: the same
// build, also after an update has replaced the file on disk).
std::string extraction_helper_path();

struct SandboxLimits {
  std::uint64_t address_space = kExtractionAddressSpace;
  int cpu_seconds_per_step = kExtractionCpuSecondsPerStep;
  int silence_seconds = kExtractionSilenceSeconds;
};

// What a finished child cost.
struct ChildUsage {
  long peak_rss_kib = 0;    // the child's peak resident memory
  double cpu_seconds = 0;   // user and system time
};

class ProcessExtractor final : public Extractor {
 public:
  explicit ProcessExtractor(std::string helper = extraction_helper_path(), SandboxLimits limits = {});
  Result<ExtractionOutcome> run(const ExtractionRequest& request, Monitor& monitor) const override;
  // The same, telling what the child cost.
  Result<ExtractionOutcome> run(const ExtractionRequest& request, Monitor& monitor, ChildUsage& usage) const;

 private:
  std::string helper_;
  SandboxLimits limits_;
};

// The helper's side: confines the process, reads the request from descriptor 3, extracts
// and answers. `argv` starts with the sub-command's name. The exit status.
int run_extraction_worker(int argc, char** argv);

}  // namespace orvane::documents
