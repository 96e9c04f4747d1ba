// UDF (the UYAP editor's format): a zip archive whose content.xml holds the whole text in
// one <content> section, and under <elements> the paragraphs (also those inside table
// cells), each made of spans given as a start offset and a length into that text, counted
// in UTF-16 units. The paragraphs are rebuilt from their spans, one per line; a file
// without paragraph elements gives its text as it is. Spans must lie inside the text and
// must not share characters, so the rebuilt text is never longer than the content.
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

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

// A span of the content, in UTF-16 units.
struct Span {
  int32_t begin = 0;
  int32_t count = 0;
};

// The spans of one paragraph, in document order. False when a span points outside the
// content.
bool spans(const xmlNode* node, int32_t length, std::vector<Span>& out) {
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    const long long start = number(child, "startOffset");
    const long long count = number(child, "length");
    if (start >= 0 && count >= 0) {
      if (start > length || count > length - start) return false;
      out.push_back({static_cast<int32_t>(start), static_cast<int32_t>(count)});
    }
    if (!spans(child, length, out)) return false;
  }
  return true;
}

// The paragraphs' spans, each paragraph's list in document order.
bool paragraphs(const xmlNode* node, int32_t length, std::vector<std::vector<Span>>& out) {
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    if (is_element(child, "paragraph")) {
      out.emplace_back();
      if (!spans(child, length, out.back())) return false;
    } else if (!paragraphs(child, length, out)) {
      return false;
    }
  }
  return true;
}

// Every character of the content belongs to at most one span. A file whose spans share
// characters would repeat them in the text as often as it likes (a few kilobytes could
// ask for gigabytes), so it is refused.
bool disjoint(const std::vector<std::vector<Span>>& paragraphs) {
  std::vector<Span> all;
  for (const auto& paragraph : paragraphs) all.insert(all.end(), paragraph.begin(), paragraph.end());
  std::sort(all.begin(), all.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
  int32_t end = 0;
  for (const Span& span : all) {
    if (span.count == 0) continue;
    if (span.begin < end) return false;
    end = span.begin + span.count;
  }
  return true;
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
    std::vector<std::vector<Span>> lines;
    if (!paragraphs(elements, text.length(), lines) || !disjoint(lines)) {
      return fail(errors::udf_spans_invalid());
    }
    for (const auto& spans_of_line : lines) {
      std::string line;
      for (const Span& span : spans_of_line) text.tempSubString(span.begin, span.count).toUTF8String(line);
      // The text's own line feed ends a paragraph's last span.
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      out.text += line;
      out.text += '\n';
    }
  }
  if (out.text.find_first_not_of("\n") == std::string::npos) out.text = whole;
  if (auto within = within_text_caps(0, out.text.size()); !within) return fail(within.error());
  return out;
}

}  // namespace orvane::documents::formats
