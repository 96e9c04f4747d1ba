// UDF (the UYAP editor's format): a zip archive whose content.xml holds the whole text in
// one <content> section, and under <elements> the paragraphs (also those inside table
// cells), each made of spans given as a start offset and a length into that text, counted
// in UTF-16 units. The paragraphs are rebuilt from their spans, one per line; a file
// without paragraph elements gives its text as it is.
#include <unicode/unistr.h>

#include <cstdlib>

#include "documents/errors.h"
#include "documents/formats.h"
#include "documents/xml.h"

namespace orvane::documents::formats {

namespace {

const xmlNode* child_element(const xmlNode* node, std::string_view name) {
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (is_element(child, name)) return child;
  }
  return nullptr;
}

// A non-negative decimal attribute, or -1.
long long number(const xmlNode* node, const char* name) {
  const std::string value = attribute(node, name);
  if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos || value.size() > 12) {
    return -1;
  }
  return std::strtoll(value.c_str(), nullptr, 10);
}

void spans(const xmlNode* node, const icu::UnicodeString& text, std::string& out) {
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    const long long start = number(child, "startOffset");
    const long long length = number(child, "length");
    if (start >= 0 && length >= 0 && start <= text.length()) {
      const auto begin = static_cast<int32_t>(start);
      const auto count = static_cast<int32_t>(std::min<long long>(length, text.length() - begin));
      text.tempSubString(begin, count).toUTF8String(out);
    }
    spans(child, text, out);
  }
}

void paragraphs(const xmlNode* node, const icu::UnicodeString& text, std::string& out) {
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    if (is_element(child, "paragraph")) {
      std::string line;
      spans(child, text, line);
      // The text's own line feed ends a paragraph's last span.
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      out += line;
      out += '\n';
    } else {
      paragraphs(child, text, out);
    }
  }
}

}  // namespace

Result<Extraction> udf(std::string_view bytes) {
  auto doc = parse_zip_part(bytes, "content.xml", "template");
  if (!doc) return fail(doc.error());
  const xmlNode* root = xmlDocGetRootElement(doc->get());
  const xmlNode* content = child_element(root, "content");
  if (content == nullptr) return fail(errors::zip_not_document());
  const std::string whole = node_text(content);
  Extraction out;
  const xmlNode* elements = child_element(root, "elements");
  if (elements != nullptr) {
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(whole);
    paragraphs(elements, text, out.text);
  }
  if (out.text.find_first_not_of("\n") == std::string::npos) out.text = whole;
  return out;
}

}  // namespace orvane::documents::formats
