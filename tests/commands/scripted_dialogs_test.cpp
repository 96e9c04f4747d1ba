/*
 * Tests file panels that take their answers from a text file, one line per panel, in place of a
 * user. Each test writes the file, asks for panels one after another and compares the chosen
 * paths. Answers arrive through the GLib main loop, so ask() has to run the loop itself.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

#include "platform/linux/dialogs/dialogs.h"

namespace orvane::dialogs {
namespace {

namespace fs = std::filesystem;

class ScriptedPanels : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side from sharing one answer file.
    file = fs::temp_directory_path() / ("orvane-answers-" + std::to_string(::getpid()) + ".txt");
  }
  void TearDown() override { fs::remove(file); }

  void write(const std::string& text) { std::ofstream(file, std::ios::binary | std::ios::trunc) << text; }

  // Shows one panel and runs the loop until it answers; the answer never comes before
  // the call has returned.
  std::optional<fs::path> ask(ScriptedFileDialogs& panels, bool save) {
    bool answered = false;
    std::optional<fs::path> chosen;
    // Captures locals by reference, which works because ask() does not return before the answer
    // has come.
    auto answer = [&](std::optional<fs::path> p) {
      answered = true;
      chosen = std::move(p);
    };
    FileDialogRequest request{"Başlık", "Orvane kasa yedeği", "orvanekasa", save ? "ad.orvanekasa" : ""};
    if (save) {
      panels.pick_save_path(request, answer);
    } else {
      panels.pick_open_path(request, answer);
    }
    EXPECT_FALSE(answered);
    while (!answered) g_main_context_iteration(nullptr, TRUE);
    return chosen;
  }

  fs::path file;
};

TEST_F(ScriptedPanels, EachPanelTakesTheNextLine) {
  write("/tmp/bir.orvanekasa\n\r\n/tmp/iki yol.orvanekasa\r\n\n");
  ScriptedFileDialogs panels(file);
  EXPECT_EQ(ask(panels, true), fs::path("/tmp/bir.orvanekasa"));
  EXPECT_EQ(ask(panels, false), std::nullopt);  // an empty line (CRLF too) cancels
  EXPECT_EQ(ask(panels, false), fs::path("/tmp/iki yol.orvanekasa"));
  EXPECT_EQ(ask(panels, true), std::nullopt);
  EXPECT_EQ(ask(panels, true), std::nullopt);  // past the end: cancelled
  EXPECT_EQ(panels.used(), 5u);
}

TEST_F(ScriptedPanels, LinesAddedLaterAreSeen) {
  write("");
  ScriptedFileDialogs panels(file);
  EXPECT_EQ(ask(panels, true), std::nullopt);
  write("\n/tmp/sonra.orvanekasa\n");
  EXPECT_EQ(ask(panels, true), fs::path("/tmp/sonra.orvanekasa"));
}

TEST_F(ScriptedPanels, MissingFileCancels) {
  // A path beneath a file that was never written, so it cannot be opened.
  ScriptedFileDialogs panels(file / "yok");
  EXPECT_EQ(ask(panels, false), std::nullopt);
}

}  // namespace
}  // namespace orvane::dialogs
