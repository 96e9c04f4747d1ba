// The document commands on a real vault: a file sent in chunks or picked in the open panel
// becomes a masked message with the file linked, is exported through the save panel, and
// goes with its conversation.
#include <openssl/evp.h>

#include <thread>

#include "command_fixture.h"
#include "documents/extract.h"
#include "documents/fixtures.h"

namespace orvane::testing_support {
namespace {

std::string base64(std::string_view bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(bytes.data()),
                  static_cast<int>(bytes.size()));
  return out;
}

const std::string kText = "Davacı Ahmet Yılmaz, davalı Kuzey Lojistik aleyhine\nalacak davası açmıştır.";

class DocumentCommands : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    create_vault();
    ok("dictionary_add", {{"value", "Ahmet Yılmaz"}, {"kind", "kisi"}});
    ok("dictionary_add", {{"value", "Kuzey Lojistik"}, {"kind", "kurum"}});
  }

  // Sends the bytes in chunks of `chunk` bytes the way the page does; the job's id.
  std::string send_file(const std::string& name, const std::string& bytes, std::size_t chunk = 7) {
    std::string id = ok("document_import_begin", {{"name", name}, {"size", bytes.size()}}).get<std::string>();
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
      ok("document_import_chunk", {{"jobId", id}, {"data", base64(std::string_view(bytes).substr(at, chunk))}});
    }
    ok("document_import_end", {{"jobId", id}});
    return id;
  }

  // A zip that is no document, sent whole: the reason the upload's end gives.
  std::string send_file_expecting_error() {
    const std::string bytes = make_zip({{"readme.txt", "merhaba"}});
    std::string id = ok("document_import_begin", {{"name", "a.docx"}, {"size", bytes.size()}}).get<std::string>();
    ok("document_import_chunk", {{"jobId", id}, {"data", base64(bytes)}});
    std::string reason = err("document_import_end", {{"jobId", id}});
    EXPECT_EQ(err("document_status", {{"jobId", id}}), "belge bulunamadı");
    return reason;
  }

  // The job's status once its worker has settled.
  Json settled(const std::string& id) {
    for (;;) {
      Json status = ok("document_status", {{"jobId", id}});
      if (status["state"] != "running") return status;
      std::this_thread::yield();
    }
  }

  // The shell's answer without the "ok" its key statement prints.
  std::string query(const std::string& sql) {
    std::string out = sqlcipher_query(db_path(), *keychain_hex(), sql);
    if (out.starts_with("ok\n")) out.erase(0, 3);
    return out;
  }

  const std::string docx = make_docx("<w:p><w:r><w:t>Davacı Ahmet </w:t></w:r><w:r><w:t>Yılmaz, davalı Kuzey "
                                     "Lojistik aleyhine</w:t></w:r></w:p><w:p><w:r><w:t>alacak davası açmıştır."
                                     "</w:t></w:r></w:p>");
};

