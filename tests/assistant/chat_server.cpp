/*
 * A scripted HTTP server on the loopback address that plays a chat completion service for tests.
 * One background thread accepts a client, reads its request, takes the next queued script and
 * answers as it says: a JSON body, an event stream, an error, a redirect, silence or an endless
 * body. The test thread queues scripts before the requests that need them, then reads back what
 * arrived. State shared by the two threads is guarded by mutex_, and a byte in wake_pipe_
 * interrupts the server's polls.
 */
#include "assistant/chat_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <glib.h>

#include <cstring>
#include <stdexcept>

#include "core/json.h"

namespace orvane::testing {

namespace {

// False when the client has gone; nothing more is said then.
bool send_all(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // send may take only part of the bytes, so the loop resumes at the offset. MSG_NOSIGNAL makes
    // a closed peer an error return; without it SIGPIPE would end the test process.
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Frames data as one piece of a chunked body, with its size in hexadecimal: 26 bytes of data are
// preceded by "1a". Empty data would give a zero size, which ends the body, so callers pass at
// least one byte.
std::string chunk(const std::string& data) {
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", data.size());
  return size + data + "\r\n";
}

// One server-sent event, already framed as a chunk: the blank line ends the event, and the result
// must not go through chunk() again.
std::string event(const Json& value) { return chunk("data: " + value.dump() + "\n\n"); }

Json stream_chunk(const Json& delta, const Json& finish) {
  Json choice = {{"index", 0}, {"delta", delta}, {"finish_reason", finish}};
  return {{"id", "chatcmpl-test"}, {"object", "chat.completion.chunk"}, {"created", 1700000000},
          {"model", "test-model"}, {"choices", Json::array({choice})}};
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Reads one request (head and Content-Length body); false when the client went away.
bool read_request(int fd, ReceivedRequest& request) {
  std::string data;
  char buffer[4096];
  std::size_t head_end = std::string::npos;
  // The head can arrive in several reads, so the whole buffer is searched again after each one.
  while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  std::string head = data.substr(0, head_end);
  std::size_t line_end = head.find("\r\n");
  std::string first = head.substr(0, line_end);
  request.method = first.substr(0, first.find(' '));
  // The path lies between the first and last space: in "POST /v1/chat HTTP/1.1" these are at 4 and
  // 13, so 8 characters are taken from position 5.
  request.path = first.substr(first.find(' ') + 1, first.rfind(' ') - first.find(' ') - 1);
  // A head with only a request line starts at its end, so the header loop does not run.
  std::size_t at = line_end == std::string::npos ? head.size() : line_end + 2;
  while (at < head.size()) {
    std::size_t end = head.find("\r\n", at);
    if (end == std::string::npos) end = head.size();
    std::string line = head.substr(at, end - at);
    std::size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(' '));
      // Names are stored in lower case so lookups need not care how the client wrote them; a
      // repeated header keeps its last value.
      request.headers[lower(line.substr(0, colon))] = value;
    }
    at = end + 2;
  }
  std::size_t length = 0;
  if (auto found = request.headers.find("content-length"); found != request.headers.end()) {
    length = std::stoul(found->second);
  }
  // The last read of the head may already have brought part of the body; only the remainder is
  // received below.
  request.body = data.substr(head_end + 4);
  while (request.body.size() < length) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    request.body.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

// Gets a port from the system by binding to port 0, then closes the socket without ever listening.
// A connection to it is refused as long as nothing else takes the port.
int closed_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

ChatServer::ChatServer() {
  if (::pipe(wake_pipe_) != 0) throw std::runtime_error("pipe");
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 8) != 0) {
    throw std::runtime_error("listen");
  }
  // The bind asked for port 0, so the real port is known only from getsockname.
  socklen_t size = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
  base_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/v1";
  // Started last, since run() uses the listener and the pipe. Clients may connect as soon as the
  // constructor returns.
  thread_ = std::thread([this] { run(); });
}

ChatServer::~ChatServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake();
  // The thread polls the descriptors closed below, so it has to end first.
  thread_.join();
  ::close(listener_);
  ::close(wake_pipe_[0]);
  ::close(wake_pipe_[1]);
}

// The byte stays in the pipe until it is read, so a wake sent just before a poll begins still ends
// that poll. Callers set their flag first, so that the woken thread sees it.
void ChatServer::wake() {
  char byte = 1;
  [[maybe_unused]] auto n = ::write(wake_pipe_[1], &byte, 1);
}

// Scripts are used in order, one for each request read in full; a request that finds none gets
// status 500 with "no script".
void ChatServer::push(ChatScript script) {
  std::lock_guard lock(mutex_);
  scripts_.push_back(std::move(script));
}

// Returns a copy, because the server thread may add to the list meanwhile. A request is listed
// before its answer begins.
std::vector<ReceivedRequest> ChatServer::received() {
  std::lock_guard lock(mutex_);
  return received_;
}

// Lets a stream held after its first piece go on. Call it after the request has been received:
// serve() clears the flag when it takes a script, so an earlier release is lost.
void ChatServer::release() {
  {
    std::lock_guard lock(mutex_);
    released_ = true;
  }
  wake();
}

// Takes one counted closing per call, including one that happened before the call. Closings are
// counted only while the server waits or floods, not after an ordinary answer.
void ChatServer::wait_client_closed() {
  while (true) {
    {
      std::lock_guard lock(mutex_);
      if (closed_by_client_ > 0) {
        --closed_by_client_;
        return;
      }
    }
    // Runs the default main loop, so a client living on it can progress. The lock is already
    // released here, as client_closed() needs it to raise the count.
    g_main_context_iteration(nullptr, TRUE);
  }
}

