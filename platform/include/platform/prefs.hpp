#pragma once
// The key-value preference store: one private SQLite file in the documents folder, each value
// kept as JSON text.

#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string_view>

namespace platform::prefs {

// File name of the store inside its folder.
inline constexpr std::string_view kFileName = ".brimvale-preferences.sqlite";

class Store {
 public:
  // A store kept in `folder`; the file is opened (and made, mode 0600) on first use.
  explicit Store(std::filesystem::path folder);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Saves every member of `record` (an object) in one transaction: all of them or none.
  // Returns whether they are stored for good.
  bool save(const nlohmann::json& record);
  // The value stored under `key`, or nothing when there is none or it cannot be read.
  std::optional<nlohmann::json> read(std::string_view key);

  std::filesystem::path file() const;

 private:
  bool open();
  struct Db;
  std::filesystem::path folder_;
  std::unique_ptr<Db> db_;
};

// The app's store, in the documents folder.
Store& store();
// Points the app's store at another folder (closing the current one).
void use_folder(std::filesystem::path folder);

// Spelled as the callers expect: the app's store.
inline bool save(const nlohmann::json& record) {
  return store().save(record);
}
std::optional<nlohmann::json> read(std::string_view key);

}  // namespace platform::prefs
