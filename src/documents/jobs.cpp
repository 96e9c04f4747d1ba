/*
 * Keeps a registry of files being received, extracted on a thread each, and held until dropped.
 * Bytes enter whole through start or in pieces through begin, append and finish; both ways end in
 * launch, whose worker stores an outcome that view, wait and finished read. A run that ends in a
 * question is launched again by agree_to_ocr. The registry mutex is taken before a job's own, and
 * the worker takes just the job's, so a worker can be joined while the registry is locked.
 */
#include "documents/jobs.h"

#include <atomic>
#include <condition_variable>
#include <random>
#include <thread>

#include "documents/errors.h"
#include "documents/limits.h"
#include "documents/monitor.h"

namespace orvane::documents {

struct Jobs::Job {
  std::string id;
  std::uint64_t order = 0;
  std::string name;
  std::size_t expected = 0;  // announced size while receiving
  std::string bytes;         // read-only while the worker runs
  Monitor monitor;

  mutable std::mutex mutex;  // guards the fields below
  JobState state = JobState::Receiving;
  std::optional<FileKind> kind;
  std::optional<Extraction> result;
  std::optional<AppError> error;
  std::optional<OcrQuestion> question;

  std::condition_variable settled_cv;  // signalled when the worker has stored its outcome
  std::thread worker;
  std::atomic<bool> finished{false};  // the worker has stored its outcome
};

namespace {

// Four draws of eight hex digits give 32 characters, lowest four bits first: a draw of 0x1234abcd
// is written "dcba4321".
std::string new_job_id() {
  static thread_local std::random_device device;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 4; ++i) {
    unsigned value = device();
    for (int j = 0; j < 8; ++j, value >>= 4) id += kDigits[value & 0xF];
  }
  return id;
}

AppError too_many_jobs() {
  return errors::said("Aynı anda en fazla 4 belge işlenebilir. Önce birini gönderin ya da iptal edin.");
}

// Asking counts as settled: nothing runs until the user answers.
bool settled(JobState state) { return state != JobState::Receiving && state != JobState::Running; }

}  // namespace

std::string_view job_state_name(JobState state) {
  switch (state) {
    case JobState::Receiving: return "receiving";
    case JobState::Running: return "running";
    case JobState::Asking: return "asking";
    case JobState::Done: return "done";
    case JobState::Failed: return "failed";
    case JobState::Cancelled: return "cancelled";
  }
  return "failed";
}

Jobs::Jobs(std::shared_ptr<const Extractor> extractor) : extractor_(std::move(extractor)) {}

Jobs::~Jobs() { clear(); }

void Jobs::clear() {
  std::vector<std::shared_ptr<Job>> all;
  {
    std::lock_guard lock(mutex_);
    for (auto& [id, job] : jobs_) all.push_back(job);
    for (auto& job : retired_) all.push_back(job);
    jobs_.clear();
    retired_.clear();
  }
  // All are cancelled before the first join, so the workers wind down side by side rather than one
  // after another. The registry mutex is already free, so other callers do not wait for the joins.
  for (auto& job : all) job->monitor.cancel();
  for (auto& job : all) {
    if (job->worker.joinable()) job->worker.join();
  }
}

// The caller holds mutex_. Jobs still extracting are passed over, so a call does not block for a
// whole run; they stay until a later admit, discard or clear.
void Jobs::reap_locked() {
  std::erase_if(retired_, [](const std::shared_ptr<Job>& job) {
    if (!job->finished.load()) return false;
    if (job->worker.joinable()) job->worker.join();
    return true;
  });
}

void Jobs::retire(std::shared_ptr<Job> job) {
  job->monitor.cancel();
  // The caller holds mutex_. A job that never ran has no thread and is simply released. One that
  // did is parked even when finished, because destroying a joinable std::thread ends the program;
  // the reaping below then joins it at once.
  if (job->worker.joinable()) retired_.push_back(std::move(job));
  reap_locked();
}

