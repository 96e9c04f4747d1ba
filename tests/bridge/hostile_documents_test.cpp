// Hostile documents sent to the real `orvane serve`: each is read by the program's own
// extraction process, ends with its answer (a Turkish refusal, or the question before a
// long OCR), and meanwhile the server keeps answering other commands. The server's
// resident memory grows by less than 64 MiB over all of them.
#include <openssl/evp.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "documents/fixtures.h"
#include "serve_process.h"

namespace orvane::testing_support {
namespace {

namespace fs = std::filesystem;

long resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return -1;
}

std::string base64(std::string_view bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(bytes.data()),
                  static_cast<int>(bytes.size()));
  return out;
}

TEST(HostileDocuments, EachEndsWithItsAnswerAndTheServerKeepsAnswering) {
  // The server reads files with its own extraction module, not the suites' helper.
  unsetenv("ORVANE_EXTRACT_HELPER");
  const fs::path root = make_temp_dir("hostile");
  ServeProcess serve(root / "data");
  ASSERT_NE(serve.port(), 0) << serve.error_output();
  serve.ok("vault_create", {{"password", "düşmanca belge parolası"}});
  const long before = resident_kib(serve.pid());

  struct Case {
    const char* name;
    std::string bytes;
    std::string state;  // how the job settles
  };
  const Case cases[] = {
      {"yayilma.udf", make_udf_span_bomb(), "failed"},
      {"metin-katmani.pdf", make_pdf_text_layer_bomb(), "failed"},
      {"ogeler.docx", make_docx_element_bomb(), "failed"},
      {"bos-sayfalar.pdf", make_blank_pdf(1000), "asking"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id =
        serve.ok("document_import_begin", {{"name", c.name}, {"size", c.bytes.size()}}).get<std::string>();
    serve.ok("document_import_chunk", {{"jobId", id}, {"data", base64(c.bytes)}});
    serve.ok("document_import_end", {{"jobId", id}});
    Json status;
    int answered_meanwhile = 0;
    for (;;) {
      status = serve.ok("document_status", {{"jobId", id}});
      if (status["state"] != "running") break;
      // Other commands are answered while the file is being read.
      EXPECT_TRUE(serve.ok("conversation_list").is_array());
      ++answered_meanwhile;
    }
    std::printf("%-20s %s after %d other answers: %s\n", c.name, status["state"].get<std::string>().c_str(),
                answered_meanwhile, status["error"].is_string() ? status["error"].get<std::string>().c_str() : "");
    EXPECT_EQ(status["state"], c.state);
    EXPECT_EQ(status["error"].is_string(), c.state == "failed");
    serve.ok("document_discard", {{"jobId", id}});
  }
  const long growth = resident_kib(serve.pid()) - before;
  std::printf("server resident memory growth: %ld KiB\n", growth);
  EXPECT_LT(growth, 64 * 1024);
  EXPECT_EQ(serve.ok("vault_status")["unlocked"], true);
}

}  // namespace
}  // namespace orvane::testing_support
