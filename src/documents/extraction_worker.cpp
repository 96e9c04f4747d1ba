// The extraction process's side (sandbox.h): confine, read the request, extract, answer.
//
// Everything here runs in a fresh, single-threaded process of the helper executable. The
// process confines itself before it reads the file, so nothing the file holds can reach
// the confinement.
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>
#include <seccomp.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "documents/errors.h"
#include "documents/formats.h"
#include "documents/sandbox.h"
#include "documents/wire.h"

namespace orvane::documents {

namespace {

constexpr int kSocket = 3;
// The largest file the helper writes (it writes none itself; a library might).
constexpr rlim_t kMaxWrittenFile = rlim_t{64} * 1024 * 1024;

bool write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = send(kSocket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool send_frame(wire::FrameType type, std::string_view payload) { return write_all(wire::frame(type, payload)); }

int answer_error(const AppError& error) {
  send_frame(wire::FrameType::Error, error.display());
  return 0;
}

bool read_exactly(std::string& out, std::size_t count) {
  out.resize(count);
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = recv(kSocket, out.data() + got, count - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// No network: a new, empty network namespace (as an unprivileged user inside a new user
// namespace, or directly as root), and in any case a filter that refuses every socket but
// local ones. Either one suffices; the process goes no further with neither.
bool cut_network() {
  bool isolated = unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0;
  if (!isolated && geteuid() == 0) isolated = unshare(CLONE_NEWNET) == 0;
  bool filtered = false;
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0) {
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (filter != nullptr) {
      filtered = seccomp_rule_add(filter, SCMP_ACT_ERRNO(EACCES), SCMP_SYS(socket), 1,
                                  SCMP_A0(SCMP_CMP_NE, AF_UNIX)) == 0 &&
                 seccomp_rule_add(filter, SCMP_ACT_ERRNO(EACCES), SCMP_SYS(socketpair), 1,
                                  SCMP_A0(SCMP_CMP_NE, AF_UNIX)) == 0 &&
                 seccomp_load(filter) == 0;
      seccomp_release(filter);
    }
  }
  return isolated || filtered;
}

bool set_limit(int resource, rlim_t soft, rlim_t hard) {
  const rlimit limit{soft, hard};
  return setrlimit(resource, &limit) == 0;
}

double cpu_seconds_used() {
  rusage used{};
  getrusage(RUSAGE_SELF, &used);
  return static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
         static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
}

// Another step of processor time from now on (the soft limit; the kernel sends SIGXCPU,
// which ends the process, when it is passed).
void grant_cpu_step(int seconds) {
  const auto until = static_cast<rlim_t>(std::ceil(cpu_seconds_used())) + static_cast<rlim_t>(seconds);
  set_limit(RLIMIT_CPU, until, RLIM_INFINITY);
}

bool confine(pid_t parent, std::uint64_t address_space, int cpu_step) {
  if (!cut_network()) return false;
  // The process dies with the program (set after the namespace change, which clears it).
  if (prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0 || getppid() != parent) return false;
  // No core file: it would hold the document.
  if (!set_limit(RLIMIT_CORE, 0, 0)) return false;
  prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  if (!set_limit(RLIMIT_FSIZE, kMaxWrittenFile, kMaxWrittenFile)) return false;
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer reserves terabytes of address space for its shadow memory at start,
  // so a sanitizer build cannot bound the address space; it runs without that limit.
  (void)address_space;
#else
  if (!set_limit(RLIMIT_AS, address_space, address_space)) return false;
#endif
  grant_cpu_step(cpu_step);
  return true;
}

// The pages of a PDF whose text layer is empty: those extraction would read by OCR. Only
// counted for a file with more pages than may be read without asking.
int pdf_pages_needing_ocr(std::string_view bytes) {
  poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr);
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return 0;
  std::unique_ptr<poppler::document> doc(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  if (!doc || doc->is_locked() || doc->pages() <= kOcrPagesWithoutAsking) return 0;
  int count = 0;
  for (int i = 0; i < doc->pages(); ++i) {
    std::unique_ptr<poppler::page> page(doc->create_page(i));
    if (!page) return 0;  // extraction itself tells what is wrong with the file
    const poppler::byte_array text = page->text(poppler::rectf(), poppler::page::raw_order_layout).to_utf8();
    if (std::string_view(text.data(), text.size()).find_first_not_of(" \t\r\n\f\v") == std::string_view::npos) {
      ++count;
    }
  }
  return count;
}

std::optional<OcrQuestion> long_ocr(FileKind kind, std::string_view bytes) {
  int pages = 0;
  if (kind == FileKind::Pdf) pages = pdf_pages_needing_ocr(bytes);
  if (kind == FileKind::Tiff) pages = formats::tiff_pages(bytes);
  if (pages <= kOcrPagesWithoutAsking) return std::nullopt;
  const int minutes = static_cast<int>(std::ceil(pages * kOcrSecondsPerPage / 60.0));
  return OcrQuestion{pages, minutes};
}

int work(int cpu_step) {
  std::string header_bytes;
  if (!read_exactly(header_bytes, wire::kRequestHeaderBytes)) return 2;
  const auto header = wire::parse_request_header(header_bytes);
  if (!header) return 2;
  if (header->size > kMaxFileBytes) return answer_error(errors::too_large());
  std::string bytes;
  if (!read_exactly(bytes, header->size)) return 2;
  shutdown(kSocket, SHUT_RD);

  if (!header->ocr_agreed) {
    if (auto question = long_ocr(header->kind, bytes)) {
      send_frame(wire::FrameType::Question, wire::two_numbers(static_cast<std::uint32_t>(question->pages),
                                                              static_cast<std::uint32_t>(question->minutes)));
      return 0;
    }
  }
  Monitor monitor;
  monitor.set_page_listener(
      [&](bool picture) { grant_cpu_step(picture ? cpu_step : std::min(cpu_step, kTextLayerCpuSeconds)); });
  monitor.set_listener([&](int pages, int done) {
    send_frame(wire::FrameType::Progress,
               wire::two_numbers(static_cast<std::uint32_t>(pages), static_cast<std::uint32_t>(done)));
  });
  auto out = extract(header->kind, bytes, monitor);
  if (!out) return answer_error(out.error());
  if (auto within = formats::within_text_caps(0, out->text.size()); !within) return answer_error(within.error());
  return send_frame(wire::FrameType::Result, wire::extraction_json(*out)) ? 0 : 2;
}

}  // namespace

int run_extraction_worker(int argc, char** argv) {
  // extract-worker PARENT_PID ADDRESS_SPACE CPU_STEP
  if (argc != 4) return 2;
  const long parent = std::strtol(argv[1], nullptr, 10);
  const unsigned long long address_space = std::strtoull(argv[2], nullptr, 10);
  const int cpu_step = static_cast<int>(std::strtol(argv[3], nullptr, 10));
  if (parent <= 1 || address_space == 0 || cpu_step <= 0) return 2;
  if (!confine(static_cast<pid_t>(parent), address_space, cpu_step)) {
    answer_error(errors::reader_unavailable());
    return 2;
  }
  try {
    return work(cpu_step);
  } catch (const std::bad_alloc&) {
    // The address-space limit was reached; what the extraction held is gone with the stack.
    return answer_error(errors::unsafe_memory());
  }
}

}  // namespace orvane::documents
