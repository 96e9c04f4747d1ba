// A vault made by the program, read back by tools that share no code with it: the key is
// derived from the recovery phrase by a separate script and the database is read with the
// sqlcipher shell.
#include <gtest/gtest.h>

#include "vault/vault.h"
#include "vault_test_support.h"

namespace orvane {
namespace {

using test::run_command;
using test::shell_quote;
using test::sqlcipher_shell;
using test::TempDir;

// These tests check that a vault can be opened with its recovery phrase alone, using none of the
// program's own code. The helper runs a Python script that turns a phrase into a hex key. One test
// pins the script to a fixed answer, and the other fills a vault through the program, derives its
// key from the generated phrase and compares the rows the shell prints.
std::string derive_with_script(std::string_view phrase) {
  const std::string script = std::string(ORVANE_SOURCE_DIR) + "/tests/vault/derive_key_from_phrase.py";
  const auto result = run_command("/usr/bin/python3 " + shell_quote(script) + " " + shell_quote(std::string(phrase)));
  // ASSERT_* needs a function returning void, so a failing script is recorded here and the caller
  // still gets a string to compare.
  EXPECT_EQ(result.status, 0) << result.output;
  return result.output.substr(0, result.output.find('\n'));
}

// The same phrase and key are pinned for the program in key_test.cpp, so the two derivations are
// held to one answer.
TEST(Interop, ScriptDerivesTheKnownAnswer) {
  EXPECT_EQ(derive_with_script("abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
                               "abandon about"),
            "ef75712584a0ab4445759eaaf10a7f25ea227963fb2cf89e0ee58dfbe57be416");
}

TEST(Interop, PhraseOpensTheVaultInTheShell) {
  TempDir dir;
  auto generated = VaultKey::generate();
  ASSERT_TRUE(generated.has_value());
  const auto path = dir / "vault.db";
  // The block below destroys the vault before the shell opens the same file.
  std::string id;
  {
    auto vault = Vault::create(path, generated->key);
    ASSERT_TRUE(vault.has_value()) << vault.error().display();
    id = *(*vault)->create_conversation("Kira davası");
    ASSERT_TRUE((*vault)->append_message(id, "user", "Selin Aydemir, TCKN 10000000146", "[KİŞİ_1], TCKN [TCKN_1]")
                    .has_value());
    const std::vector<MaskEntry> entries = {{"[KİŞİ_1]", "Selin Aydemir", EntityKind::Kisi, "KİŞİ ADI"},
                                            {"[TCKN_1]", "10000000146", EntityKind::Tckn, "T.C. KİMLİK NO"}};
    ASSERT_TRUE((*vault)->save_mask_entries(id, entries).has_value());
    ASSERT_TRUE((*vault)->add_dictionary_entry("Selin Aydemir", EntityKind::Kisi).has_value());
    ASSERT_TRUE((*vault)->set_auto_lock_minutes(15).has_value());
  }
  const std::string hex = derive_with_script(generated->phrase.text());
  // Stops here on a mismatch, so a derivation error isn't reported as an unreadable database.
  ASSERT_EQ(hex, generated->key.to_hex().view());
  // The x'...' form gives SQLCipher the raw key instead of a passphrase to stretch, and it must
  // come before the first statement that reads the database.
  const auto result = sqlcipher_shell(path, "PRAGMA key = \"x'" + hex + "'\";\n"
                                            "PRAGMA user_version;\n"
                                            "SELECT title, locality FROM conversations;\n"
                                            "SELECT role, content, sent_content FROM messages;\n"
                                            "SELECT token, real_value, real_key, kind FROM mask_entries ORDER BY id;\n"
                                            "SELECT value, value_key, kind FROM dictionary;\n"
                                            "SELECT value FROM settings WHERE key = 'auto_lock_minutes';\n");
  ASSERT_EQ(result.status, 0) << result.output;
  std::string out = result.output;
  if (out.starts_with("ok\n")) out.erase(0, 3);
  EXPECT_EQ(out,
            "4\n"
            "Kira davası|local\n"
            "user|Selin Aydemir, TCKN 10000000146|[KİŞİ_1], TCKN [TCKN_1]\n"
            "[KİŞİ_1]|Selin Aydemir|selin aydemir|kisi\n"
            "[TCKN_1]|10000000146|10000000146|tckn\n"
            "Selin Aydemir|selin aydemir|kisi\n"
            "15\n");
}

}  // namespace
}  // namespace orvane