Result<std::string> Jobs::admit(std::shared_ptr<Job> job) {
  std::lock_guard lock(mutex_);
  reap_locked();
  if (jobs_.size() >= kMaxJobs) {
    // The oldest job nobody waits for any more makes room.
    std::shared_ptr<Job> oldest;
    for (auto& [id, candidate] : jobs_) {
      std::lock_guard job_lock(candidate->mutex);
      // Asking, Done, Failed and Cancelled jobs may be dropped, lowest order first. With order 3
      // Running, 5 Done, 6 Asking and 7 Receiving, job 5 goes.
      if (settled(candidate->state) && (!oldest || candidate->order < oldest->order)) oldest = candidate;
    }
    if (!oldest) return fail(too_many_jobs());
    jobs_.erase(oldest->id);
    retire(std::move(oldest));
  }
  job->id = new_job_id();
  job->order = next_order_++;
  jobs_[job->id] = job;
  return job->id;
}

// The caller holds mutex_ but not the job's mutex, which is locked here and is not recursive. Kind
// and bytes must be set and any earlier worker joined, because assigning to a joinable std::thread
// ends the program.
void Jobs::launch(const std::shared_ptr<Job>& job, bool ocr_agreed) {
  {
    std::lock_guard job_lock(job->mutex);
    job->state = JobState::Running;
    job->question.reset();
  }
  job->monitor.set_progress(0, 0);
  // A second run inherits true from the run that asked; left so, reap_locked could join a live
  // extraction while holding mutex_.
  job->finished.store(false);
  // The worker holds only its job and the extractor, never the registry.
  job->worker = std::thread([job, extractor = extractor_, ocr_agreed] {
    // No lock is held during the run, so view and cancel need not wait for it. `bytes` and `kind`
    // can be read unlocked because append and finish refuse a job that has left Receiving.
    Result<ExtractionOutcome> out = extractor->run({*job->kind, job->bytes, ocr_agreed}, job->monitor);
    {
      std::lock_guard job_lock(job->mutex);
      // Tested first, so a cancelled run ends as Cancelled even when the extractor returned text
      // or an error.
      if (job->monitor.cancelled()) {
        job->state = JobState::Cancelled;
      } else if (!out) {
        job->error = out.error();
        job->state = JobState::Failed;
      } else if (auto* question = std::get_if<OcrQuestion>(&*out)) {
        job->question = *question;
        job->state = JobState::Asking;
      } else {
        job->result = std::move(std::get<Extraction>(*out));
        job->state = JobState::Done;
      }
      job->finished.store(true);
    }
    job->settled_cv.notify_all();
  });
}

Result<std::string> Jobs::start(std::string name, std::string bytes) {
  auto kind = recognise(name, bytes);
  if (!kind) return fail(kind.error());
  auto job = std::make_shared<Job>();
  job->name = std::move(name);
  job->bytes = std::move(bytes);
  job->kind = *kind;
  auto id = admit(job);
  if (!id) return id;
  std::lock_guard lock(mutex_);
  launch(job, false);
  return id;
}

Result<std::string> Jobs::begin(std::string name, std::size_t size) {
  if (size > kMaxFileBytes) return fail(errors::too_large());
  if (size == 0) return fail(errors::empty_file());
  auto job = std::make_shared<Job>();
  job->name = std::move(name);
  job->expected = size;
  return admit(std::move(job));
}

Status Jobs::append(const std::string& id, std::string_view chunk) {
  std::lock_guard lock(mutex_);
  auto found = jobs_.find(id);
  if (found == jobs_.end()) return fail(errors::said("belge bulunamadı"));
  Job& job = *found->second;
  std::lock_guard job_lock(job.mutex);
  if (job.state != JobState::Receiving) return fail(errors::said("belge zaten alındı"));
  if (job.bytes.size() + chunk.size() > job.expected) {
    jobs_.erase(found);
    return fail(errors::too_large());
  }
  job.bytes.append(chunk);
  return {};
}

Status Jobs::finish(const std::string& id) {
  std::lock_guard lock(mutex_);
  auto found = jobs_.find(id);
  if (found == jobs_.end()) return fail(errors::said("belge bulunamadı"));
  std::shared_ptr<Job> job = found->second;
  {
    std::lock_guard job_lock(job->mutex);
    if (job->state != JobState::Receiving) return fail(errors::said("belge zaten alındı"));
  }
  if (job->bytes.size() != job->expected) {
    jobs_.erase(found);
    return fail(errors::said("Dosya eksik geldi; yeniden ekleyin."));
  }
  auto kind = recognise(job->name, job->bytes);
  if (!kind) {
    jobs_.erase(found);
    return fail(kind.error());
  }
  job->kind = *kind;
  launch(job, false);
  return {};
}

