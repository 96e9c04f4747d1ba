/*
 * Runs the `orvane mask` sub-command from arguments to exit status. Arguments become Options, and
 * both input forms are then reduced to one Request, so the masking that follows is shared. A step
 * that can fail returns its value or a CliError; run_command alone prints the error and picks the
 * status. It has two callers: mask_cli works on given streams and frees what it built, while
 * run_mask_cli uses the standard streams, prepares the heap before the input is read and leaves
 * the memory to the process's exit.
 */
#include "app/mask_cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>

#include "app/entry_points.h"
#include "app/large_heap_pages.h"
#include "core/json.h"
#include "core/utf8.h"
#include "masking/engine.h"
#include "masking/kinds_json.h"

namespace orvane {

namespace {

constexpr std::string_view kUsage =
    "Kullanım: orvane mask [--in DOSYA] [--dictionary DOSYA] [--rules tckn,vkn,...] [--json]\n"
    "                      [--detector current|seed]\n";

// A failure of the command: the message for the error stream.
struct CliError {
  std::string message;
};

// An unset optional means the option was not given, which differs from an empty value: without
// `--rules` the defaults apply, while `--rules ""` enables nothing.
struct Options {
  std::optional<std::string> in_path;
  std::optional<std::string> dictionary_path;
  std::optional<std::string> rules;
  std::optional<std::string> detector;
  bool json = false;
  bool help = false;
};

template <class T>
using CliResult = std::expected<T, CliError>;

// Converts to a CliResult of whatever type the caller returns, so one helper serves the different
// steps.
std::unexpected<CliError> error(std::string message) {
  return std::unexpected(CliError{std::move(message)});
}

// Reads left to right and stops at the first unknown option. An option's value is the next
// argument whatever it looks like, so `--in --json` names a file called `--json`; a repeated
// option keeps its last value.
CliResult<Options> parse_options(const std::vector<std::string>& args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::optional<std::string>* target = nullptr;
    if (arg == "--json") {
      options.json = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    if (arg == "--in") target = &options.in_path;
    if (arg == "--dictionary") target = &options.dictionary_path;
    if (arg == "--rules") target = &options.rules;
    if (arg == "--detector") target = &options.detector;
    if (target == nullptr) return error("bilinmeyen seçenek: " + arg);
    if (i + 1 >= args.size()) return error(arg + " bir değer bekliyor");
    *target = args[++i];
  }
  // Checks on values and combinations wait until the whole line is read, so the order of the
  // options does not matter. They come before the caller looks at `help`.
  if (options.detector && *options.detector != "seed" && *options.detector != "current") {
    return error("bilinmeyen algılayıcı: " + *options.detector + " (current ya da seed)");
  }
  if (options.json && (options.dictionary_path || options.rules)) {
    return error("--json ile --dictionary ve --rules kullanılamaz; sözlük ve kurallar isteğin içinde verilir");
  }
  return options;
}

// The whole stream in large reads (one, when its size is known up front), not a
// character at a time; none when reading fails.
std::optional<std::string> read_all(std::istream& in, std::size_t expected_size) {
  constexpr std::size_t kChunk = 1 << 16;
  std::string content;
  std::size_t size = 0;
  content.resize(expected_size + 1);  // the extra byte sees the end without a second read
  while (in) {
    // Grows only once the expected size has been reached. A 10-byte file gets 11 bytes: the read
    // returns 10 and meets the end, so the loop stops. With size 0 the single byte grows to 2 * 1
    // + 65536 = 65538 before the first read, and the buffer at least doubles each time after.
    if (content.size() - size < kChunk && size >= expected_size) content.resize(2 * content.size() + kChunk);
    in.read(content.data() + size, static_cast<std::streamsize>(content.size() - size));
    size += static_cast<std::size_t>(in.gcount());
  }
  // Reaching the end sets the eof and fail bits, which is normal here; only the bad bit means a
  // real read error.
  if (in.bad()) return std::nullopt;
  content.resize(size);
  return content;
}

CliResult<std::string> read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return error("dosya okunamadı: " + path);
  // A regular file's size is known; a pipe or device is read until it ends.
  std::error_code size_error;
  const auto size = std::filesystem::file_size(path, size_error);
  // The size is only a starting guess: a file that has grown since is still read to its end, and a
  // shorter one is cut to what was read.
  auto content = read_all(file, size_error ? 0 : static_cast<std::size_t>(size));
  if (!content) return error("dosya okunamadı: " + path);
  return std::move(*content);
}

CliResult<std::string> read_input(const Options& options, std::istream& in) {
  if (options.in_path) return read_file(*options.in_path);
  auto content = read_all(in, 0);
  if (!content) return error("girdi okunamadı");
  return std::move(*content);
}

CliError unknown_rule(std::string_view id) {
  return CliError{"Geçersiz kural kimliği: " + std::string(id)};
}

// "tckn,vkn,...": exactly the kinds listed; an empty list enables nothing.
CliResult<KindSet> parse_rule_list(std::string_view list) {
  // For "tckn,vkn" the first pass takes "tckn" and drops five characters, the comma included; the
  // second finds no comma, takes "vkn" and ends.
  KindSet kinds;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view id = list.substr(0, comma);
    const auto kind = entity_kind_from_rule_id(id);
    if (!kind) return std::unexpected(unknown_rule(id));
    kinds.insert(*kind);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
    // Something must follow a comma. Without this check "tckn," would end the loop quietly and
    // pass as "tckn".
    if (list.empty()) return std::unexpected(unknown_rule(""));
  }
  return kinds;
}