TEST_F(DocumentCommands, AFileBecomesAMaskedMessageWithTheFileLinkedAndIsExported) {
  const std::string id = send_file("dilekçe.docx", docx);
  Json status = settled(id);
  EXPECT_EQ(status["state"], "done");
  EXPECT_EQ(status["kind"], "docx");
  EXPECT_EQ(status["pages"], 1);
  EXPECT_EQ(status["donePages"], 1);
  EXPECT_EQ(status["text"], kText);
  EXPECT_EQ(status["readings"], Json::array());  // a format without pages
  EXPECT_EQ(status["error"], nullptr);

  // The preview is the same command as for typed text.
  const std::string conversation = new_conversation("Alacak");
  Json preview = ok("masking_preview", {{"request", {{"conversationId", conversation}, {"text", kText}}}});
  Json committed = ok("document_commit", {{"jobId", id}, {"conversationId", conversation}, {"masked", true}});
  ASSERT_TRUE(committed["messageId"].is_string());
  committed.erase("messageId");
  EXPECT_EQ(committed, preview);
  EXPECT_EQ(committed["masked"], "Davacı [KİŞİ_1], davalı [KURUM_1] aleyhine\nalacak davası açmıştır.");

  Json messages = ok("message_list", {{"conversationId", conversation}});
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0]["content"], kText);
  EXPECT_EQ(messages[0]["sentContent"], committed["masked"]);
  EXPECT_EQ(ok("mapping_table", {{"conversationId", conversation}}), committed["entries"]);

  Json files = ok("document_list", {{"conversationId", conversation}});
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0]["name"], "dilekçe.docx");
  EXPECT_EQ(files[0]["kind"], "docx");
  EXPECT_EQ(files[0]["status"], "metin");
  EXPECT_EQ(files[0]["extractedChars"], 75);
  EXPECT_EQ(files[0]["sizeBytes"], docx.size());
  EXPECT_EQ(files[0]["messageId"], messages[0]["id"]);
  EXPECT_EQ(query("SELECT hex(bytes) = '" + [&] {
              std::string hex;
              for (const char byte : docx) {
                const auto c = static_cast<unsigned char>(byte);
                static constexpr char kDigits[] = "0123456789ABCDEF";
                hex += kDigits[c >> 4];
                hex += kDigits[c & 15];
              }
              return hex;
            }() + "' FROM vault_file_bytes;"),
            "1\n");
  // A committed job is gone.
  EXPECT_EQ(err("document_status", {{"jobId", id}}), "belge bulunamadı");

  const auto target = root / "dilekçe-maskeli.docx";
  set_dialog_answers({target.string(), (root / "maskeli.txt").string()});
  EXPECT_EQ(ok("document_export", {{"fileId", files[0]["id"]}, {"format", "docx"}}), target.string());
  ASSERT_EQ(asked->saves.size(), 1u);
  EXPECT_EQ(asked->saves[0].title, "Maskeli belgeyi kaydet");
  EXPECT_EQ(asked->saves[0].proposed_name, "dilekçe-maskeli.docx");
  documents::Monitor monitor;
  auto back = documents::extract(documents::FileKind::Docx, read_file(target), monitor);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->text, committed["masked"]);
  ok("document_export", {{"fileId", files[0]["id"]}, {"format", "txt"}});
  EXPECT_EQ(read_file(root / "maskeli.txt"), committed["masked"]);

  // The conversation takes its files and their bytes with it.
  ok("conversation_delete", {{"conversationId", conversation}});
  EXPECT_EQ(ok("document_list", {{"conversationId", conversation}}), Json::array());
  EXPECT_EQ(query("SELECT count(*) FROM vault_files; SELECT count(*) FROM vault_file_bytes;"), "0\n0\n");
}

TEST_F(DocumentCommands, AnAddressAndAnIbanWrappedInAPdfLeaveMaskedWhole) {
  const std::string address = "Cumhuriyet Mahallesi Atatürk Caddesi No: 12 Daire: 4 Çankaya/Ankara";
  const std::string iban = "TR33 0006 1005 1978 6457 8413 26";
  const std::string opening = "Tebligat adresimiz ";
  const std::string text = opening + address + " olup ödeme " + iban + " numaralı hesaba yapılacaktır.";
  // The first line ends inside the address, and the lines after it are as narrow.
  const std::string pdf = make_pdf({{text, false, opening.size() + address.find("Caddesi")}});
  const std::string id = send_file("ihtar.pdf", pdf, 4096);
  Json status = settled(id);
  ASSERT_EQ(status["state"], "done") << status.dump();
  EXPECT_EQ(status["readings"], Json::parse(R"([{"ocr": false, "confidence": null, "doubtful": false}])"));

  Json committed = ok("document_commit", {{"jobId", id}, {"conversationId", new_conversation()}, {"masked", true}});
  const std::string masked = committed["masked"].get<std::string>();
  for (const char* part : {"Cumhuriyet", "Atatürk", "Daire: 4", "Çankaya", "TR33", "0006", "8413"}) {
    EXPECT_EQ(masked.find(part), std::string::npos) << part << " in: " << masked;
  }
}

