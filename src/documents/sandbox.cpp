// The program's side of an extraction process: start it, feed it, read it, end it.
#include "documents/sandbox.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/utf8.h"
#include "documents/errors.h"
#include "documents/wire.h"

extern char** environ;

namespace orvane::documents {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How often the program looks at the cancel request while the child works.
constexpr int kPollMilliseconds = 50;
// The child's socket in the child.
constexpr int kChildSocket = 3;

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { reset(); }
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// The child's own temporary directory, removed with everything in it.
class PrivateDirectory {
 public:
  static Result<PrivateDirectory> make() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "orvane-okuma-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return fail(errors::reader_unavailable());
    return PrivateDirectory(std::move(pattern));
  }
  PrivateDirectory(PrivateDirectory&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  PrivateDirectory& operator=(PrivateDirectory&&) = delete;
  ~PrivateDirectory() {
    if (path_.empty()) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  explicit PrivateDirectory(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

// The program's environment with TMPDIR pointing into the private directory.
std::vector<std::string> child_environment(const std::string& tmpdir) {
  std::vector<std::string> out;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (std::string_view(*entry).starts_with("TMPDIR=")) continue;
    out.emplace_back(*entry);
  }
  out.push_back("TMPDIR=" + tmpdir);
  return out;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// A started child; killed and reaped when dropped unless reaped before.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      reap();
    }
  }
  void kill_now() {
    if (pid_ > 0) kill(pid_, SIGKILL);
  }
  // Waits for the child's end (the pid stays ours until then, so signals never reach
  // another process).
  int reap() {
    int status = 0;
    rusage used{};
    while (wait4(pid_, &status, 0, &used) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    usage_.peak_rss_kib = used.ru_maxrss;
    usage_.cpu_seconds = static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                         static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
    return status;
  }
  const ChildUsage& usage() const { return usage_; }

 private:
  pid_t pid_;
  ChildUsage usage_;
};

Result<pid_t> spawn(const std::string& helper, const std::vector<std::string>& arguments, int child_socket,
                    const std::string& directory) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_adddup2(&actions, child_socket, kChildSocket);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // Standard error stays the program's: the libraries are silenced, and a crash report
  // belongs in the program's log. Every other descriptor of the program is closed.
  posix_spawn_file_actions_addclosefrom_np(&actions, kChildSocket + 1);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  // A session of its own: a terminal's Ctrl-C goes to the program, which ends the child.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

  std::vector<std::string> args = arguments;
  std::vector<char*> argv = pointers(args);
  std::vector<std::string> env = child_environment(directory);
  std::vector<char*> envp = pointers(env);
  pid_t pid = -1;
  const int started = posix_spawn(&pid, helper.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (started != 0) return fail(errors::reader_unavailable());
  return pid;
}

// The error text a child sent, when it is one a person can read.
AppError child_error(std::string_view payload) {
  if (payload.empty() || payload.size() > wire::kMaxErrorText || !utf8::is_valid(payload)) {
    return errors::unsafe_crash();
  }
  return errors::said(payload);
}

}  // namespace

std::string extraction_helper_path() {
  if (const char* helper = std::getenv("ORVANE_EXTRACT_HELPER"); helper != nullptr && *helper != '\0') {
    return helper;
  }
  return "/proc/self/exe";
}

ProcessExtractor::ProcessExtractor(std::string helper, SandboxLimits limits)
    : helper_(std::move(helper)), limits_(limits) {}

Result<ExtractionOutcome> ProcessExtractor::run(const ExtractionRequest& request, Monitor& monitor) const {
  ChildUsage usage;
  return run(request, monitor, usage);
}

Result<ExtractionOutcome> ProcessExtractor::run(const ExtractionRequest& request, Monitor& monitor,
                                                ChildUsage& usage) const {
  if (request.bytes.size() > kMaxFileBytes) return fail(errors::too_large());
  auto directory = PrivateDirectory::make();
  if (!directory) return fail(directory.error());

  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return fail(errors::reader_unavailable());
  Descriptor ours(pair[0]);
  // The child's end is moved above the descriptors the child is given, so that placing it
  // on descriptor 3 is a real copy (which drops close-on-exec).
  Descriptor theirs(fcntl(pair[1], F_DUPFD_CLOEXEC, 10));
  close(pair[1]);
  if (theirs.get() < 0) return fail(errors::reader_unavailable());

  const std::vector<std::string> arguments = {
      helper_,
      std::string(kExtractWorkerCommand),
      std::to_string(getpid()),
      std::to_string(limits_.address_space),
      std::to_string(limits_.cpu_seconds_per_step),
  };
  auto pid = spawn(helper_, arguments, theirs.get(), directory->path());
  if (!pid) return fail(pid.error());
  Child child(*pid);
  theirs.reset();

  // The request goes out in two pieces, the header and the caller's bytes (not copied).
  const std::string header = wire::request_header({request.kind, request.ocr_agreed, request.bytes.size()});
  const std::string_view pieces[2] = {header, request.bytes};
  std::size_t piece = 0, offset = 0;
  auto all_written = [&] { return piece == 2; };
  fcntl(ours.get(), F_SETFL, fcntl(ours.get(), F_GETFL) | O_NONBLOCK);

  wire::FrameReader reader;
  std::optional<Result<ExtractionOutcome>> answer;
  bool cancelled = false;
  bool silent_too_long = false;
  auto last_heard = Clock::now();
  char buffer[64 * 1024];
  for (;;) {
    if (monitor.cancelled()) {
      cancelled = true;
      break;
    }
    if (Clock::now() - last_heard > std::chrono::seconds(limits_.silence_seconds)) {
      silent_too_long = true;
      break;
    }
    pollfd watch{ours.get(), static_cast<short>(POLLIN | (all_written() ? 0 : POLLOUT)), 0};
    const int ready = poll(&watch, 1, kPollMilliseconds);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    if ((watch.revents & POLLOUT) != 0 && !all_written()) {
      const std::string_view rest = pieces[piece].substr(offset);
      const ssize_t n = send(ours.get(), rest.data(), rest.size(), MSG_NOSIGNAL);
      if (n >= 0) {
        offset += static_cast<std::size_t>(n);
        while (!all_written() && offset == pieces[piece].size()) {
          ++piece;
          offset = 0;
        }
        if (all_written()) shutdown(ours.get(), SHUT_WR);
      } else if (errno != EAGAIN && errno != EINTR) {
        // The child stopped reading: what it says next (or its end) tells why.
        piece = 2;
      }
    }
    if ((watch.revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    const ssize_t got = recv(ours.get(), buffer, sizeof buffer, 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (got <= 0) break;  // the child's end
    last_heard = Clock::now();
    reader.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
    while (auto frame = reader.next()) {
      if (answer) {
        answer = fail(errors::unsafe_crash());  // nothing may follow the answer
        break;
      }
      switch (frame->type) {
        case wire::FrameType::Progress:
          if (auto counts = wire::parse_two_numbers(frame->payload)) {
            monitor.set_progress(static_cast<int>(counts->first), static_cast<int>(counts->second));
          }
          break;
        case wire::FrameType::Question:
          if (auto numbers = wire::parse_two_numbers(frame->payload)) {
            answer = Result<ExtractionOutcome>(OcrQuestion{static_cast<int>(numbers->first),
                                                           static_cast<int>(numbers->second)});
          } else {
            answer = fail(errors::unsafe_crash());
          }
          break;
        case wire::FrameType::Result:
          if (auto extraction = wire::parse_extraction(frame->payload)) {
            answer = Result<ExtractionOutcome>(std::move(*extraction));
          } else {
            answer = fail(errors::unsafe_crash());
          }
          break;
        case wire::FrameType::Error: answer = fail(child_error(frame->payload)); break;
      }
    }
    if (reader.broken()) {
      answer = fail(errors::unsafe_crash());
      break;
    }
  }

  if (cancelled || silent_too_long) child.kill_now();
  const int status = child.reap();
  usage = child.usage();
  if (cancelled) return fail(errors::cancelled());
  if (silent_too_long) return fail(errors::unsafe_time());
  const bool clean_exit = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) return fail(errors::unsafe_time());
  if (!clean_exit || !answer || !reader.empty()) {
    // An answer the child gave before dying on its way out still stands only when it
    // says why it stopped.
    if (answer && !*answer && !clean_exit) return *answer;
    return fail(errors::unsafe_crash());
  }
  return *answer;
}

}  // namespace orvane::documents
