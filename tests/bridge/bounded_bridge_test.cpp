// `orvane serve` against hostile clients on loopback: uploads that are never read, a
// chunked body past the limit, headers that never finish, and more connections than the
// bridge keeps. Every loop here is bounded in count; only the paused-request test waits,
// for as long as the deadline it must outlast.
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "bridge/connections.h"
#include "bridge/http_bridge.h"
#include "serve_process.h"

namespace orvane::testing_support {
namespace {

namespace fs = std::filesystem;

// A raw loopback connection with a receive guard, so a server that never answers fails
// the test instead of hanging it.
int connect_to(std::uint16_t port) {
  int fd = connect_loopback(port);
  if (fd < 0) return -1;
  timeval guard{60, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
  return fd;
}

bool send_text(int fd, const std::string& text) {
  return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

// Everything the server sends until it closes (or the guard runs out: then "timeout").
std::string read_to_close(int fd) {
  std::string out;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n == 0) return out;
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? out + "timeout" : out;
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

// Resident memory of a process, in KiB.
long resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return -1;
}

// More connections than the bridge keeps need more descriptors than the default.
void raise_open_file_limit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

std::string head(std::uint16_t port, const std::string& command, const std::string& extra) {
  return "POST /ipc/" + command + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" + extra + "\r\n";
}

class BoundedBridge : public testing::Test {
 protected:
  void SetUp() override {
    root_ = make_temp_dir("bounded");
    serve_ = std::make_unique<ServeProcess>(root_ / "data");
    ASSERT_NE(serve_->port(), 0) << serve_->error_output();
  }
  void TearDown() override {
    serve_.reset();
    fs::remove_all(root_);
  }
  std::string auth() const { return "Authorization: Bearer " + serve_->token() + "\r\n"; }

  fs::path root_;
  std::unique_ptr<ServeProcess> serve_;
};

TEST_F(BoundedBridge, HostileUploadsAreNotKept) {
  const std::uint16_t port = serve_->port();
  serve_->ok("vault_status");
  const long before = resident_kib(serve_->pid());
  const std::string chunk(64 * 1024, 'x');

  // Announced 400 MiB without the token: answered before any of the body is sent, and
  // the body is not read.
  int fd = connect_to(port);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(send_text(fd, head(port, "vault_status", "Content-Length: 419430400\r\n")));
  char first[256] = {};
  ssize_t got = ::recv(fd, first, sizeof first - 1, 0);
  std::string answer(first, got > 0 ? static_cast<std::size_t>(got) : 0);
  std::size_t sent = 0;
  while (sent < (64u << 20) && send_text(fd, chunk)) sent += chunk.size();
  EXPECT_LT(sent, 64u << 20) << "the server kept reading an unauthenticated upload";
  ::close(fd);
  const long unauthenticated = resident_kib(serve_->pid());
  EXPECT_LT(unauthenticated - before, 4 * 1024) << before << " KiB before, " << unauthenticated << " KiB after";

  // Chunked with the token: answered 413 at the limit, the rest not read.
  fd = connect_to(port);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(send_text(fd, head(port, "conversation_create", auth() + "Transfer-Encoding: chunked\r\n")));
  std::string framed = "10000\r\n" + chunk + "\r\n";
  std::size_t streamed = 0;
  while (streamed < (64u << 20) && send_text(fd, framed)) streamed += chunk.size();
  EXPECT_LT(streamed, 64u << 20) << "a chunked body past the limit was not cut off";
  const std::string chunked_answer = read_to_close(fd);
  EXPECT_TRUE(chunked_answer.starts_with("HTTP/1.1 413")) << chunked_answer.substr(0, 80);
  ::close(fd);

  // The chunked body, sent with the token, is held while it arrives up to the limit (its
  // buffer grows by doubling), never the whole upload.
#ifndef __SANITIZE_ADDRESS__
  // Under AddressSanitizer freed buffers stay resident in its quarantine, so the resident
  // size says nothing about what the server keeps; the bound holds for the real build.
  const long after = resident_kib(serve_->pid());
  EXPECT_LT(after - unauthenticated, 4 * 1024 + 2 * static_cast<long>(bridge::kBodyLimit / 1024))
      << unauthenticated << " KiB before, " << after << " KiB after";
#endif
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 401")) << answer.substr(0, 80);
  // Still serving.
  EXPECT_EQ(serve_->ok("vault_status")["exists"], false);
}

TEST_F(BoundedBridge, SlowHeadersAreCutOffInSeconds) {
  int fd = connect_to(serve_->port());
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(send_text(fd, "POST /ipc/vault_status HTTP/1.1\r\nHost: 127.0.0.1"));
  // The receive guard is a minute; the server closes within its header deadline.
  EXPECT_EQ(read_to_close(fd), "");
  ::close(fd);
}

// Open descriptors of a process.
std::size_t open_descriptors(pid_t pid) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) ++count;
  return count;
}

// A request sent whole while the program was paused past the header deadline (stopped,
// or too busy to read) is read and answered when it runs again, not cut off. The pause
// has to outlast the deadline: this test waits that long on purpose.
TEST_F(BoundedBridge, ARequestThatArrivedDuringAPauseIsAnswered) {
  serve_->ok("vault_status");
  const std::size_t before = open_descriptors(serve_->pid());
  int fd = connect_to(serve_->port());
  ASSERT_GE(fd, 0);
  // The server has taken the connection (and started its header deadline) once it holds
  // one more descriptor.
  for (int i = 0; i < 200 && open_descriptors(serve_->pid()) <= before; ++i) ::usleep(10'000);
  ASSERT_GT(open_descriptors(serve_->pid()), before);
  serve_->signal(SIGSTOP);
  ASSERT_TRUE(send_text(fd, head(serve_->port(), "vault_status", auth() + "Content-Length: 2\r\nConnection: close\r\n") + "{}"));
  ::sleep(static_cast<unsigned>(bridge::kHeaderSeconds) + 2);
  serve_->signal(SIGCONT);
  const std::string answer = read_to_close(fd);
  ::close(fd);
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer.substr(0, 120);
}

TEST_F(BoundedBridge, ManyConnectionsAreCappedAndTheListenerRecovers) {
  raise_open_file_limit();

  const std::uint16_t port = serve_->port();
  std::vector<int> held;
  for (std::size_t i = 0; i < bridge::kMaxConnections + 100; ++i) {
    int fd = connect_to(port);
    if (fd < 0) break;
    send_text(fd, "POST /ipc/vault_status HTTP/1.1\r\n");
    held.push_back(fd);
  }
  ASSERT_GT(held.size(), bridge::kMaxConnections);
  // None is kept: those over the cap are closed at once, the others at their header
  // deadline (the receive guard is a minute).
  std::size_t closed = 0;
  for (int fd : held) closed += read_to_close(fd).empty() ? 1u : 0u;
  EXPECT_EQ(closed, held.size());

  for (int fd : held) ::close(fd);
  // Once the clients are gone, calls are served again.
  HttpResponse response;
  for (int tries = 0; tries < 1000 && response.status != 200; ++tries) {
    response = serve_->call("vault_status");
  }
  EXPECT_EQ(response.status, 200);
}

// Another local user who keeps the bridge full of connections that never finish their
// headers, or that fail the token check, does not keep the page's calls out: a newcomer
// takes the place of the oldest such connection.
TEST_F(BoundedBridge, UnfinishedConnectionsDoNotCrowdOutCalls) {
  raise_open_file_limit();

  const std::uint16_t port = serve_->port();
  std::vector<int> held;
  for (std::size_t i = 0; i < bridge::kMaxConnections + 16; ++i) {
    int fd = connect_to(port);
    ASSERT_GE(fd, 0);
    if (i % 2 == 0) {
      send_text(fd, "POST /ipc/vault_status HTTP/1.1\r\n");
    } else {
      send_text(fd, head(port, "vault_status", "Authorization: Bearer wrong\r\nContent-Length: 1000000\r\n"));
    }
    held.push_back(fd);
  }
  int served = 0;
  for (int i = 0; i < 20; ++i) {
    // The flood goes on between the calls.
    int fd = connect_to(port);
    if (fd >= 0) {
      send_text(fd, "POST /ipc/vault_status HTTP/1.1\r\n");
      held.push_back(fd);
    }
    served += serve_->call("vault_status").status == 200 ? 1 : 0;
  }
  EXPECT_EQ(served, 20);
  for (int fd : held) ::close(fd);
}

// masking_spans runs on the one worker every command waits for (a lock among them): a
// draft or a list of names past its bounds is refused at once, in Turkish.
TEST_F(BoundedBridge, MarkingADraftIsBounded) {
  serve_->ok("vault_create");
  const std::string too_long = "Taslak canlı işaretleme için çok uzun (en fazla 1 MB).";
  const std::string too_many = "Taslakta işaretlenen ad sayısı canlı işaretleme için çok fazla";
  struct Case {
    const char* name;
    Json args;
    std::string refusal;  // empty: answered
  };
  const std::vector<Case> cases = {
      {"a draft over 1 MB", {{"text", std::string((1u << 20) + 1, 'a')}}, too_long},
      {"2001 names", {{"text", "Ayşe geldi."}, {"known", std::vector<std::string>(2001, "Ayşe Kaya")}}, too_many},
      {"a name over 256 bytes", {{"text", "Ayşe geldi."}, {"known", {std::string(257, 'a')}}}, too_many},
      {"2000 names", {{"text", "Ayşe Kaya geldi."}, {"known", std::vector<std::string>(2000, "Ayşe Kaya")}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.refusal.empty()) {
      EXPECT_TRUE(serve_->ok("masking_spans", c.args).is_array());
    } else {
      EXPECT_TRUE(serve_->err("masking_spans", c.args).starts_with(c.refusal));
    }
  }
}

}  // namespace
}  // namespace orvane::testing_support
