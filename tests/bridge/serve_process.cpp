/*
 * Runs the real program as a child process and talks to it over loopback HTTP. The constructor
 * forks, then blocks on the child's standard output until its first line arrives; the port and
 * token cut from that line are what later commands depend on. Each command goes through call(),
 * which opens a new connection, sends one POST and reads until the server closes. ok() and err()
 * add the expected status as a test expectation. wait() and the destructor share reaped_, so a
 * child is collected once.
 */
#include "serve_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace orvane::testing_support {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool send_all(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it SIGPIPE
    // would end the test process.
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

Json HttpResponse::json() const {
  // Text that is not JSON gives a discarded value instead of an exception, so err() can fall back
  // to the raw body.
  return Json::parse(body, nullptr, /*allow_exceptions=*/false);
}

int connect_loopback(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

HttpResponse http_exchange(std::uint16_t port, const HttpRequest& request) {
  HttpResponse response;
  int fd = connect_loopback(port);
  if (fd < 0) return response;
  std::string head = request.method + " " + request.path + " HTTP/1.1\r\n";
  // A Host among the caller's headers, in any letter case, replaces the default one. Turning
  // send_host off drops only the default.
  if (request.send_host) {
    bool has_host = false;
    for (const auto& [name, value] : request.headers) has_host |= lower(name) == "host";
    if (!has_host) head += "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  }
  for (const auto& [name, value] : request.headers) head += name + ": " + value + "\r\n";
  head += "Content-Length: " + std::to_string(request.declared_length.value_or(request.body.size())) + "\r\n";
  // Asking for a close lets the read loop below take end of stream as the end of the answer.
  head += "Connection: close\r\n\r\n";
  // The server may answer (413) and close before the whole body is sent.
  if (send_all(fd, head)) send_all(fd, request.body);

  std::string raw;
  char buffer[16384];
  for (;;) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    raw.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);

  std::size_t end_of_head = raw.find("\r\n\r\n");
  if (end_of_head == std::string::npos || !raw.starts_with("HTTP/1.1 ")) return response;
  // The prefix "HTTP/1.1 " is 9 characters, so "HTTP/1.1 422 ..." is read from the "4" and gives
  // 422.
  response.status = std::atoi(raw.c_str() + 9);
  std::istringstream lines(raw.substr(0, end_of_head));
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    // getline splits at \n and leaves the \r, except on the last header, whose line end was cut
    // off with the blank line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    response.headers[lower(line.substr(0, colon))] = value;
  }
  response.body = raw.substr(end_of_head + 4);
  if (auto length = response.headers.find("content-length"); length != response.headers.end()) {
    // Only cuts bytes beyond the announced length; a body that arrived short keeps its size and is
    // not padded.
    response.body.resize(std::min(response.body.size(), std::stoul(length->second)));
  }
  return response;
}

fs::path orvane_binary() { return fs::path(ORVANE_BINARY_DIR) / "src" / "app" / "orvane"; }

fs::path make_temp_dir(const std::string& name) {
  static int counter = 0;
  fs::path dir = fs::temp_directory_path() /
                 ("orvane-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
  // A later process can get the same pid, so a directory left under this name is cleared first.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

ServeProcess::ServeProcess(fs::path data_dir, std::optional<fs::path> answers) {
  // The log sits beside the data directory, not in it: root/data gives root/data.stderr.
  stderr_file_ = data_dir.parent_path() / (data_dir.filename().string() + ".stderr");
  int out[2];
  // The pipe ends close on exec, but the copy dup2 puts on standard output stays open in the
  // program.
  if (::pipe2(out, O_CLOEXEC) != 0) return;
  std::vector<std::string> args = {orvane_binary().string(), "serve", "--data-dir", data_dir.string(),
                                   "--port", "0"};
  if (answers) {
    args.push_back("--dialog-answers");
    args.push_back(answers->string());
  }
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    int err = ::open(stderr_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err >= 0) ::dup2(err, STDERR_FILENO);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  // The first line of standard output is the address.
  std::string line;
  // If the child exits without printing, the read hits end of file, the line stays empty and the
  // port stays 0.
  char c = 0;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
  ::close(out[0]);
  address_ = line;
  const std::string prefix = "http://127.0.0.1:";
  if (line.starts_with(prefix)) {
    port_ = static_cast<std::uint16_t>(std::stoul(line.substr(prefix.size())));
    if (auto t = line.find("#token="); t != std::string::npos) token_ = line.substr(t + 7);
  }
}

ServeProcess::~ServeProcess() {
  if (pid_ > 0 && !reaped_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

HttpResponse ServeProcess::call(const std::string& command, const std::string& body) const {
  HttpRequest request;
  request.path = "/ipc/" + command;
  request.headers = {{"Authorization", "Bearer " + token_}, {"Content-Type", "application/json"}};
  request.body = body;
  return http_exchange(port_, request);
}

Json ServeProcess::ok(const std::string& command, const Json& args) const {
  HttpResponse response = call(command, args.dump());
  EXPECT_EQ(response.status, 200) << command << " " << args.dump() << " -> " << response.body;
  return response.json();
}

std::string ServeProcess::err(const std::string& command, const Json& args) const {
  HttpResponse response = call(command, args.dump());
  EXPECT_EQ(response.status, 422) << command << " " << args.dump() << " -> " << response.body;
  Json text = response.json();
  return text.is_string() ? text.get<std::string>() : response.body;
}

void ServeProcess::signal(int sig) const {
  if (pid_ > 0 && !reaped_) ::kill(pid_, sig);
}

int ServeProcess::wait() {
  if (pid_ <= 0 || reaped_) return -1;
  int status = 0;
  ::waitpid(pid_, &status, 0);
  // From here the pid may belong to another process, so signal() and the destructor must no longer
  // use it.
  reaped_ = true;
  if (WIFSIGNALED(status)) return -WTERMSIG(status);
  return WEXITSTATUS(status);
}

std::string ServeProcess::error_output() const {
  std::ifstream in(stderr_file_);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace orvane::testing_support
