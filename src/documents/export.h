// Writing masked text out as a file a lawyer can hand to an AI chat: plain UTF-8 text, or a
// minimal Word document with one paragraph per line. The file appears under its name only
// when complete (written beside it, then renamed over it).
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "core/app_error.h"

namespace orvane::documents {

enum class ExportFormat { Txt, Docx };

std::optional<ExportFormat> export_format_from_name(std::string_view name);  // "txt", "docx"
std::string_view export_extension(ExportFormat format);

Status write_masked(const std::filesystem::path& destination, std::string_view text, ExportFormat format);

// The WordprocessingML body of `text`: one w:p per line, tabs as w:tab, characters XML
// does not allow dropped.
std::string docx_document_xml(std::string_view text);

}  // namespace orvane::documents
