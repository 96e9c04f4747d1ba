// The registered commands against their declaration, contract/commands.json: every
// registered command is declared and every declared one registered, in the right table
// (the core's or the window shell's), sync or async as declared; each binder, run on a
// recording Args, reads exactly the declared argument keys with the declared types; and
// the decoders of structured arguments accept what the declaration allows and refuse what
// it does not. The results are checked against their declared shapes by the command tests
// (CommandTest::call), which run the commands on a real vault.
#include <gtest/gtest.h>

#include <set>

#include "app/shell/shell_commands.h"
#include "commands/commands.h"
#include "contract/declaration.h"

namespace orvane::contract {
namespace {

// Only the binders run here: no panel is ever shown and no shell work done.
class NoDialogs final : public FileDialogs {
 public:
  void pick_save_path(const FileDialogRequest&, PathAnswer) override {}
  void pick_open_path(const FileDialogRequest&, PathAnswer) override {}
};

// Each method drops its Reply without answering it. That is enough here because the tests bind
// commands and never run the handlers those binders return.
class NoShell final : public shell::ShellServices {
 public:
  void window_command(const std::string&, const Reply&) override {}
  void updater_check(const Reply&) override {}
  void updater_install(const Reply&) override {}
  void restart(const Reply&) override {}
  void write_clipboard(const std::string&, const Reply&) override {}
  void show_vault_badge(bool, const Reply&) override {}
};

// The first three strings are compared word for word with the declared type in
// BindersReadTheDeclaredArguments, so they must be spelled as the declaration spells them. The
// text for `value` only appears in messages, since such an argument has no single type name.
const char* kind_type(ArgRead::Kind kind) {
  switch (kind) {
    case ArgRead::Kind::text: return "string";
    case ArgRead::Kind::boolean: return "boolean";
    case ArgRead::Kind::u32: return "integer";
    case ArgRead::Kind::value: return "<a type of \"types\" that its decoder reads>";
  }
  // Reached only for a number outside the enum. Without a `default`, compilers that check switches
  // can point at a newly added kind.
  return "?";
}

// Learns what a command reads by running its binder on a recorder instead of real arguments. The
// binder returns the handler, which is thrown away unrun, so nothing a command would do takes
// place.
std::vector<ArgRead> reads_of(const Command& command) {
  Args recorder = Args::recorder(command.name);
  // A command has one of the two binders; an empty bind_sync means it is async. The tests below
  // derive the mode in the same way.
  if (command.bind_sync) {
    (void)command.bind_sync(recorder);
  } else {
    (void)command.bind_async(recorder);
  }
  return recorder.reads();
}

// The declaration entry that fits what a command's binder reads.
std::string suggested_entry(const Command& command) {
  Json args = Json::object();
  // An optional text read of `password` becomes "password?": "string", ready to paste into the
  // declaration.
  for (const ArgRead& read : reads_of(command)) args[read.key + (read.optional ? "?" : "")] = kind_type(read.kind);
  Json entry = {{"mode", command.bind_sync ? "sync" : "async"}, {"args", args}, {"result", "<its result's type>"}};
  return "\"" + command.name + "\": " + entry.dump();
}

// Every test gets freshly filled tables. Neither table is given an AppState, because commands are
// only looked up and bound here, not dispatched. `dialogs` stands before `services`, which is
// built from it, and both stand before the tables whose commands are registered with them.
class Contract : public ::testing::Test {
 protected:
  void SetUp() override {
    register_commands(core, services);
    shell::register_shell_commands(shell_table, shell_services);
  }

  // The registered command and whether the shell registers it.
  std::pair<const Command*, bool> registered(std::string_view name) const {
    // The core table is asked first. A name that is in neither table comes back as {nullptr,
    // true}, so the flag means something only once the pointer is known not to be null.
    if (const Command* c = core.find(name)) return {c, false};
    return {shell_table.find(name), true};
  }

