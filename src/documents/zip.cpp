/*
 * Unpacks single parts of an in-memory zip archive into strings, turning libzip's failures into
 * document errors. An archive is handed out only once its entry count has passed the limit, and
 * parts are then looked up in it by name. libzip reads the caller's bytes in place and never frees
 * them.
 */
#include "documents/zip.h"

#include <zip.h>

#include "documents/errors.h"
#include "documents/limits.h"

namespace orvane::documents {

void ZipArchive::Close::operator()(zip* archive) const { zip_discard(archive); }

Result<ZipArchive> ZipArchive::open(std::string_view bytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (source == nullptr) {
    zip_error_fini(&error);
    return fail(errors::zip_damaged());
  }
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  zip_error_fini(&error);
  if (archive == nullptr) {
    // A failed open leaves the source with the caller; after a successful one the archive owns it.
    zip_source_free(source);
    return fail(errors::zip_damaged());
  }
  // Owned from here on, so the early returns below discard the archive.
  ZipArchive opened(archive);
  const zip_int64_t entries = zip_get_num_entries(archive, 0);
  if (entries < 0) return fail(errors::zip_damaged());
  if (entries > kMaxZipEntries) return fail(errors::zip_too_many_entries());
  return opened;
}

bool ZipArchive::has(std::string_view name) const {
  const std::string key(name);
  return zip_name_locate(archive_.get(), key.c_str(), 0) >= 0;
}

Result<std::string> ZipArchive::read(std::string_view name, std::size_t cap) const {
  const std::string key(name);
  const zip_int64_t index = zip_name_locate(archive_.get(), key.c_str(), 0);
  if (index < 0) return fail(errors::zip_not_document());
  const auto entry = static_cast<zip_uint64_t>(index);
  zip_stat_t stat;
  zip_stat_init(&stat);
  // The declared size only allows an early refusal; a missing or understated one is caught by the
  // count in the loop.
  if (zip_stat_index(archive_.get(), entry, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) != 0 &&
      stat.size > cap) {
    return fail(errors::zip_too_large_unpacked());
  }
  zip_file_t* file = zip_fopen_index(archive_.get(), entry, 0);
  if (file == nullptr) return fail(errors::zip_damaged());
  std::string out;
  char buffer[64 * 1024];
  for (;;) {
    const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
    if (got < 0) {
      zip_fclose(file);
      return fail(errors::zip_damaged());
    }
    if (got == 0) break;
    // Checked before appending, so out never exceeds cap: with a cap of 100000, a first read of
    // 65536 bytes fits, a second would make 131072 and is refused.
    if (out.size() + static_cast<std::size_t>(got) > cap) {
      zip_fclose(file);
      return fail(errors::zip_too_large_unpacked());
    }
    out.append(buffer, static_cast<std::size_t>(got));
  }
  // A part whose data fail the archive's checksum is reported here.
  if (zip_fclose(file) != 0) return fail(errors::zip_damaged());
  return out;
}

}  // namespace orvane::documents
