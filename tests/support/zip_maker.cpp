/*
 * Builds an archive through libzip entry by entry, marking special kinds by their Unix mode; the
 * file is written out only by the final zip_close.
 */
#include "support/zip_maker.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

namespace test_support {

void make_zip(const std::filesystem::path& file, const std::vector<ZipEntry>& entries) {
  int err = 0;
  zip_t* za = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(za, nullptr);
  for (const ZipEntry& e : entries) {
    zip_int64_t index;
    if (e.kind == ZipEntry::Folder) {
      index = zip_dir_add(za, e.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      // The last argument 0 leaves the buffer with the caller. libzip reads it during zip_close,
      // so `entries` must stay unchanged until then.
      zip_source_t* src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
      index = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
      // A successful add hands the source to the archive; only after a failed one is it still ours
      // to free.
      if (index < 0) zip_source_free(src);
      // Empty entries are stored: deflating thousands of them is slow.
      if (index >= 0 && e.data.empty())
        zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    ASSERT_GE(index, 0) << e.name << ": " << zip_strerror(za);
    unsigned type = 0;
    switch (e.kind) {
      case ZipEntry::Symlink:
        type = S_IFLNK | 0777;
        break;
      case ZipEntry::CharDevice:
        type = S_IFCHR | 0644;
        break;
      case ZipEntry::Fifo:
        type = S_IFIFO | 0644;
        break;
      default:
        break;
    }
    // The Unix mode sits in the upper 16 bits: a symlink's 0xA1FF becomes 0xA1FF0000. Plain files
    // and folders keep libzip's default attributes.
    if (type)
      zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(type) << 16);
  }
  ASSERT_EQ(zip_close(za), 0) << zip_strerror(za);
}

}  // namespace test_support
