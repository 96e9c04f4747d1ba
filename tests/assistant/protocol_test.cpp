/*
 * Checks the chat protocol on small fixed inputs, in the order a reply travels. A request body is
 * written, the streamed bytes go through SseParser::feed() and finish(), and the data of an event
 * is then read by parse_stream_chunk(). Replies that come in one piece go to parse_completion() or
 * error_message() instead. The parser carries unfinished lines and events from one feed to the
 * next, so its cases are mostly about where the input is cut.
 */
#include <gtest/gtest.h>

#include "assistant/chat_protocol.h"

namespace orvane::assistant {
namespace {

TEST(ChatProtocol, RequestBodyIsTheModelTheTurnsAndTheStreamFlag) {
  // The turn holds a real quote and a real newline, while the raw string expected below spells
  // each with a backslash. The whole text is compared, so the order of the keys counts, and the
  // Turkish letters must stay UTF-8 instead of becoming numeric escapes.
  std::vector<ChatTurn> turns = {{"user", "[KİŞİ_1] \"alıntı\"\nsatır"}, {"assistant", "Tamam."}};
  EXPECT_EQ(request_body("gpt-4o-mini", turns, true),
            R"({"model":"gpt-4o-mini","messages":[{"role":"user","content":"[KİŞİ_1] \"alıntı\"\nsatır"},)"
            R"({"role":"assistant","content":"Tamam."}],"stream":true})");
}

struct SseCase {
  const char* name;
  std::vector<std::string> feeds;
  std::vector<std::string> events;  // including those flushed by finish()
};

// ctest lists each case by its name, not by its bytes.
void PrintTo(const SseCase& c, std::ostream* os) { *os << c.name; }

class SseSplit : public ::testing::TestWithParam<SseCase> {};

TEST_P(SseSplit, GivesTheDataOfEachEvent) {
  SseParser parser;
  std::vector<std::string> got;
  for (const std::string& bytes : GetParam().feeds) {
    auto events = parser.feed(bytes);
    got.insert(got.end(), events.begin(), events.end());
  }
  // Called once, after the last feed: "data: [DONE]" with no blank line behind it is still pending
  // here and comes out as the final event.
  auto rest = parser.finish();
  got.insert(got.end(), rest.begin(), rest.end());
  EXPECT_EQ(got, GetParam().events);
}

// The name of a case becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores. The last case departs from the SSE standard, which drops an event that
// the stream ends without a blank line.
INSTANTIATE_TEST_SUITE_P(
    Cases, SseSplit,
    ::testing::Values(
        SseCase{"lf", {"data: a\n\ndata: b\n\n"}, {"a", "b"}},
        SseCase{"crlf", {"data: a\r\n\r\n"}, {"a"}},
        SseCase{"cr_alone", {"data: a\r\rdata: b\r\r"}, {"a", "b"}},
        SseCase{"crlf_split_between_feeds", {"data: a\r", "\n\r", "\n"}, {"a"}},
        SseCase{"split_inside_a_line", {"da", "ta: {\"x\"", ":1}\n", "\n"}, {"{\"x\":1}"}},
        SseCase{"multi_line_data_joined", {"data: one\ndata: two\n\n"}, {"one\ntwo"}},
        SseCase{"comments_and_other_fields_skipped", {": keep-alive\nevent: x\nid: 3\ndata: a\n\n"}, {"a"}},
        SseCase{"no_blank_after_colon", {"data:a\n\n"}, {"a"}},
        SseCase{"only_one_blank_dropped", {"data:  a\n\n"}, {" a"}},
        SseCase{"blank_lines_without_data", {"\n\n\n"}, {}},
        SseCase{"last_event_without_blank_line", {"data: a\n\ndata: [DONE]"}, {"a", "[DONE]"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ChatProtocol, NeitherALineNorAnEventPassesTheBound) {
  // Up to the bound, byte by byte: the event comes whole.
  SseParser fits(20);
  std::vector<std::string> events;
  // The line is 19 bytes without its newline, just under the bound of 20. Each view covers only
  // the loop variable, so the event can come whole only if the parser keeps the bytes itself.
  for (const char c : std::string("data: 0123456789abc\n\n")) {
    for (auto& data : fits.feed(std::string_view(&c, 1))) events.push_back(data);
  }
  EXPECT_EQ(events, std::vector<std::string>{"0123456789abc"});
  EXPECT_FALSE(fits.overflowed());

  struct Case {
    const char* what;
    std::vector<std::string> pieces;
  };
  // The first case grows one line to 10, 16 and then 24 bytes. In the second each line has only
  // 14, but the joined data reaches 8, 17 and then 26, so the event has to be bounded as well as
  // the line.
  const Case cases[] = {
      {"a line never ended", {"data: 0123", "456789", "abcdefgh"}},
      {"an event of many lines", {"data: 01234567\n", "data: 01234567\n", "data: 01234567\n\n"}},
  };
  for (const Case& c : cases) {
    SseParser parser(20);
    for (const std::string& piece : c.pieces) EXPECT_TRUE(parser.feed(piece).empty()) << c.what;
    EXPECT_TRUE(parser.overflowed()) << c.what;
    EXPECT_TRUE(parser.feed("\n\ndata: x\n\n").empty()) << c.what << ": nothing is taken after";
    EXPECT_TRUE(parser.finish().empty()) << c.what;
  }
}

TEST(ChatProtocol, StreamChunks) {
  auto text = parse_stream_chunk(R"({"choices":[{"index":0,"delta":{"content":"Sayın [KİŞİ_1]"},"finish_reason":null}]})");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->content, "Sayın [KİŞİ_1]");
  EXPECT_FALSE(text->finished);

  auto role_only = parse_stream_chunk(R"({"choices":[{"delta":{"role":"assistant"}}]})");
  ASSERT_TRUE(role_only);
  EXPECT_EQ(role_only->content, "");

  auto last = parse_stream_chunk(R"({"choices":[{"delta":{},"finish_reason":"stop"}]})");
  ASSERT_TRUE(last);
  EXPECT_TRUE(last->finished);

  // A chunk with no choices is valid and empty here, whereas parse_completion() below gives no
  // value for an empty list.
  auto usage = parse_stream_chunk(R"({"choices":[],"usage":{"total_tokens":3}})");
  ASSERT_TRUE(usage);
  EXPECT_EQ(usage->content, "");

  EXPECT_FALSE(parse_stream_chunk("not json"));
  EXPECT_FALSE(parse_stream_chunk(R"({"error":{"message":"overloaded"}})"));
}

TEST(ChatProtocol, WholeAnswersAndErrors) {
  EXPECT_EQ(parse_completion(R"({"choices":[{"message":{"role":"assistant","content":"Merhaba"}}]})").value(),
            "Merhaba");
  // A null content counts as an empty answer, not as a failure.
  EXPECT_EQ(parse_completion(R"({"choices":[{"message":{"content":null}}]})").value(), "");
  EXPECT_FALSE(parse_completion(R"({"choices":[]})"));
  EXPECT_FALSE(parse_completion("<html>"));

  EXPECT_EQ(error_message(R"({"error":{"message":"Incorrect API key"}})").value(), "Incorrect API key");
  EXPECT_EQ(error_message(R"({"error":"model not found"})").value(), "model not found");
  EXPECT_FALSE(error_message(R"({"detail":"x"})"));
  EXPECT_FALSE(error_message("Bad Gateway"));
}

}  // namespace
}  // namespace orvane::assistant
