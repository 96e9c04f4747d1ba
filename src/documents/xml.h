// Parsing the XML part of a DOCX or UDF without any of XML's ways out of the document:
// a part that declares a DTD (the only place entities can be declared, external or
// expanding) is refused before it is parsed, the parser never touches the network or
// substitutes entities, and a parsed document that still carries a DTD is refused too.
#pragma once

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <string_view>

#include "core/app_error.h"

namespace orvane::documents {

struct XmlDocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDoc = std::unique_ptr<xmlDoc, XmlDocFree>;

// Fails with xml_with_dtd or xml_damaged.
Result<XmlDoc> parse_xml(std::string_view bytes);

// The named part of the zip archive `bytes`, parsed as parse_xml does, with the archive's
// limits (zip.h); its root element must be `root`, otherwise zip_not_document.
Result<XmlDoc> parse_zip_part(std::string_view bytes, std::string_view part, std::string_view root);

// The element's local name is `name` (namespaces are not compared: the parts use
// several versions of their namespaces).
bool is_element(const xmlNode* node, std::string_view name);
// The node's own text (text and CDATA), UTF-8.
std::string node_text(const xmlNode* node);
// The attribute's value, or empty when absent.
std::string attribute(const xmlNode* node, const char* name);

}  // namespace orvane::documents