std::optional<JobView> Jobs::view(const std::string& id) const {
  std::lock_guard lock(mutex_);
  auto found = jobs_.find(id);
  if (found == jobs_.end()) return std::nullopt;
  const Job& job = *found->second;
  std::lock_guard job_lock(job.mutex);
  JobView out;
  out.state = job.state;
  out.name = job.name;
  out.kind = job.kind;
  out.pages = job.monitor.pages();
  out.done_pages = job.monitor.done();
  if (job.result) {
    out.text = job.result->text;
    out.ocr_pages = job.result->ocr_pages;
    out.readings = job.result->readings;
  }
  out.error = job.error;
  out.question = job.question;
  return out;
}

std::optional<JobView> Jobs::wait(const std::string& id) const {
  std::shared_ptr<Job> job;
  {
    std::lock_guard lock(mutex_);
    auto found = jobs_.find(id);
    if (found == jobs_.end()) return std::nullopt;
    job = found->second;
  }
  {
    std::unique_lock job_lock(job->mutex);
    // mutex_ is free during the wait, so other calls, cancel included, go on. A job that is not
    // Running returns at once, also one still Receiving.
    job->settled_cv.wait(job_lock, [&] { return job->state != JobState::Running; });
  }
  // The job may have been discarded during the wait; the fresh lookup then gives nullopt.
  return view(id);
}

bool Jobs::cancel(const std::string& id) {
  std::lock_guard lock(mutex_);
  auto found = jobs_.find(id);
  if (found == jobs_.end()) return false;
  std::shared_ptr<Job> job = found->second;
  bool receiving = false;
  {
    std::lock_guard job_lock(job->mutex);
    receiving = job->state == JobState::Receiving;
    // A job waiting for the user's answer has no run to stop: it ends here.
    if (job->state == JobState::Asking) {
      job->state = JobState::Cancelled;
      job->question.reset();
    }
  }
  if (receiving) {
    jobs_.erase(found);
    return true;
  }
  // A running job stays Running until its worker stores an outcome; a job already Done or Failed
  // keeps its state.
  job->monitor.cancel();
  return true;
}

// Returns without waiting for a running extraction: retire cancels it and keeps the job until its
// thread can be joined.
bool Jobs::discard(const std::string& id) {
  std::lock_guard lock(mutex_);
  auto found = jobs_.find(id);
  if (found == jobs_.end()) return false;
  std::shared_ptr<Job> job = std::move(found->second);
  jobs_.erase(found);
  retire(std::move(job));
  return true;
}

Result<FinishedJob> Jobs::finished(const std::string& id) const {
  std::lock_guard lock(mutex_);
  auto found = jobs_.find(id);
  if (found == jobs_.end()) return fail(errors::said("belge bulunamadı"));
  const std::shared_ptr<Job>& job = found->second;
  std::lock_guard job_lock(job->mutex);
  if (job->state != JobState::Done || !job->result) return fail(errors::said("belge hazır değil"));
  // A Done job's fields never change again.
  return FinishedJob{job, job->name, *job->kind, job->bytes, &*job->result};
}

// The worker stores Asking under the job's mutex as one of its last steps, so the join below has
// almost nothing to wait for even with mutex_ held.
Status Jobs::agree_to_ocr(const std::string& id) {
  std::lock_guard lock(mutex_);
  auto found = jobs_.find(id);
  if (found == jobs_.end()) return fail(errors::said("belge bulunamadı"));
  std::shared_ptr<Job> job = found->second;
  {
    std::lock_guard job_lock(job->mutex);
    if (job->state != JobState::Asking) return fail(errors::said("belge onay beklemiyor"));
  }
  // The asking run has ended; its thread is joined before the next run takes its place.
  if (job->worker.joinable()) job->worker.join();
  launch(job, true);
  return {};
}

}  // namespace orvane::documents
