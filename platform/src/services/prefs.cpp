// The preference store on SQLite. The file is made with mode 0600 before SQLite opens it
// (SQLite gives its journal the same mode); every key and value is a bound parameter.
// Rollback journal with synchronous=FULL: a save that returned true is on disk and survives
// a crash of the app or of the machine.

#include "platform/prefs.hpp"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/files.hpp"
#include "platform/json_text.hpp"
#include "platform_parts.hpp"

namespace platform::prefs {

struct Store::Db {
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* select = nullptr;
  ~Db() {
    sqlite3_finalize(upsert);
    sqlite3_finalize(select);
    if (db) sqlite3_close(db);
  }
};

namespace {

bool exec(sqlite3* db, const char* sql) {
  char* message = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    spdlog::error("preference store: {}", message ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    return false;
  }
  return true;
}

}  // namespace

Store::Store(std::filesystem::path folder) : folder_(std::move(folder)) {}
Store::~Store() = default;

std::filesystem::path Store::file() const {
  return folder_ / kFileName;
}

bool Store::open() {
  if (db_) return true;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  std::filesystem::path path = file();
  // Made here, so it is private from its first byte; an older, wider file is narrowed.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    spdlog::error("preference store: cannot open {}", path.string());
    return false;
  }
  ::fchmod(fd, 0600);
  ::close(fd);

  auto d = std::make_unique<Db>();
  if (sqlite3_open_v2(path.c_str(), &d->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW,
                      nullptr) != SQLITE_OK) {
    spdlog::error("preference store: {}", d->db ? sqlite3_errmsg(d->db) : "cannot open");
    return false;
  }
  sqlite3_busy_timeout(d->db, 2000);
  if (!exec(d->db,
            "PRAGMA journal_mode=DELETE;"
            "PRAGMA synchronous=FULL;"
            "CREATE TABLE IF NOT EXISTS preferences ("
            "  key TEXT PRIMARY KEY NOT NULL,"
            "  value TEXT NOT NULL) WITHOUT ROWID;"))
    return false;
  if (sqlite3_prepare_v2(d->db,
                         "INSERT INTO preferences (key, value) VALUES (?1, ?2) "
                         "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                         -1, &d->upsert, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(d->db, "SELECT value FROM preferences WHERE key = ?1", -1, &d->select,
                         nullptr) != SQLITE_OK) {
    spdlog::error("preference store: {}", sqlite3_errmsg(d->db));
    return false;
  }
  db_ = std::move(d);
  return true;
}

bool Store::save(const nlohmann::json& record) {
  if (!record.is_object()) return false;
  if (!open()) return false;
  sqlite3* db = db_->db;
  if (!exec(db, "BEGIN IMMEDIATE")) return false;
  bool ok = true;
  for (const auto& [key, value] : record.items()) {
    // Invalid UTF-8 in a text becomes U+FFFD rather than losing the whole save.
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    sqlite3_stmt* st = db_->upsert;
    ok = sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) ==
             SQLITE_OK &&
         sqlite3_bind_text(st, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) ==
             SQLITE_OK &&
         sqlite3_step(st) == SQLITE_DONE;
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (!ok) {
      spdlog::error("preference store: cannot save \"{}\": {}", key, sqlite3_errmsg(db));
      break;
    }
  }
  if (ok && exec(db, "COMMIT")) return true;
  exec(db, "ROLLBACK");
  return false;
}

std::optional<nlohmann::json> Store::read(std::string_view key) {
  if (!open()) return std::nullopt;
  sqlite3_stmt* st = db_->select;
  std::optional<nlohmann::json> out;
  if (sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) ==
          SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    int size = sqlite3_column_bytes(st, 0);
    if (text) {
      // A value nested deeper than any the app saves is unreadable, like broken text.
      nlohmann::json value =
          json_text::parse(std::string_view(text, static_cast<std::size_t>(size)));
      if (!value.is_discarded()) out = std::move(value);
    }
  }
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  return out;
}

namespace {
std::unique_ptr<Store>& app_store() {
  return Platform::current().parts().prefs;
}
}  // namespace

Store& store() {
  auto& s = app_store();
  if (!s) s = std::make_unique<Store>(files::documents_folder());
  return *s;
}

void use_folder(std::filesystem::path folder) {
  app_store() = std::make_unique<Store>(std::move(folder));
}

std::optional<nlohmann::json> read(std::string_view key) {
  return store().read(key);
}

}  // namespace platform::prefs
