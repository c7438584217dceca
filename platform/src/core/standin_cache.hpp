#pragma once
// Painted stand-ins kept as files, so that a later start reads them back instead of painting
// them again. A file is named by the SHA-256 of its key (never by the path it shows) and holds
// that digest, the picture's size and a checksum of its pixels; a file that does not match in
// every part is ignored, and the picture is painted and written again.

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform::standin {

class DiskCache {
 public:
  // Keeps pictures in `folder` (made when first written), at most `budget_bytes` of them, the
  // oldest written going first; an empty folder turns the cache off.
  void set_folder(std::filesystem::path folder, std::size_t budget_bytes);
  bool enabled() const { return !folder_.empty(); }

  // The pixels kept under `key` as a new RGBA32 surface of w x h (the caller frees it), or
  // null when none are kept or the file is damaged, short or of another size.
  SDL_Surface* read(std::string_view key, int w, int h) const;
  // Keeps the pixels of an RGBA32 surface under `key`: written to a temporary file in the
  // folder and renamed over the old one, so a reader never sees half a file.
  bool write(std::string_view key, const SDL_Surface* s);

  // The file a key is kept in.
  std::filesystem::path file_of(std::string_view key) const;

 private:
  void keep_within_budget(std::size_t adding);

  std::filesystem::path folder_;
  std::size_t budget_ = 0;
  std::size_t used_ = 0;  // bytes of the folder's picture files (counted at the first write)
  bool counted_ = false;
};

}  // namespace platform::standin
