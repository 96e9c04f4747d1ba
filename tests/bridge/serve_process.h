// Test support for `orvane serve`: the real program as a child process, and a small
// HTTP/1.1 client on plain sockets that can also send what no browser would (foreign
// Host headers, bodies that are not UTF-8, oversized bodies).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

namespace orvane::testing_support {

struct HttpResponse {
  int status = 0;  // 0: no answer (connection failed or closed early)
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  Json json() const;
};

struct HttpRequest {
  std::string method = "POST";
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  bool send_host = true;  // false: no Host header at all
  // The Content-Length announced, when it is not the body's own size.
  std::optional<std::size_t> declared_length;
};

HttpResponse http_exchange(std::uint16_t port, const HttpRequest& request);
// A connected TCP socket to 127.0.0.1:port, or -1.
int connect_loopback(std::uint16_t port);

class ServeProcess {
 public:
  ServeProcess(std::filesystem::path data_dir, std::optional<std::filesystem::path> answers = {});
  ~ServeProcess();
  ServeProcess(const ServeProcess&) = delete;
  ServeProcess& operator=(const ServeProcess&) = delete;

  // The address line; empty when the program did not print one.
  const std::string& address() const { return address_; }
  std::uint16_t port() const { return port_; }
  const std::string& token() const { return token_; }

  // One command with the right token and headers.
  HttpResponse call(const std::string& command, const std::string& body = "") const;
  // The JSON result of a command that must succeed (the test fails otherwise).
  Json ok(const std::string& command, const Json& args = Json::object()) const;
  // The error text of a command that must fail with 422.
  std::string err(const std::string& command, const Json& args = Json::object()) const;

  void signal(int sig) const;
  pid_t pid() const { return pid_; }
  // Waits for the process to end; its exit status (-signal when killed by one).
  int wait();
  std::string error_output() const;

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  std::filesystem::path stderr_file_;
  std::string address_;
  std::string token_;
  std::uint16_t port_ = 0;
};

std::filesystem::path orvane_binary();
std::filesystem::path make_temp_dir(const std::string& name);

}  // namespace orvane::testing_support