// One entry per line: rule id, tab, value. Empty lines are skipped.
CliResult<std::vector<DictEntry>> parse_dictionary(const std::string& path, std::string_view content) {
  if (!utf8::is_valid(content)) return error("sözlük dosyası geçerli UTF-8 değil: " + path);
  std::vector<DictEntry> dictionary;
  std::size_t line_number = 0;
  while (!content.empty()) {
    const std::size_t newline = content.find('\n');
    std::string_view line = content.substr(0, newline);
    content.remove_prefix(newline == std::string_view::npos ? content.size() : newline + 1);
    // Counted before empty lines are skipped, so the number in a message matches the line in an
    // editor.
    ++line_number;
    // Accepts files with CRLF line ends; a line holding just the carriage return then counts as
    // empty.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const std::size_t tab = line.find('\t');
    const std::string where = path + ":" + std::to_string(line_number) + ": ";
    if (tab == std::string_view::npos) {
      return error(where + "kural kimliği ile değer arasında sekme karakteri yok");
    }
    const auto kind = entity_kind_from_rule_id(line.substr(0, tab));
    if (!kind) return error(where + unknown_rule(line.substr(0, tab)).message);
    // Only the first tab separates, so later tabs belong to the value. The value is copied because
    // `content` is a view of the caller's buffer.
    dictionary.push_back({std::string(line.substr(tab + 1)), *kind});
  }
  return dictionary;
}

// What both input forms are reduced to. Plain mode has no switch for `enabled`, so there it stays
// true.
struct Request {
  std::string text;
  std::vector<DictEntry> dictionary;
  // None: the detector's default rules.
  std::optional<KindSet> kinds;
  bool enabled = true;
};

CliResult<Request> parse_json_request(const std::string& input) {
  if (!utf8::is_valid(input)) return error("istek geçerli UTF-8 değil");
  Json json;
  try {
    json = Json::parse(input);
  } catch (const Json::parse_error& e) {
    return error("geçersiz JSON isteği (" + std::to_string(e.byte) + ". baytta)");
  }
  if (!json.is_object()) return error("istek bir JSON nesnesi olmalı");
  Request request;
  // `text` must be present and a string. The optional keys below treat null like a missing key,
  // but a null `text` is a type error.
  const auto text = json.find("text");
  if (text == json.end()) return error("`text` anahtarı eksik");
  if (!text->is_string()) return error("`text`: " + wrong_type("metin", *text));
  request.text = text->get<std::string>();

  if (const auto dict = json.find("dictionary"); dict != json.end() && !dict->is_null()) {
    auto entries = dict_entries_from_json(*dict, "dictionary");
    if (!entries) return error(entries.error());
    request.dictionary = std::move(*entries);
  }

  if (const auto rules = json.find("rules"); rules != json.end() && !rules->is_null()) {
    auto map = rule_map_from_json(*rules, "rules");
    if (!map) return error(map.error());
    // A misspelt rule id is refused before the map is reduced to its enabled kinds.
    if (auto bad = first_unknown_rule(*map)) return std::unexpected(unknown_rule(*bad));
    request.kinds = enabled_kinds(*map);
  }

  if (const auto enabled = json.find("enabled"); enabled != json.end() && !enabled->is_null()) {
    if (!enabled->is_boolean()) return error("`enabled`: " + wrong_type("mantıksal değer", *enabled));
    request.enabled = enabled->get<bool>();
  }
  return request;
}

CliResult<Request> plain_request(const Options& options, std::string text) {
  if (!utf8::is_valid(text)) return error("girdi geçerli UTF-8 değil");
  Request request;
  request.text = std::move(text);
  if (options.rules) {
    auto kinds = parse_rule_list(*options.rules);
    if (!kinds) return std::unexpected(kinds.error());
    request.kinds = std::move(*kinds);
  }
  if (options.dictionary_path) {
    auto content = read_file(*options.dictionary_path);
    if (!content) return std::unexpected(content.error());
    auto dictionary = parse_dictionary(*options.dictionary_path, *content);
    if (!dictionary) return std::unexpected(dictionary.error());
    request.dictionary = std::move(*dictionary);
  }
  return request;
}