// Serves one client at a time; others stay in the listen queue until serve() returns.
void ChatServer::run() {
  while (true) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
    ::poll(fds, 2, -1);
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    if ((fds[1].revents & POLLIN) != 0) {
      char byte;
      [[maybe_unused]] auto n = ::read(wake_pipe_[0], &byte, 1);
    }
    if ((fds[0].revents & POLLIN) == 0) continue;
    int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) continue;
    serve(client);
    ::close(client);
  }
}

void ChatServer::client_closed() {
  {
    std::lock_guard lock(mutex_);
    ++closed_by_client_;
  }
  // Wakes a test thread waiting in its main loop.
  g_main_context_wakeup(nullptr);
}

void ChatServer::flood(int client, ChatScript::Flood flood) {
  using Flood = ChatScript::Flood;
  const std::string status = flood == Flood::ErrorBody ? "500 Error" : "200 OK";
  const std::string type = flood == Flood::Events || flood == Flood::Line ? "text/event-stream" : "application/json";
  std::string opening;
  std::string again;  // sent over and over
  switch (flood) {
    case Flood::JsonBody:
      opening = R"({"choices":[{"message":{"role":"assistant","content":")";
      again = std::string(64 * 1024, 'a');
      break;
    case Flood::Events:
      again = event(stream_chunk({{"content", std::string(1000, 'y')}}, nullptr));
      // Six doublings make 64 copies of the event, over 64,000 bytes for each send.
      for (int i = 0; i < 6; ++i) again += again;
      break;
    case Flood::Line:
      opening = "data: ";
      again = std::string(64 * 1024, 'z');
      break;
    case Flood::ErrorBody:
      opening = R"({"error":{"message":")";
      again = std::string(64 * 1024, 'e');
      break;
    case Flood::None: return;
  }
  if (!send_all(client, "HTTP/1.1 " + status + "\r\nContent-Type: " + type +
                            "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n")) {
    return;
  }
  if (!opening.empty() && !send_all(client, chunk(opening))) return;
  // The events carry their own chunk framing; the other kinds are framed here once.
  const std::string framed = flood == Flood::Events ? again : chunk(again);
  // Neither the body nor its JSON or line is ever finished, so the client must give up first; a
  // failed send is then counted as its closing.
  while (send_all(client, framed)) {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
  }
  client_closed();
}

void ChatServer::serve(int client) {
  ReceivedRequest request;
  // A request that breaks off is not recorded and uses up no script.
  if (!read_request(client, request)) return;
  ChatScript script;
  {
    std::lock_guard lock(mutex_);
    received_.push_back(request);
    if (scripts_.empty()) {
      script.status = 500;
      script.error_message = "no script";
    } else {
      script = std::move(scripts_.front());
      scripts_.pop_front();
    }
    released_ = false;
  }

  // Waits for the client to close, release(), or the server to stop; true when the
  // client closed.
  auto wait = [&](bool until_release) {
    while (true) {
      pollfd fds[2] = {{client, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
      ::poll(fds, 2, -1);
      if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        char byte;
        // Peeking tells a closing (0 or an error) from data without consuming anything.
        if (::recv(client, &byte, 1, MSG_PEEK) <= 0) {
          client_closed();
          return true;
        }
      }
      if ((fds[1].revents & POLLIN) != 0) {
        char byte;
        [[maybe_unused]] auto n = ::read(wake_pipe_[0], &byte, 1);
      }
      std::lock_guard lock(mutex_);
      if (stopping_) return false;
      if (until_release && released_) return false;
    }
  };

  if (script.silent) {
    wait(false);
    return;
  }
  if (!script.redirect_to.empty()) {
    send_all(client, "HTTP/1.1 302 Found\r\nLocation: " + script.redirect_to +
                         "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    return;
  }
  // The order of these checks decides when a script sets several: silence comes first, then
  // redirect, flood, error status and mode.
  if (script.flood != ChatScript::Flood::None) return flood(client, script.flood);
  if (script.status != 200) {
    std::string body = Json{{"error", {{"message", script.error_message}, {"type", "test_error"}}}}.dump();
    send_all(client, "HTTP/1.1 " + std::to_string(script.status) +
                         " Error\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                         "\r\nConnection: close\r\n\r\n" + body);
    return;
  }
  if (script.mode == ChatScript::Mode::Json) {
    std::string text;
    for (const std::string& piece : script.pieces) text += piece;
    Json choice = {{"index", 0}, {"message", {{"role", "assistant"}, {"content", text}}}, {"finish_reason", "stop"}};
    std::string body = Json{{"id", "chatcmpl-test"}, {"object", "chat.completion"}, {"created", 1700000000},
                            {"model", "test-model"}, {"choices", Json::array({choice})}}
                           .dump();
    send_all(client, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    return;
  }
  send_all(client,
           "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\n"
           "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
  // The stream opens with a role and empty text, so a client must accept a delta that adds
  // nothing.
  send_all(client, event(stream_chunk({{"role", "assistant"}, {"content", ""}}, nullptr)));
  for (std::size_t i = 0; i < script.pieces.size(); ++i) {
    send_all(client, event(stream_chunk({{"content", script.pieces[i]}}, nullptr)));
    // If the client closes during the hold, the remaining pieces are dropped.
    if (i == 0 && script.hold_after_first && wait(true)) return;
  }
  if (script.cut_off) return;  // closed mid-body, without the last chunk
  send_all(client, event(stream_chunk(Json::object(), "stop")));
  if (script.done_marker) send_all(client, chunk("data: [DONE]\n\n"));
  // The zero-size chunk ends the body properly, with or without the done marker.
  send_all(client, "0\r\n\r\n");
}

}  // namespace orvane::testing
