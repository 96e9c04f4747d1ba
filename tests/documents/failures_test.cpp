// Bad files: each gives its Turkish reason, and nothing is extracted.
#include <gtest/gtest.h>

#include "documents/errors.h"
#include "documents/extract.h"
#include "documents/fixtures.h"
#include "documents/kinds.h"
#include "documents/limits.h"

namespace orvane::documents {
namespace {

using testing_support::make_docx;
using testing_support::make_pdf;
using testing_support::make_zip;

// Recognised and extracted the way an import does it; the error's text, or "" on success.
std::string import_error(const std::string& name, const std::string& bytes) {
  auto kind = recognise(name, bytes);
  if (!kind) return kind.error().display();
  Monitor monitor;
  auto out = extract(*kind, bytes, monitor);
  return out ? "" : out.error().display();
}

// A PDF whose standard security handler wants a user password that is not empty.
std::string encrypted_pdf() {
  std::string body = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  auto object = [&](const std::string& text) {
    offsets.push_back(body.size());
    body += std::to_string(offsets.size()) + " 0 obj\n" + text + "\nendobj\n";
  };
  object("<< /Type /Catalog /Pages 2 0 R >>");
  object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  object("<< /Filter /Standard /V 1 /R 2 /P -44 "
         "/O <4f8c3a1b2d5e6f708192a3b4c5d6e7f80112233445566778899aabbccddeeff0> "
         "/U <a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f90> >>");
  const std::size_t xref = body.size();
  body += "xref\n0 5\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    body += line;
  }
  body += "trailer\n<< /Size 5 /Root 1 0 R /Encrypt 4 0 R /ID [<00112233445566778899aabbccddeeff> "
          "<00112233445566778899aabbccddeeff>] >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return body;
}

// A PNG signature and header chunk announcing 60000 x 60000 pixels (the pixels never come).
std::string huge_png_header() {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  png += std::string("\0\0\0\x0d", 4) + "IHDR";
  png += std::string("\0\0\xea\x60\0\0\xea\x60\x08\x00\x00\x00\x00", 13);
  png += std::string("\0\0\0\0", 4);  // CRC (not checked before the size)
  png += std::string(64, '\0');
  return png;
}

std::string docx_part_with(const std::string& xml) {
  return make_zip({{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", xml}});
}

TEST(ImportFailures, EachBadFileHasItsReason) {
  const std::string dtd_reason = errors::xml_with_dtd().display();
  std::vector<std::pair<std::string, std::string>> many_entries;
  for (int i = 0; i <= kMaxZipEntries; ++i) many_entries.emplace_back("e" + std::to_string(i), "");
  many_entries.emplace_back("word/document.xml", "<w:document/>");
  struct Case {
    const char* what;
    std::string name;
    std::string bytes;
    std::string reason;
  };
  const Case cases[] = {
      {"empty", "bos.pdf", "", errors::empty_file().display()},
      {"unknown bytes", "program.exe", std::string("MZ\x90\0\x03", 5), errors::unsupported().display()},
      {"encrypted PDF", "sifreli.pdf", encrypted_pdf(), errors::pdf_locked().display()},
      {"damaged PDF", "bozuk.pdf", "%PDF-1.7\n1 0 obj << /Type /Catalog", errors::pdf_damaged().display()},
      {"damaged zip", "bozuk.docx", std::string("PK\x03\x04garbage", 11), errors::zip_damaged().display()},
      {"zip of something else", "arsiv.docx", make_zip({{"readme.txt", "merhaba"}}), errors::zip_not_document().display()},
      {"zip with too many entries", "bomba.docx", make_zip(many_entries), errors::zip_too_many_entries().display()},
      {"zip that unpacks too large", "bomba.docx",
       docx_part_with("<w:document>" + std::string(kMaxUnpackedXmlBytes, ' ') + "</w:document>"),
       errors::zip_too_large_unpacked().display()},
      {"external entity", "xxe.docx",
       docx_part_with("<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                      "<w:document><w:body><w:p><w:r><w:t>&x;</w:t></w:r></w:p></w:body></w:document>"),
       dtd_reason},
      {"entity expansion", "lol.docx",
       docx_part_with("<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                      "<w:document><w:body><w:p><w:r><w:t>&b;&b;&b;</w:t></w:r></w:p></w:body></w:document>"),
       dtd_reason},
      {"XML that is not well formed", "kirik.docx", make_docx("<w:p><w:r><w:t>açık"), errors::xml_damaged().display()},
      {"UDF without its text", "bos.udf", testing_support::make_udf("<template><elements/></template>"),
       errors::zip_not_document().display()},
      {"binary named .txt", "veri.txt", std::string("ab\0cd", 5), errors::text_not_plain().display()},
      {"image too large to decode", "dev.png", huge_png_header(), errors::image_too_large().display()},
      {"damaged image", "bozuk.png", std::string("\x89PNG\r\n\x1a\nxxxx", 12), errors::image_damaged().display()},
  };
  for (const Case& c : cases) EXPECT_EQ(import_error(c.name, c.bytes), c.reason) << c.what;
}

TEST(ImportFailures, FileOverTheLimitIsRefusedBeforeDecoding) {
  const std::string big(kMaxFileBytes + 1, 'a');
  EXPECT_EQ(import_error("buyuk.txt", big), errors::too_large().display());
}

TEST(ImportFailures, CancelledBeforeTheFirstPageStopsAtOnce) {
  Monitor monitor;
  monitor.cancel();
  auto out = extract(FileKind::Pdf, make_pdf({{"bir"}, {"iki"}}), monitor);
  ASSERT_FALSE(out.has_value());
  EXPECT_EQ(out.error(), errors::cancelled());
  EXPECT_EQ(monitor.done(), 0);
}

}  // namespace
}  // namespace orvane::documents