  Declaration declaration = Declaration::load();
  NoDialogs dialogs;
  CommandServices services{nullptr, dialogs, {}};
  NoShell shell_services;
  Dispatcher core;
  Dispatcher shell_table;
};

TEST_F(Contract, DeclarationIsWellFormed) {
  for (const auto& [name, entry] : declaration.commands().items()) {
    SCOPED_TRACE(name);
    // The ASSERT lines leave the test at the first entry of the wrong shape, because the lines
    // after them index into the entry and a const Json must not be indexed with a key it lacks.
    ASSERT_TRUE(entry.is_object());
    EXPECT_TRUE(entry.value("mode", "") == "sync" || entry.value("mode", "") == "async") << "mode is sync or async";
    ASSERT_TRUE(entry.contains("args") && entry["args"].is_object()) << "args is an object";
    ASSERT_TRUE(entry.contains("result")) << "result is declared";
    // Every type name resolves.
    EXPECT_NO_THROW(declaration.sample(entry["args"]));
    EXPECT_NO_THROW(declaration.sample(entry["result"]));
  }
}

TEST_F(Contract, EveryCommandIsDeclaredAndEveryDeclarationRegistered) {
  // Filled from both tables in the first loop and used by the second, which looks for declarations
  // nobody registered.
  std::set<std::string> names;
  for (const Dispatcher* table : {&core, &shell_table}) {
    for (const std::string& name : table->names()) {
      names.insert(name);
      if (declaration.command(name) == nullptr) {
        ADD_FAILURE() << "`" << name << "` is registered but not declared. Add it to " << kDeclarationFile
                      << " under \"commands\", with its result's shape (types go under \"types\"; the notation "
                         "is in docs/bridge.md):\n    "
                      << suggested_entry(*table->find(name)) << (table == &shell_table ? "  (plus \"shell\": true)" : "")
                      << "\nThe page's types are generated from that file: the page then calls it as "
                         "invoke('" << name << "', {...}).";
      }
    }
  }
  for (const auto& [name, entry] : declaration.commands().items()) {
    if (!names.contains(name)) {
      ADD_FAILURE() << "`" << name << "` is declared in " << kDeclarationFile
                    << " but no command of that name is registered: remove or rename its entry.";
      // The shell check has to be skipped here: registered() answers true for an unknown name,
      // which would add a second, misleading failure.
      continue;
    }
    const bool in_shell = registered(name).second;
    // A missing "shell" counts as false, so core commands need not mention it.
    if (entry.value("shell", false) != in_shell) {
      ADD_FAILURE() << "`" << name << "` is registered by " << (in_shell ? "the window shell" : "the core")
                    << (in_shell ? ": its entry in " : ": remove \"shell\" from its entry in ") << kDeclarationFile
                    << (in_shell ? " needs \"shell\": true" : "");
    }
  }
}

// Compares in both directions: first each argument the binder reads against the declared fields,
// then each declared field against the keys that were read. Failures are added without stopping,
// so one run lists all the disagreements.
TEST_F(Contract, BindersReadTheDeclaredArguments) {
  for (const auto& [name, entry] : declaration.commands().items()) {
    const Command* command = registered(name).first;
    if (command == nullptr) continue;  // reported by the test above
    const std::string mode = command->bind_sync ? "sync" : "async";
    if (entry.value("mode", "") != mode) {
      ADD_FAILURE() << "`" << name << "` is registered as " << mode << ": set \"mode\": \"" << mode
                    << "\" in its entry in " << kDeclarationFile;
    }
    const Json& declared = entry["args"];
    std::set<std::string> read_keys;
    for (const ArgRead& read : reads_of(*command)) {
      read_keys.insert(read.key);
      const std::string field = read.key + (read.optional ? "?" : "");
      // The same key with the opposite optional mark. For an optional read of `title`, `field` is
      // "title?" and `other` is "title"; finding `other` lets the message say that only the mark
      // is wrong.
      const std::string other = read.key + (read.optional ? "" : "?");
      const std::string how = "`" + name + "` reads " + (read.optional ? "optional" : "required") + " `" +
                              read.key + "` as " + kind_type(read.kind);
      if (!declared.contains(field)) {
        ADD_FAILURE() << how << ", but its \"args\" in " << kDeclarationFile
                      << (declared.contains(other) ? " declare it " + std::string(read.optional ? "required" : "optional")
                                                   : " do not have it")
                      << ": declare \"" << field << "\": \"" << kind_type(read.kind) << "\" there.";
        // `declared[field]` below requires the key to exist.
        continue;
      }
      const Json& type = declared[field];
      if (read.kind == ArgRead::Kind::value) continue;  // the decoder is checked below
      // This compares the type as written and does not interpret it: a u32 read matches "integer"
      // but not "integer | null" or a named type.
      if (type != Json(kind_type(read.kind))) {
        ADD_FAILURE() << how << ", declared " << type.dump()
                      << ": the types must agree (a structured type is read by Args::value with a decoder).";
      }
    }
    for (const auto& [field, type] : declared.items()) {
      // The mark is stripped so that a field declared with the wrong mark, already reported above,
      // is not also reported as unread.
      const std::string key = field_name(field).first;
      if (!read_keys.contains(key)) {
        ADD_FAILURE() << "`" << name << "` declares `" << key << "` in " << kDeclarationFile
                      << ", but its binder does not read it: remove it there or read it.";
      }
    }
  }
}

// One value to hand to a decoder, whether the declaration allows it, and the words that describe
// it in a failure message.
struct DecodeCase {
  Json value;
  bool accepted;
  std::string what;
};

// Values of a type that the declaration accepts or refuses, each with what it shows.
std::vector<DecodeCase> decode_cases(const Declaration& d, const Json& type) {
  // The plain sample always comes first. The recursion further down relies on that position.
  std::vector<DecodeCase> cases{{d.sample(type), true, "a value as declared"}};
  // Gives no case for a type that accepts everything, such as `unknown`, since no wrong value
  // exists for it.
  auto refuse = [&](const Json& of, std::string what) -> std::optional<DecodeCase> {
    auto value = d.refused(of);
    if (!value) return std::nullopt;
    return DecodeCase{*value, false, std::move(what) + " " + value->dump()};
  };
  // For `'txt' | 'md'` this yields the sample "txt", then "txt" and "md" as accepted values, then
  // one undeclared string as refused.
  if (auto literals = d.literals(type); !literals.empty()) {
    for (const std::string& literal : literals) cases.push_back({literal, true, "the declared value `" + literal + "`"});
    if (auto wrong = refuse(type, "the undeclared value")) cases.push_back(*wrong);
    return cases;
  }
  const Json* object = d.object_type(type);
  // Scalars, arrays and mixed unions get a single wrong value: 12345 for `string`, a text for
  // `integer` or for `string[]`. Array elements get no wrong values of their own.
  if (object == nullptr) {
    if (auto wrong = refuse(type, "a value of another type,")) cases.push_back(*wrong);
    return cases;
  }
  const Json base = d.sample(*object);
  // A map type has no field names to leave out, so the only refusal to try is a member whose value
  // has the wrong type.
  if (object->contains("*")) {
    if (auto wrong = refuse((*object)["*"], "a member of another type,")) {
      cases.push_back({Json{{"ornek", wrong->value}}, false, wrong->what});
    }
    return cases;
  }
  for (const auto& [declared, field_type] : object->items()) {
    const auto [key, optional] = field_name(declared);
    Json without = base;
    without.erase(key);
    // Leaving a field out is accepted exactly when the field is optional, so the mark itself is
    // the expected result.
    cases.push_back({without, optional, "without `" + key + "`"});
    if (optional) {
      Json with_null = base;
      with_null[key] = nullptr;
      cases.push_back({with_null, true, "`" + key + "` null"});
    }
    // The field's own cases, each in an otherwise declared object.
    auto inner = decode_cases(d, field_type);
    // Starts at 1 because case 0 is the field's plain sample, which `base` already holds. For
    // {"a": "string", "b?": "integer"} the whole list has six cases: the sample, without a, a =
    // 12345, without b, b null, and b as a text.
    for (std::size_t i = 1; i < inner.size(); ++i) {
      Json value = base;
      value[key] = inner[i].value;
      cases.push_back({value, inner[i].accepted, "`" + key + "`: " + inner[i].what});
    }
  }
  return cases;
}

TEST_F(Contract, DecodersAcceptWhatIsDeclaredAndRefuseTheRest) {
  for (const auto& [name, entry] : declaration.commands().items()) {
    const Command* command = registered(name).first;
    if (command == nullptr) continue;
    for (const ArgRead& read : reads_of(*command)) {
      if (read.kind != ArgRead::Kind::value) continue;
      const Json* type = nullptr;
      // Either spelling will do: a wrong optional mark is reported elsewhere and should not keep
      // the decoder from being tried.
      for (const std::string& field : {read.key, read.key + "?"}) {
        if (entry["args"].contains(field)) type = &entry["args"][field];
      }
      if (type == nullptr) continue;  // reported by BindersReadTheDeclaredArguments
      // The first disagreement per argument: the rest usually follow from it.
      for (const DecodeCase& c : decode_cases(declaration, *type)) {
        const auto refusal = read.probe(c.value);
        // probe gives a reason when the decoder refuses and nothing when it accepts. A reason for
        // a value that should be refused, or none for one that should be accepted, is agreement;
        // the two remaining combinations fall through to the failure.
        if (refusal.has_value() != c.accepted) continue;
        ADD_FAILURE() << "`" << name << "` argument `" << read.key << "` = " << c.value.dump() << " (" << c.what
                      << "): "
                      << (c.accepted ? "the declaration accepts it, the decoder refuses it: " + refusal.value_or("")
                                     : "the declaration refuses it, the decoder accepts it")
                      << ". Make the decoder and its type in " << kDeclarationFile << " agree.";
        break;
      }
    }
  }
}

}  // namespace
}  // namespace orvane::contract
