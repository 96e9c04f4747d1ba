#include "core/request.h"

#include <string.h>

#include <memory>

namespace orvane {

Response Response::error(Kind kind, std::string_view text) {
  Response r;
  r.kind = kind;
  r.text = valid_utf8(text);
  r.json = wire_json(Json(r.text));
  return r;
}

Response Response::from(Answer answer) {
  if (answer.ok) {
    Response r;
    r.kind = Kind::ok;
    r.json = wire_json(answer.value);
    wipe(answer.value);
    return r;
  }
  std::string text = answer.value.is_string() ? answer.value.get<std::string>() : wire_json(answer.value);
  return error(Kind::refused, text);
}

std::size_t json_depth(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
      if (deepest > limit) return limit + 1;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

std::expected<Json, Response> read_arguments(std::string_view body) {
  if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) return Json::object();
  if (json_depth(body) > kMaxJsonDepth) {
    return std::unexpected(Response::error(Response::Kind::unreadable, kTooDeepText));
  }
  // The parser refuses ill-formed UTF-8 inside strings as well as bad syntax.
  Json parsed = Json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    wipe(parsed);
    return std::unexpected(Response::error(Response::Kind::unreadable, kMalformedBodyText));
  }
  return parsed;
}

void RequestPath::handle(std::string_view name, std::string body, Respond respond) {
  if (name.empty()) {
    wipe(body);
    return respond(Response::error(Response::Kind::refused, kNoCommandText));
  }
  if (!dispatcher_.contains(name)) {
    wipe(body);
    return respond(Response::error(Response::Kind::unknown, unknown_command_text(name)));
  }
  if (!threads_.to_worker || !dispatcher_.is_sync(name)) return run(name, body, respond);

  // The worker reads the body too, so a large one is parsed off the loop as well. A sync
  // command has answered when `run` returns; the answer and the caller's `respond`
  // (which may hold objects of the loop's thread) then move to the loop together.
  auto job = std::make_shared<std::pair<std::string, std::string>>(std::string(name), std::move(body));
  threads_.to_worker([this, job, respond = std::move(respond)]() mutable {
    Response response = Response::error(Response::Kind::refused, kUnansweredText);
    run(job->first, job->second, [&response](Response r) { response = std::move(r); });
    threads_.to_loop([respond = std::move(respond), response = std::move(response)]() mutable {
      respond(std::move(response));
    });
  });
}

void RequestPath::run(std::string_view name, std::string& body, const Respond& respond) {
  auto args = read_arguments(body);
  wipe(body);
  if (!args) return respond(std::move(args.error()));
  dispatcher_.dispatch(name, *args, [respond](Answer answer) { respond(Response::from(std::move(answer))); });
  // Sync commands have finished here; async ones keep their own decoded copies.
  wipe(*args);
}

}  // namespace orvane