TEST_F(DocumentCommands, OpenPanelFileSentUnmasked) {
  const auto path = root / "not.txt";
  write_file(path, "Ahmet Yılmaz\r\nikinci satır");
  set_dialog_answers({path.string(), ""});
  Json opened = ok("document_open");
  EXPECT_EQ(opened["name"], "not.txt");
  ASSERT_EQ(asked->opens.size(), 1u);
  EXPECT_EQ(asked->opens[0].title, "Belge ekle");
  EXPECT_EQ(settled(opened["jobId"])["text"], "Ahmet Yılmaz\nikinci satır");
  // A cancelled panel starts nothing.
  EXPECT_EQ(ok("document_open"), nullptr);

  const std::string conversation = new_conversation();
  Json committed =
      ok("document_commit", {{"jobId", opened["jobId"]}, {"conversationId", conversation}, {"masked", false}});
  EXPECT_EQ(committed["masked"], "Ahmet Yılmaz\nikinci satır");
  EXPECT_EQ(committed["replaced"], 0);
  Json messages = ok("message_list", {{"conversationId", conversation}});
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0]["sentContent"], messages[0]["content"]);
}

TEST_F(DocumentCommands, FailuresStoreNothing) {
  // A bad file: the reason at the end of the upload, no job left.
  const std::string bad = send_file_expecting_error();
  EXPECT_EQ(bad, "Bu arşiv bir Word (DOCX) ya da UYAP (UDF) belgesi değil.");

  // A commit into a conversation that does not exist: no message, no file, the job stays.
  const std::string id = send_file("dilekce.docx", docx);
  settled(id);
  EXPECT_NE(err("document_commit", {{"jobId", id}, {"conversationId", "yok"}, {"masked", true}}), "");
  EXPECT_EQ(query("SELECT count(*) FROM messages; SELECT count(*) FROM vault_files; "
                  "SELECT count(*) FROM vault_file_bytes; SELECT count(*) FROM mask_entries;"),
            "0\n0\n0\n0\n");
  EXPECT_EQ(ok("document_status", {{"jobId", id}})["state"], "done");

  // A chunk that is not base64 drops the upload.
  std::string upload = ok("document_import_begin", {{"name", "a.txt"}, {"size", 4}}).get<std::string>();
  EXPECT_EQ(err("document_import_chunk", {{"jobId", upload}, {"data", "@@@"}}), "belge parçası bozuk geldi");
  EXPECT_EQ(err("document_status", {{"jobId", upload}}), "belge bulunamadı");
  EXPECT_EQ(err("document_import_begin", {{"name", "b.pdf"}, {"size", 104857601}}),
            "Dosya çok büyük: en fazla 100 MB eklenebilir.");

  // With the vault locked no text is handed out.
  ok("vault_lock");
  EXPECT_EQ(err("document_status", {{"jobId", id}}), kLockedText);
  EXPECT_EQ(err("document_import_begin", {{"name", "a.txt"}, {"size", 4}}), kLockedText);
}

TEST_F(DocumentCommands, LockingForgetsEveryJobAndALaterUnlockFindsNone) {
  // One job done (its text in memory), one still reading a scanned page, one asking first.
  const std::string done = send_file("dilekce.docx", docx);
  EXPECT_EQ(settled(done)["state"], "done");
  const std::string reading = send_file("tarama.pdf", make_pdf({{"Davacı: Ahmet Yılmaz", true}}), 64 * 1024);
  const std::string asking = send_file("cok-sayfa.pdf", make_blank_pdf(201), 64 * 1024);
  Json question = settled(asking);
  EXPECT_EQ(question["state"], "asking");
  EXPECT_EQ(question["question"], (Json{{"pages", 201}, {"minutes", 7}}));

  // Locking stops the reading job's process and drops all three with their texts.
  ok("vault_lock");
  EXPECT_EQ(ok("vault_unlock"), nullptr);
  for (const std::string& id : {done, reading, asking}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(err("document_status", {{"jobId", id}}), "belge bulunamadı");
    EXPECT_EQ(err("document_commit", {{"jobId", id}, {"conversationId", new_conversation()}, {"masked", true}}),
              "belge bulunamadı");
    EXPECT_EQ(err("document_agree_ocr", {{"jobId", id}}), "belge bulunamadı");
  }
  // The unlocked vault takes new files as before.
  EXPECT_EQ(settled(send_file("yeni.docx", docx))["state"], "done");
}

}  // namespace
}  // namespace orvane::testing_support
