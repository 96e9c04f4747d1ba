// The kinds of file a conversation accepts, recognised from their first bytes (the name's
// extension only tells a DOCX from a UDF when the archive itself does not).
#pragma once

#include <optional>
#include <string_view>

#include "core/app_error.h"

namespace orvane::documents {

enum class FileKind { Pdf, Docx, Udf, Txt, Png, Jpeg, Tiff };

// "pdf", "docx", "udf", "txt", "png", "jpeg", "tiff": the `kind` stored with the file.
std::string_view kind_name(FileKind kind);
std::optional<FileKind> kind_from_name(std::string_view name);

// The kind of `bytes` (named `file_name`): PDF, PNG, JPEG and TIFF by their signatures, a
// zip archive as DOCX or UDF by the part it holds, anything else as text when the name
// ends in .txt. Fails with the Turkish reason: too large, empty, not supported, or a zip
// that is neither document.
Result<FileKind> recognise(std::string_view file_name, std::string_view bytes);

}  // namespace orvane::documents
