/*
 * Drives the real updater against the fixture's loopback feed with packages signed by the minisign
 * tool, then tests the URL policy, version order and key parsing directly. On the usual path
 * offer() publishes a feed and a package, check() yields an expected holding an optional update,
 * and that update goes to download_and_install(). Tests that need an update the feed would not
 * give build an Update by hand and skip check(). Refusals are mostly judged by their message, by
 * target_ still holding the old program, and often by the leftover files and the number of package
 * fetches.
 */
#include "platform/updater.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "core/json.h"
#include "locked_directory.h"
#include "platform/linux/updater/feed.h"
#include "platform/linux/updater/minisign.h"
#include "updater/updater_fixture.h"

namespace orvane {
namespace {

using namespace updater_testing;

using testing_support::LockedDirectory;


// The running version is 0.1.2, from settings(). "0.2.0-beta.1" counts as newer because its core
// 0.2.0 is higher, "0.1.2-rc.1" as older because a pre-release precedes its release, and
// "0.1.2+build.7" as equal because build metadata has no rank. A leading "v" is accepted.
TEST_F(UpdaterTest, OffersOnlyNewerVersions) {
  struct Case {
    const char* offered;
    bool newer;
  } cases[] = {{"0.1.3", true},        {"0.2.0", true},  {"1.0.0", true},   {"v0.1.3", true},
               {"0.2.0-beta.1", true}, {"0.1.2", false}, {"0.1.1", false},  {"0.0.9", false},
               {"0.1.2-rc.1", false},  {"0.1.2+build.7", false}};
  // One signature, made for 0.2.0, serves every case: check() compares the feed's version with the
  // running one and leaves the signed version to the install.
  std::string signature = sign("vendor");
  for (const auto& c : cases) {
    offer(c.offered, signature);
    auto found = make_updater(settings(endpoint()))->check();
    ASSERT_TRUE(found.has_value()) << c.offered << ": " << found.error();
    // The outer expected tells whether the check worked, the inner optional whether there is
    // something to install. An older version is therefore a success with an empty optional, not an
    // error.
    EXPECT_EQ(found->has_value(), c.newer) << c.offered;
    if (c.newer && found->has_value()) {
      EXPECT_EQ((*found)->current_version, "0.1.2");
      EXPECT_EQ((*found)->date, "2026-12-01T10:00:00Z");
      EXPECT_EQ((*found)->notes, "Yenilikler");
      EXPECT_EQ((*found)->url, server_.base() + "/package.gz");
    }
  }
  for (const auto& request : server_.seen()) EXPECT_EQ(request.accept, "application/json");
}

// Each broken feed lacks just one thing, so the error can be tied to it. A 204 is the one case
// that means "no update" without an error. The "missing signature" case uses the key
// "linux-x86_64" without "-bin" and still gets as far as the signature error, which shows that the
// shorter key is looked up too.
TEST_F(UpdaterTest, FeedStatusesAndMissingFields) {
  // The feed cases only need a signature field to be present; no package is verified here.
  std::string sig = base64("x");
  struct Case {
    const char* name;
    unsigned status;
    Json body;
    std::string error;  // empty: no update and no error
  } cases[] = {
      {"no content", 204, nullptr, ""},
      {"server error", 500, Json::object(), std::string(update_feed::kBadStatus)},
      {"not found", 404, Json::object(), std::string(update_feed::kBadStatus)},
      {"missing platform", 200,
       {{"version", "0.2.0"}, {"platforms", {{"darwin-aarch64-app", {{"url", "https://x/p"}, {"signature", sig}}}}}},
       update_feed::platform_not_found("linux-x86_64-bin")},
      {"missing url", 200,
       {{"version", "0.2.0"}, {"platforms", {{"linux-x86_64-bin", {{"signature", sig}}}}}},
       std::string(update_feed::kNoUrl)},
      {"missing signature", 200,
       {{"version", "0.2.0"}, {"platforms", {{"linux-x86_64", {{"url", "https://x/p"}}}}}},
       std::string(update_feed::kNoSignature)},
      {"flat form without url", 200, {{"version", "0.2.0"}, {"signature", sig}}, std::string(update_feed::kNoUrl)},
      {"flat form without signature", 200, {{"version", "0.2.0"}, {"url", "https://x/p"}},
       std::string(update_feed::kNoSignature)},
  };
  for (const auto& c : cases) {
    // A null body is sent as an empty string, since dump() would turn it into the text "null".
    server_.serve("/update.json", Canned{c.status, "application/json", c.body.is_null() ? "" : c.body.dump()});
    auto found = make_updater(settings(endpoint()))->check();
    if (c.error.empty()) {
      ASSERT_TRUE(found.has_value()) << c.name << ": " << found.error();
      EXPECT_FALSE(found->has_value()) << c.name;
    } else {
      ASSERT_FALSE(found.has_value()) << c.name;
      EXPECT_EQ(found.error(), c.error) << c.name;
    }
  }
}

// Here the url and signature stand at the top level, with no "platforms" object. The signature is
// handed on just as the feed spelled it, and a missing "pub_date" gives an empty date instead of
// an error.
TEST_F(UpdaterTest, FlatFormAndPlainPlatformKeyAreRead) {
  Json flat = {{"version", "0.3.0"}, {"url", "https://cdn.example/p.gz"}, {"signature", "c2ln"}};
  server_.serve("/update.json", Canned{200, "application/json", flat.dump()});
  auto found = make_updater(settings(endpoint()))->check();
  ASSERT_TRUE(found.has_value() && found->has_value());
  EXPECT_EQ((*found)->version, "0.3.0");
  EXPECT_EQ((*found)->signature, "c2ln");
  EXPECT_EQ((*found)->date, "");
}

// The four placeholders become linux, x86_64, 0.1.2 and bin. Two are written with plain braces and
// two percent-encoded, once with upper-case and once with lower-case hex digits, so each spelling
// has to be recognised.
TEST_F(UpdaterTest, EndpointPlaceholdersAreReplaced) {
  server_.serve("/feed/linux/x86_64/0.1.2/bin", Canned{204, "", ""});
  auto s = settings(server_.base() + "/feed/{{target}}/%7B%7Barch%7D%7D/{{current_version}}/%7b%7bbundle_type%7d%7d");
  auto found = make_updater(s)->check();
  // Only the fully replaced path has a route. A placeholder left in place would get a 404, which
  // check() reports as an error, while the 204 served here is a success without an update.
  ASSERT_TRUE(found.has_value()) << found.error();
  ASSERT_EQ(server_.seen().size(), 1u);
  EXPECT_EQ(server_.seen()[0].path, "/feed/linux/x86_64/0.1.2/bin");
}

// Runs the whole path twice, first with a signature over the package's hash and then with a legacy
// one over the file itself. Both must install.
TEST_F(UpdaterTest, InstallsAPackageSignedWithTheConfiguredKey) {
  for (bool legacy : {false, true}) {
    // Puts the old program back, or the second pass could succeed on the file that the first one
    // installed.
    write_file(target_, "old program\n");
    offer("0.2.0", sign("vendor", kRelease020, legacy));
    auto updater = make_updater(settings(endpoint()));
    auto found = updater->check();
    ASSERT_TRUE(found.has_value() && found->has_value());
    // The callbacks from events() point into this object, so it has to outlive the install. A new
    // one for each pass starts the counts at zero.
    Recorded seen;
    auto installed = updater->download_and_install(**found, seen.events());
    ASSERT_TRUE(installed.has_value()) << installed.error();
    EXPECT_EQ(read_file(target_), program_);
    // The unpacked program replaces a file with mode 0755 and must still be executable by its
    // owner.
    EXPECT_EQ(fs::status(target_).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    std::uint64_t size = fs::file_size(dir_ / "package.gz");
    EXPECT_EQ(seen.started, 1);
    EXPECT_EQ(seen.length, size);
    EXPECT_EQ(seen.received(), size);
    EXPECT_EQ(seen.finished, 1);
    EXPECT_TRUE(leftovers().empty());
  }
}

// A chunked response has no Content-Length, so the start is still reported once but without a
// length. The chunk sizes must add up to the package's size all the same.
TEST_F(UpdaterTest, ProgressAddsUpWhenTheSizeIsNotAnnounced) {
  offer("0.2.0", sign("vendor"), /*chunked=*/true);
  auto updater = make_updater(settings(endpoint()));
  auto found = updater->check();
  ASSERT_TRUE(found.has_value() && found->has_value());
  Recorded seen;
  ASSERT_TRUE(updater->download_and_install(**found, seen.events()).has_value());
  EXPECT_EQ(seen.started, 1);
  EXPECT_FALSE(seen.length.has_value());
  EXPECT_EQ(seen.received(), fs::file_size(dir_ / "package.gz"));
  EXPECT_EQ(read_file(target_), program_);
}

TEST_F(UpdaterTest, RefusesPackagesThatDoNotVerify) {
  std::string good = sign("vendor");
  std::string stranger = sign("stranger");

  // `expected` is a piece of the message, not the whole of it. The last two cases differ in how
  // far decoding gets: one field is not Base64 at all, the other decodes but does not hold a
  // signature file.
  struct Case {
    const char* name;
    std::string signature_field;  // Base64 as in the feed
    bool tamper_package;
    const char* expected;
  } cases[] = {
      {"wrong key", base64(stranger), false, "başka bir anahtarla"},
      {"tampered package", base64(good), true, "imzası geçersiz"},
      {"not Base64", "bu*base64~degil", false, "Base64"},
      {"not a signature file", base64("merhaba"), false, "imza dosyası"},
  };
  std::string package = read_file(dir_ / "package.gz");
  for (const auto& c : cases) {
    std::string served = package;
    // Flipping one bit in the middle keeps the size unchanged, so only the signature check can
    // notice the difference.
    if (c.tamper_package) served[served.size() / 2] = static_cast<char>(served[served.size() / 2] ^ 0x01);
    server_.serve("/package.gz", Canned{200, "application/gzip", served});
    // Built by hand so that the signature field reaches the install without passing through a
    // feed.
    Update update{"0.2.0", "0.1.2", "", "", server_.base() + "/package.gz", c.signature_field};
    Recorded seen;
    auto installed = make_updater(settings(endpoint()))->download_and_install(update, seen.events());
    ASSERT_FALSE(installed.has_value()) << c.name;
    EXPECT_NE(installed.error().find(c.expected), std::string::npos) << c.name << ": " << installed.error();
    EXPECT_EQ(read_file(target_), "old program\n") << c.name;
    EXPECT_TRUE(leftovers().empty()) << c.name;
  }
  // A signature that cannot be read or names another key is refused before the package
  // is fetched; only the one that needs the package's bytes fetches it.
  EXPECT_EQ(fetches(), 1u);
}

// The version a package was signed as decides, not the version the feed claims: a
// genuine old package served as a newer version (a rollback) is refused, and so is a
// package whose signed comment was edited to name a newer version.
TEST_F(UpdaterTest, SignedVersionMustBeTheOfferedOneAndNewer) {
  // Three versions are in play: the offered one, the signed one and the running 0.1.2. Agreement
  // is checked before age: 0.1.0 offered as 9.9.9 is reported as a mismatch although 0.1.0 is also
  // too old. The edited comment names the offered 0.2.0 and so passes those early checks; the edit
  // shows only after the package has been fetched.
  struct Case {
    const char* name;
    const char* offered;  // the update's version, as the feed gave it
    std::string comment;  // signed into the package's trusted comment
    const char* edited;   // when set, the comment is replaced by this after signing
    const char* refusal;  // none: the package installs
    bool fetched;         // whether the package had to be downloaded to decide
  } cases[] = {
      {"right key and version", "0.2.0", kRelease020, nullptr, nullptr, true},
      {"old package offered as new", "9.9.9", "orvane-ai-masaustu 0.1.0 linux-x86_64-bin", nullptr,
       "imzalı sürüm (0.1.0) sunulan sürümle (9.9.9) uyuşmuyor", false},
      {"another new version", "0.3.0", kRelease020, nullptr,
       "imzalı sürüm (0.2.0) sunulan sürümle (0.3.0) uyuşmuyor", false},
      {"old version", "0.1.0", "orvane-ai-masaustu 0.1.0 linux-x86_64-bin", nullptr,
       "imzalı sürüm (0.1.0) çalışan sürümden (0.1.2) yeni değil", false},
      {"running version", "0.1.2", "orvane-ai-masaustu 0.1.2 linux-x86_64-bin", nullptr,
       "imzalı sürüm (0.1.2) çalışan sürümden (0.1.2) yeni değil", false},
      {"another platform", "0.2.0", "orvane-ai-masaustu 0.2.0 darwin-aarch64-app", nullptr,
       "paket bu sistem için imzalanmamış (darwin-aarch64-app)", false},
      {"no version signed", "0.2.0", "", nullptr, "imzada sürüm bilgisi yok", false},
      {"version edited after signing", "0.2.0", "orvane-ai-masaustu 0.1.0 linux-x86_64-bin",
       "orvane-ai-masaustu 0.2.0 linux-x86_64-bin", "imzanın güvenilir açıklaması geçersiz", true},
  };
  for (const auto& c : cases) {
    // The first case installs the new program, so the old one is written back before each case.
    write_file(target_, "old program\n");
    std::string signature = sign("vendor", c.comment);
    // sign() returns an empty string when minisign fails; without this stop the case would go on
    // to test the wrong refusal.
    ASSERT_FALSE(signature.empty()) << c.name;
    if (c.edited != nullptr) {
      // The leading newline keeps the search from matching inside the file's first line,
      // "untrusted comment: ". The searched text is 18 characters long, so `at` is where the
      // comment's own words begin. Replacing up to the next newline leaves the signature lines as
      // they were signed.
      std::size_t at = signature.find("\ntrusted comment: ") + 18;
      signature.replace(at, signature.find('\n', at) - at, c.edited);
    }
    // Through the feed when it offers the version; a version the feed would not offer
    // is handed to the install directly.
    offer(c.offered, signature);
    auto updater = make_updater(settings(endpoint()));
    auto found = updater->check();
    ASSERT_TRUE(found.has_value()) << c.name << ": " << found.error();
    // For the offered versions 0.1.0 and 0.1.2 check() finds nothing newer, so the fallback
    // carries them to the install, which has to refuse them by itself.
    Update update = found->value_or(
        Update{c.offered, "0.1.2", "", "", server_.base() + "/package.gz", base64(signature)});
    // The server's record grows over all cases, so only the difference tells what this install
    // fetched.
    std::size_t before = fetches();
    auto installed = updater->download_and_install(update, {});
    EXPECT_EQ(fetches() - before, c.fetched ? 1u : 0u) << c.name;
    if (c.refusal == nullptr) {
      ASSERT_TRUE(installed.has_value()) << c.name << ": " << installed.error();
      EXPECT_EQ(read_file(target_), program_) << c.name;
    } else {
      ASSERT_FALSE(installed.has_value()) << c.name;
      // The whole message is compared, prefix included, so a refusal for another reason cannot
      // pass for the expected one.
      EXPECT_EQ(installed.error(), std::string("paket doğrulanamadı: ") + c.refusal) << c.name;
      EXPECT_EQ(read_file(target_), "old program\n") << c.name;
    }
    EXPECT_TRUE(leftovers().empty()) << c.name;
  }
}

// The package address answers 503 although the signature is genuine. The status has to appear in
// the error, and the old program has to stay.
TEST_F(UpdaterTest, FailedDownloadLeavesTheProgramInPlace) {
  server_.serve("/package.gz", Canned{503, "text/plain", "bakımda"});
  Update update{"0.2.0", "0.1.2", "", "", server_.base() + "/package.gz", base64(sign("vendor"))};
  auto installed = make_updater(settings(endpoint()))->download_and_install(update, {});
  ASSERT_FALSE(installed.has_value());
  EXPECT_NE(installed.error().find("503"), std::string::npos) << installed.error();
  EXPECT_EQ(read_file(target_), "old program\n");
}

// Downloads that go wrong part-way, or grow past the updater's bounds, install nothing
// and leave no temporary file behind.
TEST_F(UpdaterTest, RefusesACutOrOversizedDownload) {
  std::string package = read_file(dir_ / "package.gz");
  // Each bound is set one byte below the real size, the closest value that must still be refused.
  // An announced length over the bound is refused before the start is reported; without an
  // announcement the excess shows only while chunks arrive. The unpacking case has received its
  // whole package, so it reports the finish and then fails: program_ has 204800 bytes and the
  // bound is 204799.
  struct Case {
    const char* name;
    Canned served;
    std::size_t max_package;  // 0: the default bound
    std::size_t max_program;  // 0: the default bound
    std::string refusal;
    bool started;   // whether the download was reported as started
    bool finished;  // and as finished (only once the whole package has arrived)
  } cases[] = {
      {"cut off part-way", Canned{200, "application/gzip", package, false, package.size() / 2}, 0, 0,
       "indirme yarıda kaldı: " + std::to_string(package.size()) + " bayttan " +
           std::to_string(package.size() / 2) + " bayt alındı",
       true, false},
      {"announced length over the bound", Canned{200, "application/gzip", package}, package.size() - 1, 0,
       "sunucunun yanıtı beklenenden büyük", false, false},
      {"unannounced body over the bound", Canned{200, "application/gzip", package, true},
       package.size() - 1, 0, "sunucunun yanıtı beklenenden büyük", true, false},
      {"program unpacked over the bound", Canned{200, "application/gzip", package}, 0,
       program_.size() - 1, "paketten çıkan program beklenenden büyük", true, true},
  };
  // This signature matches the whole package, so in these cases the refusal comes from the cut or
  // the size, not from a wrong key.
  std::string signature = base64(sign("vendor"));
  for (const auto& c : cases) {
    server_.serve("/package.gz", c.served);
    auto s = settings(endpoint());
    // A zero in the table leaves the default from settings() alone instead of setting a bound of
    // zero bytes.
    if (c.max_package != 0) s.max_package_bytes = c.max_package;
    if (c.max_program != 0) s.max_program_bytes = c.max_program;
    Update update{"0.2.0", "0.1.2", "", "", server_.base() + "/package.gz", signature};
    Recorded seen;
    auto installed = make_updater(s)->download_and_install(update, seen.events());
    ASSERT_FALSE(installed.has_value()) << c.name;
    EXPECT_NE(installed.error().find(c.refusal), std::string::npos) << c.name << ": " << installed.error();
    EXPECT_EQ(seen.started, c.started ? 1 : 0) << c.name;
    EXPECT_EQ(seen.finished, c.finished ? 1 : 0) << c.name;
    // The chunk that crosses the bound must not be reported: with a bound of size - 1, counting it
    // would bring the total up to the full size.
    if (!c.finished) {
      EXPECT_LT(seen.received(), package.size()) << c.name;
    }
    EXPECT_EQ(read_file(target_), "old program\n") << c.name;
    EXPECT_TRUE(leftovers().empty()) << c.name;
  }
}

// An executable this process cannot replace (a system package's; here in a directory
// made immutable, which holds for root too) is refused before the package is fetched.
TEST_F(UpdaterTest, RefusesAnExecutableItCannotReplace) {
  fs::path install = target_.parent_path();
  // Where locking fails, unlock() is still called before the skip, so that TearDown() can remove
  // the directory.
  if (!LockedDirectory::lock(install)) {
    LockedDirectory::unlock(install);
    GTEST_SKIP() << "this file system cannot make a directory immutable";
  }
  offer("0.2.0", sign("vendor"));
  auto updater = make_updater(settings(endpoint()));
  auto found = updater->check();
  // Starts out as a success, because a default expected<void> holds a value. If the install below
  // is not reached, the check on `found` fails first, so this value is not mistaken for a result.
  std::expected<void, std::string> installed;
  if (found && found->has_value()) installed = updater->download_and_install(**found, {});
  // Unlocked before the first ASSERT: a failing ASSERT leaves the test at once, and TearDown()
  // could not remove a directory that is still immutable.
  LockedDirectory::unlock(install);
  ASSERT_TRUE(found.has_value() && found->has_value());
  ASSERT_FALSE(installed.has_value());
  EXPECT_NE(installed.error().find("program güncellenemiyor: " + install.string()), std::string::npos)
      << installed.error();
  // The feed was read, but the package was not requested, so the target is examined before the
  // download.
  EXPECT_EQ(fetches(), 0u);
  EXPECT_EQ(read_file(target_), "old program\n");
  EXPECT_TRUE(leftovers().empty());
}

// A download in progress ends at once when the updater is cancelled; nothing is written,
// and the cancelled updater starts nothing new.
TEST_F(UpdaterTest, CancelEndsADownloadInProgress) {
  // The answer stays held for the whole test, so the download cannot finish by itself. The paused
  // message is let go when the fixture's server shuts down.
  Canned held{200, "application/gzip", read_file(dir_ / "package.gz")};
  held.held = true;
  server_.serve("/package.gz", held);
  Update update{"0.2.0", "0.1.2", "", "", server_.base() + "/package.gz", base64(sign("vendor"))};
  auto updater = make_updater(settings(endpoint()));
  std::expected<void, std::string> installed;
  std::thread download([&] { installed = updater->download_and_install(update, {}); });
  // Makes sure the request is under way. A cancel before it would test only the refusal to start,
  // which the last check covers.
  server_.wait_for("/package.gz");
  updater->cancel();
  // The other thread writes `installed`, so it may be read only after the join.
  download.join();
  ASSERT_FALSE(installed.has_value());
  EXPECT_NE(installed.error().find("güncelleme durduruldu"), std::string::npos) << installed.error();
  EXPECT_EQ(read_file(target_), "old program\n");
  EXPECT_TRUE(leftovers().empty());
  // Cancelling is permanent for this updater: a later check() fails with the same message although
  // nothing is in progress.
  auto checked = updater->check();
  ASSERT_FALSE(checked.has_value());
  EXPECT_NE(checked.error().find("güncelleme durduruldu"), std::string::npos) << checked.error();
}

TEST_F(UpdaterTest, ASignedPackageThatIsNotGzipIsNotInstalled) {
  // The package is replaced before offer() signs it, so the signature is genuine for these bytes
  // and the failure has to come from unpacking.
  write_file(dir_ / "package.gz", "plain bytes, not gzip");
  offer("0.2.0", sign("vendor"));
  // sign() left its signature file in dir_ during the call above, so it is read from there instead
  // of signing again.
  Update update{"0.2.0", "0.1.2", "", "", server_.base() + "/package.gz", base64(read_file(dir_ / "package.gz.minisig"))};
  auto installed = make_updater(settings(endpoint()))->download_and_install(update, {});
  ASSERT_FALSE(installed.has_value());
  EXPECT_EQ(read_file(target_), "old program\n");
  EXPECT_TRUE(leftovers().empty());
}

// Names under ".invalid" never resolve, so an error that mentions HTTPS shows the address was
// refused by rule and not by a failed lookup. Whether plain HTTP is allowed for a package depends
// on the endpoint too, not just on the package's own address.
TEST_F(UpdaterTest, PlainHttpIsRefusedOutsideTheLoopbackSetting) {
  // A plain-HTTP feed on another host is never requested.
  auto found = make_updater(settings("http://updates.invalid/desktop/update.json"))->check();
  ASSERT_FALSE(found.has_value());
  EXPECT_NE(found.error().find("HTTPS"), std::string::npos);
  // With an HTTPS endpoint, a plain-HTTP package address is refused, even on loopback.
  Update update{"0.2.0", "0.1.2", "", "", server_.base() + "/package.gz", base64(sign("vendor"))};
  auto installed = make_updater(settings("https://updates.invalid/update.json"))->download_and_install(update, {});
  ASSERT_FALSE(installed.has_value());
  EXPECT_NE(installed.error().find("HTTPS"), std::string::npos);
  EXPECT_TRUE(server_.seen().empty());
}

// The feed and the signature are good here, so only the key can cause the failure. It already
// stops check(), before there is any package to verify.
TEST_F(UpdaterTest, MissingOrBrokenPublicKeyRefusesEverything) {
  offer("0.2.0", sign("vendor"));
  for (std::string key : {std::string(), std::string("a2V5"), base64("untrusted comment: x\nRWQ=\n")}) {
    auto s = settings(endpoint());
    s.public_key = key;
    auto found = make_updater(s)->check();
    EXPECT_FALSE(found.has_value()) << key;
  }
}

TEST(UpdateFeed, UrlPolicy) {
  struct Case {
    const char* url;
    const char* endpoint;
    bool allowed;
  } cases[] = {
      {"https://cdn.example/p.gz", "https://updates.example/u.json", true},
      {"http://cdn.example/p.gz", "https://updates.example/u.json", false},
      {"http://127.0.0.1:8080/p.gz", "https://updates.example/u.json", false},
      {"http://127.0.0.1:8080/p.gz", "http://127.0.0.1:9000/u.json", true},
      {"http://localhost:8080/p.gz", "http://127.0.0.1:9000/u.json", false},
      {"http://127.0.0.2/p.gz", "http://127.0.0.1:9000/u.json", false},
      {"file:///etc/passwd", "https://updates.example/u.json", false},
      {"ftp://cdn.example/p.gz", "https://updates.example/u.json", false},
      {"not a url", "https://updates.example/u.json", false},
  };
  for (const auto& c : cases) EXPECT_EQ(update_feed::url_allowed(c.url, c.endpoint), c.allowed) << c.url;
}

TEST(UpdateFeed, SemanticVersionOrder) {
  const char* ascending[] = {"0.0.9",       "0.1.0-alpha", "0.1.0-alpha.1", "0.1.0-alpha.beta",
                             "0.1.0-beta",  "0.1.0-beta.2", "0.1.0-beta.11", "0.1.0-rc.1",
                             "0.1.0",       "0.1.2",       "0.1.10",        "1.0.0"};
  const std::size_t n = std::size(ascending);
  // Comparing all 144 pairs of the 12 versions covers both directions: a pair with i > j must be
  // neither less nor equal, so it has to be greater.
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      auto order = update_feed::compare_versions(ascending[i], ascending[j]);
      ASSERT_TRUE(order.has_value());
      EXPECT_EQ(*order < 0, i < j) << ascending[i] << " vs " << ascending[j];
      EXPECT_EQ(*order == 0, i == j) << ascending[i] << " vs " << ascending[j];
    }
  }
  // Build metadata does not take part in the order, so these two are equal.
  EXPECT_EQ(update_feed::compare_versions("1.0.0+a", "1.0.0+b"), 0);
  // Too few or too many parts, a leading zero, a letter as a number, nothing at all, and empty
  // pre-release identifiers give no order at all, rather than some default one.
  for (const char* bad : {"1.0", "1.0.0.0", "01.0.0", "1.0.x", "", "1.0.0-", "1.0.0-a..b"}) {
    EXPECT_FALSE(update_feed::compare_versions(bad, "1.0.0").has_value()) << bad;
  }
}

// A public key may be given as the whole two-line file or as its key line alone, and both must
// yield the same key and id. A comment without a key line is refused, and so is a file with a
// further line after the key.
TEST(Minisign, PublicKeyForms) {
  char pattern[] = "/tmp/orvane-minisign-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  fs::path dir = pattern;
  run("minisign -G -W -f -p " + (dir / "k.pub").string() + " -s " + (dir / "k.key").string() + " >/dev/null");
  std::string file = read_file(dir / "k.pub");
  auto whole = minisign::parse_public_key(file);
  ASSERT_TRUE(whole.has_value()) << whole.error();
  // Skips the comment on the first line, leaving the key line with its newline.
  std::string key_line = file.substr(file.find('\n') + 1);
  auto line = minisign::parse_public_key(key_line);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->key, whole->key);
  EXPECT_EQ(line->key_id, whole->key_id);
  EXPECT_FALSE(minisign::parse_public_key("untrusted comment: x\n").has_value());
  EXPECT_FALSE(minisign::parse_public_key(file + "RWQ=\n").has_value());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

using namespace updater_testing;

// The release script's archive, signature and feed entry are what the updater accepts.
TEST_F(UpdaterTest, ReleaseScriptOutputIsAcceptedByTheUpdater) {
  // Here the archive, signature and feed come from the release script instead of sign() and
  // offer(), so a change of format on either side shows up as a failure.
  fs::path out = dir_ / "release";
  std::string script = std::string(ORVANE_SOURCE_DIR) + "/packaging/release.sh";
  // The port is known only at run time, so the address is passed to the script, which needs it for
  // the feed. Its path has to equal the route served below.
  std::string url = server_.base() + "/orvane-ai-masaustu_0.2.0_linux-x86_64-bin.gz";

  // Without a key the release stops.
  EXPECT_NE(std::system(("env -u ORVANE_RELEASE_KEY " + script + " " + (dir_ / "orvane").string() +
                         " 0.2.0 " + out.string() + " >/dev/null 2>&1").c_str()), 0);

  run("ORVANE_RELEASE_KEY=" + (dir_ / "vendor.key").string() + " ORVANE_RELEASE_URL=" + url +
      " ORVANE_RELEASE_NOTES='Düzeltmeler' " + script + " " + (dir_ / "orvane").string() + " 0.2.0 " +
      out.string() + " >/dev/null");
  fs::path package = out / "orvane-ai-masaustu_0.2.0_linux-x86_64-bin.gz";
  // The minisign tool confirms the signature first, so a refusal further down would point to the
  // updater rather than to the script.
  run("minisign -V -q -p " + (dir_ / "vendor.pub").string() + " -m " + package.string());

  server_.serve("/update.json", Canned{200, "application/json", read_file(out / "update.json")});
  server_.serve("/orvane-ai-masaustu_0.2.0_linux-x86_64-bin.gz",
                Canned{200, "application/gzip", read_file(package)});
  auto updater = make_updater(settings(endpoint()));
  auto found = updater->check();
  ASSERT_TRUE(found.has_value() && found->has_value()) << (found ? "" : found.error());
  EXPECT_EQ((*found)->version, "0.2.0");
  EXPECT_EQ((*found)->notes, "Düzeltmeler");
  auto installed = updater->download_and_install(**found, {});
  ASSERT_TRUE(installed.has_value()) << installed.error();
  EXPECT_EQ(read_file(target_), program_);

  // The same release is refused by a program that trusts another key.
  write_file(target_, "old program\n");
  // Reuses the update found above and skips check(), so that the other key is put to the test by
  // the install itself.
  auto s = settings(endpoint());
  s.public_key = base64(read_file(dir_ / "stranger.pub"));
  auto other = make_updater(s);
  auto refused = other->download_and_install(**found, {});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(read_file(target_), "old program\n");
}

}  // namespace
}  // namespace orvane
