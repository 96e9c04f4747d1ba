// The files of a conversation as records: a row of `vault_files` (name, kind, how the
// extraction went, size) and, kept apart, the file's bytes, encrypted with the rest of the
// vault. A file's text becomes the content of one message, which the row names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/json.h"

namespace orvane {

// What is stored for a new file.
struct NewFile {
  std::string conversation_id;
  std::optional<std::string> message_id;
  std::string name;
  std::string kind;    // "pdf", "docx", "udf", "txt", "png", "jpeg", "tiff"
  std::string status;  // "metin" (text layer or text), "ocr" (read from images), "bos" (no text)
  std::int64_t extracted_chars = 0;
  std::string bytes;
};

// A stored file without its bytes. JSON keys, in order: id, conversationId, messageId,
// name, kind, status, extractedChars, sizeBytes, createdAt.
struct StoredFile {
  std::string id;
  std::optional<std::string> conversation_id;
  std::optional<std::string> message_id;
  std::string name;
  std::string kind;
  std::string status;
  std::optional<std::int64_t> extracted_chars;
  std::int64_t size_bytes = 0;
  std::string created_at;
  friend bool operator==(const StoredFile&, const StoredFile&) = default;
};

Json to_json(const StoredFile& file);

}  // namespace orvane
