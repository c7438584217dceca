#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace devserver {

struct DbError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Db;

// One prepared statement. Values are always bound, never spliced into the SQL text. The
// connection keeps it compiled for the next statement of the same text.
class Stmt {
 public:
  Stmt(Db& db, std::string_view sql);
  ~Stmt();
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  // Binds the values to the parameters ?1, ?2, ... in order.
  template <class... Values>
  Stmt& bind(const Values&... values) {
    int index = 1;
    (bind_at(index++, values), ...);
    return *this;
  }
  void bind_at(int index, std::int64_t value);
  void bind_at(int index, int value) { bind_at(index, static_cast<std::int64_t>(value)); }
  void bind_at(int index, bool value) { bind_at(index, static_cast<std::int64_t>(value)); }
  void bind_at(int index, std::string_view value);
  void bind_at(int index, const std::string& value) { bind_at(index, std::string_view(value)); }
  void bind_at(int index, const char* value) { bind_at(index, std::string_view(value)); }
  void bind_at(int index, std::nullptr_t);
  void bind_at(int index, const std::optional<std::string>& value);

  // Steps once; true while a row is available.
  bool step();
  // Steps to the end of a statement that returns no rows.
  void run();

  std::int64_t int_at(int column) const;
  std::string text_at(int column) const;
  bool null_at(int column) const;

 private:
  Db& db_;
  sqlite3_stmt* stmt_ = nullptr;
  std::vector<sqlite3_stmt*>* idle_ = nullptr;  // where it goes back to when done
};

// One SQLite connection. Not thread-safe: the caller serialises access.
class Db {
 public:
  // Opens the database file, creating it when absent; the file is left with mode 0600 either
  // way. "" opens a private temporary database that disappears when closed.
  explicit Db(const std::string& path);
  ~Db();
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  // Runs fixed SQL text (schema, pragmas); never text built from outside input.
  void exec(const char* sql);
  // Inside a request's Transaction: commits what it wrote so far and opens a fresh one in its
  // place, so a refusal that rolls the request back keeps those writes.
  void commit_so_far();
  std::int64_t last_insert_id() const;
  int changes() const;
  sqlite3* handle() const { return db_; }
  [[noreturn]] void fail(const char* what) const;

 private:
  friend class Stmt;
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  // Compiled statements not in use, by their SQL text.
  using Compiled =
      std::unordered_map<std::string, std::vector<sqlite3_stmt*>, TextHash, std::equal_to<>>;

  sqlite3* db_ = nullptr;
  Compiled compiled_;
};

// Copies the write-ahead log of a database file into the file from a connection and a thread
// of its own once the log has grown, so that no commit on `db` waits for it.
class Checkpointer {
 public:
  // Takes over the checkpoints of `db`, whose file is `path`; throws DbError when it cannot.
  Checkpointer(Db& db, const std::string& path);
  ~Checkpointer();
  Checkpointer(const Checkpointer&) = delete;
  Checkpointer& operator=(const Checkpointer&) = delete;

 private:
  static int on_commit(void* self, sqlite3*, const char*, int pages);
  void run();

  Db& db_;
  sqlite3* own_ = nullptr;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool due_ = false;   // guarded by `mutex_`
  bool stop_ = false;  // guarded by `mutex_`
  std::thread thread_;
};

// Runs a block of statements as one transaction (nested blocks become savepoints); rolls back
// unless committed.
class Transaction {
 public:
  explicit Transaction(Db& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Db& db_;
  bool open_ = true;
};

}  // namespace devserver

namespace devserver {

// What a reset of the accounts does to a table.
enum class OnReset { Emptied, Kept };

// One table of the server's database: its name, what a reset of the accounts does to it and
// the fixed SQL that makes it.
struct TableSpec {
  const char* name;
  OnReset on_reset;
  const char* create;
};

// Every table of the server, accounts and game state alike, parents first; the schema and
// /_control/reset both read this list.
std::span<const TableSpec> tables();

// Creates the server's tables when they do not exist yet.
void create_schema(Db& db);

// Empties every table a reset of the accounts empties, children before their parents.
void clear_accounts(Db& db);

}  // namespace devserver
