// A read-only view of a zip archive held in memory, with the bomb limits built in: the
// archive is refused when it lists more than kMaxZipEntries entries, and a part is read
// only up to a byte cap, counted on the bytes actually unpacked (the sizes an archive
// declares may lie).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/app_error.h"

struct zip;

namespace orvane::documents {

class ZipArchive {
 public:
  // The bytes must outlive the archive. Fails with zip_damaged or zip_too_many_entries.
  static Result<ZipArchive> open(std::string_view bytes);

  bool has(std::string_view name) const;
  // The whole part; zip_too_large_unpacked past `cap` bytes, zip_damaged when it cannot
  // be read, zip_not_document when absent.
  Result<std::string> read(std::string_view name, std::size_t cap) const;

 private:
  struct Close {
    void operator()(zip* archive) const;
  };
  explicit ZipArchive(zip* archive) : archive_(archive) {}
  std::unique_ptr<zip, Close> archive_;
};

}  // namespace orvane::documents
