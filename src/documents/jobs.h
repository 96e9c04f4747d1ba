// Jobs: files being received and extracted off the caller's thread.
//
// A job takes a file's bytes (at once, or in chunks as a browser sends them), recognises
// its kind, and extracts its text on a worker thread of its own, page by page, observable
// and cancellable through its Monitor. The worker hands the extraction to an Extractor
// (by default a confined process of its own, sandbox.h) and waits for it. A file with more
// scanned pages than may be read without asking stops in Asking with the question; the
// user's agreement (agree_to_ocr) runs it again, reading them. A finished job waits, bytes and text in memory,
// until it is discarded (after being stored with its message, or abandoned); nothing of it reaches
// the vault before that. At most kMaxJobs jobs exist; when a new one would pass that,
// the oldest finished one is dropped, and when none has finished the new one is refused.
// Dropping the registry cancels and joins every worker.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/app_error.h"
#include "documents/extract.h"
#include "documents/kinds.h"
#include "documents/sandbox.h"

namespace orvane::documents {

enum class JobState { Receiving, Running, Asking, Done, Failed, Cancelled };
std::string_view job_state_name(JobState state);  // "receiving", "running", "asking", ...

// What a caller may see of a job.
struct JobView {
  JobState state = JobState::Receiving;
  std::string name;
  std::optional<FileKind> kind;
  int pages = 0;
  int done_pages = 0;
  int ocr_pages = 0;
  std::optional<std::string> text;   // when Done
  std::vector<PageReading> readings;  // when Done: how each page was read
  std::optional<AppError> error;     // when Failed
  std::optional<OcrQuestion> question;  // when Asking
};

// A finished job's file and text, for storing. The views stay valid while `keep` lives,
// also when the job is discarded meanwhile.
struct FinishedJob {
  std::shared_ptr<const void> keep;
  std::string_view name;
  FileKind kind = FileKind::Txt;
  std::string_view bytes;
  const Extraction* extraction = nullptr;
};

class Jobs {
 public:
  static constexpr std::size_t kMaxJobs = 4;

  // Extraction by `extractor`; by default in a confined process of the helper executable.
  explicit Jobs(std::shared_ptr<const Extractor> extractor = std::make_shared<ProcessExtractor>());
  Jobs(const Jobs&) = delete;
  Jobs& operator=(const Jobs&) = delete;
  ~Jobs();

  // A job for a file whose bytes are all here: recognised now (its failure is returned
  // and no job is made), then extracted on its worker. The job's identifier.
  Result<std::string> start(std::string name, std::string bytes);

  // A job whose `size` bytes will come in chunks; too_large when over the limit.
  Result<std::string> begin(std::string name, std::size_t size);
  // Appends a chunk; more bytes than announced drop the job with too_large.
  Status append(const std::string& id, std::string_view chunk);
  // All bytes are here: as `start` from then on (a short file is refused and dropped).
  Status finish(const std::string& id);

  std::optional<JobView> view(const std::string& id) const;
  // Blocks until a running job has settled (for benchmarks and tests; the
  // page polls `view`). None for no such job.
  std::optional<JobView> wait(const std::string& id) const;
  // Asks a running job to stop; a job still receiving is dropped. False for no such job.
  bool cancel(const std::string& id);
  // Removes the job (a running one is cancelled first); false for no such job.
  bool discard(const std::string& id);
  // A job that is Done (it stays until discarded). Other "belge hazır değil" otherwise.
  Result<FinishedJob> finished(const std::string& id) const;
  // The user agreed to the long OCR an Asking job asked about: it runs again, reading the
  // scanned pages. "belge onay beklemiyor" for a job in another state.
  Status agree_to_ocr(const std::string& id);
  // Cancels and forgets every job (the vault was locked): their files and texts are gone.
  void clear();

 private:
  struct Job;
  Result<std::string> admit(std::shared_ptr<Job> job);
  void launch(const std::shared_ptr<Job>& job, bool ocr_agreed);
  void retire(std::shared_ptr<Job> job);
  void reap_locked();

  std::shared_ptr<const Extractor> extractor_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Job>> jobs_;
  std::vector<std::shared_ptr<Job>> retired_;  // removed, worker maybe still ending
  std::uint64_t next_order_ = 0;
};

}  // namespace orvane::documents