// Both lists start as empty arrays, so a text with nothing to mask gives `[]` rather than null.
Json result_json(const MaskOutcome& outcome, const std::vector<Candidate>& spans) {
  Json result = Json::object();
  result["masked"] = outcome.masked;
  result["replaced"] = outcome.replaced;
  result["entries"] = Json::array();
  for (const MaskEntry& entry : outcome.entries) result["entries"].push_back(entry);
  result["spans"] = Json::array();
  for (const Candidate& c : spans) {
    Json span = Json::object();
    span["start"] = c.start;
    span["end"] = c.end;
    span["kind"] = c.kind;
    span["confidence"] = c.confidence;
    result["spans"].push_back(std::move(span));
  }
  return result;
}

// The size of the input the arguments name, for sizing the heap; 0 when unknown.
std::size_t input_size_hint(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] != "--in") continue;
    std::error_code size_error;
    const auto size = std::filesystem::file_size(args[i + 1], size_error);
    return size_error ? 0 : static_cast<std::size_t>(size);
  }
  struct stat info {};
  // Covers `orvane mask < file`; a pipe or terminal has no size to give and yields 0.
  if (::fstat(STDIN_FILENO, &info) == 0 && S_ISREG(info.st_mode)) return static_cast<std::size_t>(info.st_size);
  return 0;
}

}  // namespace

namespace {

// What masking a request builds: the engine (with the dictionary's index), the mapping
// table and the outcome, thousands of small blocks on a large text.
struct MaskRun {
  MaskRun(Request& request, KindSet kinds, Detector detector)
      : engine(std::move(request.dictionary), std::move(kinds), request.enabled, detector),
        outcome(engine.mask(request.text, table, spans)) {}

  // Members are built in this order, and `outcome` must stay last: its initialiser calls the
  // engine and fills `table` and `spans`, which have to exist by then.
  const MaskingEngine engine;
  MappingTable table;
  std::vector<Candidate> spans;
  const MaskOutcome outcome;
};

// A run kept for the process's exit, which gives its memory back at once.
const MaskRun* kept_until_exit = nullptr;

// Free suits a caller that lives on after the command; AtExit only a process about to end, since
// the run is then never destroyed.
enum class Teardown { Free, AtExit };

int run_command(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
                Teardown teardown) {
  const auto fail_with = [&](const CliError& e) {
    err << "orvane mask: " << e.message << "\n";
    return kMaskCliUsageError;
  };
  const auto options = parse_options(args);
  if (!options) {
    // Only bad options are followed by the usage text; input and request errors print their
    // message alone.
    fail_with(options.error());
    err << kUsage;
    return kMaskCliUsageError;
  }
  if (options->help) {
    out << kUsage;
    return 0;
  }
  auto input = read_input(*options, in);
  if (!input) return fail_with(input.error());
  auto request = options->json ? parse_json_request(*input) : plain_request(*options, std::move(*input));
  if (!request) return fail_with(request.error());

  // The first detector stays reachable, unchanged, for comparison.
  const Detector detector =
      options->detector == std::optional<std::string>("seed") ? Detector::Seed : Detector::Current;
  // An empty set that was asked for is kept; the detector's own defaults step in only when no
  // rules were given.
  KindSet kinds = request->kinds.value_or(
      enabled_kinds(detector == Detector::Seed ? seed_default_rules() : default_rules()));
  // On the heap so that ownership can be released below and the run can outlive this function.
  auto run = std::make_unique<const MaskRun>(*request, std::move(kinds), detector);
  if (options->json) {
    out << result_json(run->outcome, run->spans).dump() << "\n";
  } else {
    out << run->outcome.masked;
  }
  out.flush();
  // Freeing the run block by block took a few percent of the command on a large text.
  if (teardown == Teardown::AtExit) kept_until_exit = run.release();
  // The flush above brings a failed write, such as a full disk, into the stream's state. That
  // gives 1, distinct from the 2 for bad input.
  return out ? 0 : 1;
}

}  // namespace

int mask_cli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
             std::ostream& err) {
  return run_command(args, in, out, err, Teardown::Free);
}

int run_mask_cli(int argc, char** argv) {
  // Has to come before the first use of the standard streams. It lets them buffer on their own,
  // which the large reads in read_all rely on for speed.
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args;
  // argv[0] is the subcommand's name.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  // Must precede reading the input, whose buffer is among the large blocks meant for that heap. A
  // hint of 4 MiB asks for 128 MiB; 0 gives the least, 32 MiB.
  use_large_heap_pages(input_size_hint(args));
  // The process ends when the command does.
  return run_command(args, std::cin, std::cout, std::cerr, Teardown::AtExit);
}

}  // namespace orvane
