#include "documents/xml.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>

#include <climits>

#include "documents/errors.h"
#include "documents/limits.h"
#include "documents/zip.h"

namespace orvane::documents {

namespace {

// The DTD's keywords are upper case; the lower-case form only appears in broken files and
// is refused all the same.
bool declares_dtd(std::string_view bytes) {
  return bytes.find("<!DOCTYPE") != std::string_view::npos ||
         bytes.find("<!doctype") != std::string_view::npos ||
         bytes.find("<!ENTITY") != std::string_view::npos;
}

// A part in UTF-16 or UTF-32 would hide a DTD from the scan above; document parts are
// UTF-8 in practice, so one with NUL bytes is refused.
bool has_nul(std::string_view bytes) { return bytes.find('\0') != std::string_view::npos; }

// The parser builds the tree through its SAX handler; this one counts the elements on the
// way and stops the parser at the cap, before a part made of millions of tiny elements
// has become a tree of gigabytes.
struct ElementCount {
  std::size_t seen = 0;
  bool over = false;
};

void counting_start_element(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                            int nb_namespaces, const xmlChar** namespaces, int nb_attributes,
                            int nb_defaulted, const xmlChar** attributes) {
  auto* context = static_cast<xmlParserCtxtPtr>(ctx);
  auto* count = static_cast<ElementCount*>(context->_private);
  if (++count->seen > kMaxXmlElements) {
    count->over = true;
    xmlStopParser(context);
    return;
  }
  xmlSAX2StartElementNs(ctx, localname, prefix, uri, nb_namespaces, namespaces, nb_attributes, nb_defaulted,
                        attributes);
}

}  // namespace

Result<XmlDoc> parse_xml(std::string_view bytes) {
  if (declares_dtd(bytes)) return fail(errors::xml_with_dtd());
  if (has_nul(bytes) || bytes.size() > static_cast<std::size_t>(INT_MAX)) return fail(errors::xml_damaged());
  xmlParserCtxtPtr context = xmlNewParserCtxt();
  if (context == nullptr) return fail(errors::xml_damaged());
  ElementCount count;
  context->_private = &count;
  context->sax->startElementNs = counting_start_element;
  // No XML_PARSE_NOENT (no substitution), no XML_PARSE_DTDLOAD/DTDATTR (no external
  // subset), no XML_PARSE_HUGE (libxml2's own size and depth limits stay on).
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  XmlDoc doc(xmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()), "part.xml",
                               nullptr, options));
  xmlFreeParserCtxt(context);
  if (count.over) return fail(errors::xml_too_many_elements());
  if (!doc) return fail(errors::xml_damaged());
  if (doc->intSubset != nullptr || doc->extSubset != nullptr) return fail(errors::xml_with_dtd());
  return doc;
}

Result<XmlDoc> parse_zip_part(std::string_view bytes, std::string_view part, std::string_view root) {
  auto archive = ZipArchive::open(bytes);
  if (!archive) return fail(archive.error());
  auto xml = archive->read(part, kMaxUnpackedXmlBytes);
  if (!xml) return fail(xml.error());
  auto doc = parse_xml(*xml);
  if (!doc) return fail(doc.error());
  if (!is_element(xmlDocGetRootElement(doc->get()), root)) return fail(errors::zip_not_document());
  return doc;
}

bool is_element(const xmlNode* node, std::string_view name) {
  return node != nullptr && node->type == XML_ELEMENT_NODE &&
         std::string_view(reinterpret_cast<const char*>(node->name)) == name;
}

std::string node_text(const xmlNode* node) {
  std::string out;
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
    if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) && child->content) {
      out += reinterpret_cast<const char*>(child->content);
    }
  }
  return out;
}

std::string attribute(const xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (value == nullptr) return {};
  std::string out(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return out;
}

}  // namespace orvane::documents
