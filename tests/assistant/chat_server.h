// A chat-completions server on 127.0.0.1 for the tests, speaking the protocol as OpenAI
// publishes it: POST <base>/chat/completions with a JSON body; the answer as one JSON
// object, or streamed as server-sent events (`data: {chunk}` lines, then `data: [DONE]`)
// over a chunked response; error statuses with an {"error":{...}} body. It also plays the
// faults the client must survive: a stream that pauses until the test lets it go on, a
// server that never answers, a stream cut off in the middle, a redirect, and answers that
// never end (a JSON body, a stream of events, one endless line, an error body).
//
// It writes raw HTTP/1.1 on plain sockets (one connection at a time, on its own thread)
// so that a cut-off is a real one, and keeps every request's bytes as they arrived.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvane::testing {

struct ChatScript {
  enum class Mode { Json, Stream };
  Mode mode = Mode::Stream;
  unsigned status = 200;          // other than 200: an error answer with `error_message`
  std::string error_message = "error";
  std::vector<std::string> pieces;  // the answer's text, piece by piece
  bool done_marker = true;        // end a stream with `data: [DONE]`
  bool cut_off = false;           // close the connection after the pieces, mid-body
  bool hold_after_first = false;  // after the first piece, wait for release() or a close
  bool silent = false;            // read the request and never answer
  std::string redirect_to;        // answer 302 with this Location
  // A hostile server: an answer that never ends, sent until the client goes away.
  enum class Flood { None, JsonBody, Events, Line, ErrorBody };
  Flood flood = Flood::None;
};

struct ReceivedRequest {
  std::string method;
  std::string path;
  std::map<std::string, std::string> headers;  // names lower-cased
  std::string body;
};

class ChatServer {
 public:
  ChatServer();
  ~ChatServer();
  ChatServer(const ChatServer&) = delete;
  ChatServer& operator=(const ChatServer&) = delete;

  // "http://127.0.0.1:PORT/v1"
  std::string base() const { return base_; }
  // What the next request gets (requests with no script left get a 500).
  void push(ChatScript script);
  std::vector<ReceivedRequest> received();
  // Lets a held stream go on.
  void release();
  // Runs the calling thread's main context until the server has seen the client close a
  // held or silent connection (the client's side of a close may need the loop).
  void wait_client_closed();

 private:
  void run();
  void serve(int client);
  void flood(int client, ChatScript::Flood flood);
  void client_closed();
  void wake();

  int listener_ = -1;
  int wake_pipe_[2] = {-1, -1};
  std::string base_;
  std::mutex mutex_;
  std::deque<ChatScript> scripts_;
  std::vector<ReceivedRequest> received_;
  bool stopping_ = false;
  bool released_ = false;
  int closed_by_client_ = 0;
  std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens (bound once, then closed).
int closed_port();

}  // namespace orvane::testing
