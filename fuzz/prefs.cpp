// The preference reader over whatever text a damaged or edited store file holds for a key:
// a read never throws, and what it gives can be saved and reads back the same.

#include "platform/prefs.hpp"

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "fuzz_support.hpp"

namespace {

using fuzz_support::check;

// The store under test and a second connection that writes behind its back.
struct Files {
  platform::prefs::Store* store = nullptr;
  sqlite3* raw = nullptr;
  sqlite3_stmt* put = nullptr;
};
Files files;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::quiet();
  const auto folder = fuzz_support::scratch() / "prefs";
  files.store = new platform::prefs::Store(folder);
  check(files.store->save({{"value", 0}}), "the store opens");
  check(sqlite3_open((folder / platform::prefs::kFileName).c_str(), &files.raw) == SQLITE_OK,
        "a second connection");
  sqlite3_exec(files.raw, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
  check(sqlite3_prepare_v2(files.raw, "UPDATE preferences SET value = ?1 WHERE key = 'value'", -1,
                           &files.put, nullptr) == SQLITE_OK,
        "the update statement");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  sqlite3_bind_text(files.put, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  check(sqlite3_step(files.put) == SQLITE_DONE, "the value is written");
  sqlite3_reset(files.put);

  std::optional<nlohmann::json> value = files.store->read("value");
  if (!value) return 0;
  check(!value->is_discarded(), "a read value is a value");
  check(files.store->save({{"value", *value}}), "a read value can be saved");
  std::optional<nlohmann::json> again = files.store->read("value");
  check(again.has_value(), "and read again");
  // It reads back as its text (where a float beyond the double range is null).
  check(*again == nlohmann::json::parse(value->dump()), "it reads back the same");
  return 0;
}
