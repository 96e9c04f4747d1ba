// DOCX: the body of word/document.xml. A paragraph's runs are joined (a name split over
// several runs by the editor comes out whole), tabs and breaks are kept, each paragraph
// ends a line, and a table row becomes one line with its cells separated by tabs. Deleted
// revisions (w:delText) are not text of the document and are left out.
#include "documents/formats.h"
#include "documents/xml.h"

namespace orvane::documents::formats {

namespace {

void runs_text(const xmlNode* node, std::string& out) {
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    if (is_element(child, "t")) {
      out += node_text(child);
    } else if (is_element(child, "tab")) {
      out += '\t';
    } else if (is_element(child, "br") || is_element(child, "cr")) {
      out += '\n';
    } else if (is_element(child, "tbl") || is_element(child, "delText") || is_element(child, "instrText")) {
      continue;
    } else {
      runs_text(child, out);
    }
  }
}

void blocks(const xmlNode* node, std::string& out);

std::string cell_text(const xmlNode* cell) {
  std::string text;
  blocks(cell, text);
  // The cell's own paragraphs share its place in the row.
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void table(const xmlNode* tbl, std::string& out) {
  for (const xmlNode* row = tbl->children; row != nullptr; row = row->next) {
    if (!is_element(row, "tr")) continue;
    std::string line;
    bool first = true;
    for (const xmlNode* cell = row->children; cell != nullptr; cell = cell->next) {
      if (!is_element(cell, "tc")) continue;
      if (!first) line += '\t';
      line += cell_text(cell);
      first = false;
    }
    out += line;
    out += '\n';
  }
}

void blocks(const xmlNode* node, std::string& out) {
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    if (is_element(child, "p")) {
      runs_text(child, out);
      out += '\n';
    } else if (is_element(child, "tbl")) {
      table(child, out);
    } else if (!is_element(child, "sectPr")) {
      blocks(child, out);  // content controls, inserted revisions and the like
    }
  }
}

}  // namespace

Result<Extraction> docx(std::string_view bytes) {
  auto doc = parse_zip_part(bytes, "word/document.xml", "document");
  if (!doc) return fail(doc.error());
  const xmlNode* root = xmlDocGetRootElement(doc->get());
  Extraction out;
  for (const xmlNode* child = root->children; child != nullptr; child = child->next) {
    if (is_element(child, "body")) blocks(child, out.text);
  }
  if (auto within = within_text_caps(0, out.text.size()); !within) return fail(within.error());
  return out;
}

}  // namespace orvane::documents::formats
