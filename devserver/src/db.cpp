/*
 * Wraps an SQLite connection for the server and defines the tables kept in it. A Stmt borrows a
 * compiled statement from the cache in Db, binds and steps it, and hands it back when destroyed,
 * so it must not outlive its Db. A Transaction is a savepoint that is rolled back unless it was
 * committed. Checkpointer moves the copying of the write-ahead log to a thread with its own
 * connection, woken by a commit hook on the Db. One ordered table list drives both the creation of
 * the schema and the emptying of the accounts.
 */
#include "devserver/db.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>

namespace devserver {

// Takes an idle compiled statement with the same SQL text, or compiles one. Two Stmts with equal
// text may live at once: the second finds the list empty and compiles its own, and both go back to
// the list, which then holds two.
Stmt::Stmt(Db& db, std::string_view sql) : db_(db) {
  auto it = db.compiled_.find(sql);
  if (it == db.compiled_.end())
    it = db.compiled_.emplace(std::string(sql), std::vector<sqlite3_stmt*>{}).first;
  // Points into the cache entry, so the destructor can return the statement without looking the
  // text up again.
  idle_ = &it->second;
  if (!idle_->empty()) {
    stmt_ = idle_->back();
    idle_->pop_back();
    return;
  }
  // The persistent flag tells SQLite that the statement will be kept for long. If compiling fails,
  // the constructor throws, the destructor does not run and nothing enters the idle list.
  if (sqlite3_prepare_v3(db.handle(), sql.data(), static_cast<int>(sql.size()),
                         SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
    db.fail("prepare");
}

Stmt::~Stmt() {
  // A reset statement holds no read transaction open.
  sqlite3_reset(stmt_);
  // A reset leaves bound values in place. Without this the next user of the statement would
  // inherit them for each parameter it does not bind.
  sqlite3_clear_bindings(stmt_);
  idle_->push_back(stmt_);
}

// SQLite numbers parameters from 1, while the columns read by int_at and text_at count from 0.
void Stmt::bind_at(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) db_.fail("bind");
}

void Stmt::bind_at(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the caller's string may end
  // before the statement is stepped.
  if (sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT,
                          SQLITE_UTF8) != SQLITE_OK)
    db_.fail("bind");
}

void Stmt::bind_at(int index, std::nullptr_t) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) db_.fail("bind");
}

// An empty optional is stored as NULL, not as an empty string. The explicit string_view selects
// the text overload, as a plain std::string would convert equally well to this one.
void Stmt::bind_at(int index, const std::optional<std::string>& value) {
  if (value)
    bind_at(index, std::string_view(*value));
  else
    bind_at(index, nullptr);
}

// True means a row is ready to read, false that the statement has finished. Everything else, a
// lock still held after the busy timeout included, is thrown by fail().
bool Stmt::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  db_.fail("step");
}

// Steps to the end and discards the rows, for statements run for their effect.
void Stmt::run() {
  while (step()) {
  }
}

// A NULL column reads as 0 here; use null_at() where the two must be told apart.
std::int64_t Stmt::int_at(int column) const {
  return sqlite3_column_int64(stmt_, column);
}

std::string Stmt::text_at(int column) const {
  // The text is fetched before its length, because fetching it may convert the value and change
  // the byte count that sqlite3_column_bytes reports.
  const auto* text = sqlite3_column_text(stmt_, column);
  // NULL becomes an empty string, so a caller cannot tell it from a stored empty text without
  // null_at().
  if (text == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

bool Stmt::null_at(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

// An empty path skips the file preparation, since SQLite then opens a private temporary database
// that has no file to protect. For a named file the modes are set before SQLite opens it.
Db::Db(const std::string& path) {
  if (!path.empty()) {
    // Create the file ourselves so that it is private from the start; a file that exists is
    // made private too.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // The message is built here from errno, as there is no SQLite handle yet to ask.
    if (fd < 0) throw DbError("cannot open database file " + path + ": " + std::strerror(errno));
    ::fchmod(fd, 0600);
    ::close(fd);
    // SQLite gives its journal files the mode of the database file, but keeps files it finds.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
      const std::string side = path + suffix;
      // O_NOFOLLOW makes the open fail on a symbolic link, so the mode of a file elsewhere is not
      // changed through it. O_CREAT is left out because SQLite makes these files itself.
      const int side_fd = ::open(side.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
      // A side file that is not there is an ordinary case and no reason to stop.
      if (side_fd < 0) continue;
      ::fchmod(side_fd, 0600);
      ::close(side_fd);
    }
  }
  // FULLMUTEX has SQLite serialize the calls on this connection, so more than one thread may use
  // the handle.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails, and the error text lives in it.
    // The text is therefore copied before the close below; a null handle means that memory ran
    // out.
    const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    // The destructor does not run for a constructor that throws, so the handle has to be released
    // here.
    sqlite3_close(db_);
    db_ = nullptr;
    throw DbError("cannot open database " + path + ": " + message);
  }
  // Waits up to 2000 milliseconds for a lock held by another connection before a call gives up as
  // busy.
  sqlite3_busy_timeout(db_, 2000);
  sqlite3_extended_result_codes(db_, 1);
}

Db::~Db() {
  // Compiled statements must be finalized first, because sqlite3_close refuses to close a
  // connection that still has some. Only idle ones are in the lists, which is why each Stmt must
  // have ended by now.
  for (auto& [sql, idle] : compiled_)
    for (sqlite3_stmt* stmt : idle) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

// Runs one or more statements separated by semicolons and drops their rows. It takes no
// parameters, so values belong in a Stmt.
void Db::exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    // SQLite allocated the message, so it is copied into a string before sqlite3_free releases it
    // and before the throw.
    const std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw DbError(std::string("sql: ") + message);
  }
}

// Refers to the latest insert on this connection, so read it before another insert runs.
std::int64_t Db::last_insert_id() const {
  return sqlite3_last_insert_rowid(db_);
}

// Counts the rows of the most recent INSERT, UPDATE or DELETE; a later one overwrites the number.
int Db::changes() const {
  return sqlite3_changes(db_);
}

// Reads the connection's latest error, so it must be called straight after the failing call,
// before another call replaces the message.
void Db::fail(const char* what) const {
  throw DbError(std::string("sql ") + what + ": " + sqlite3_errmsg(db_));
}

namespace {

// Log pages past which a checkpoint is due, as SQLite's own automatic checkpoint has it.
constexpr int kCheckpointPages = 1000;

}  // namespace

Checkpointer::Checkpointer(Db& db, const std::string& path) : db_(db) {
  // NOMUTEX is enough because this connection is touched by one thread at a time: the constructor,
  // then the worker, then the destructor after the join.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &own_, flags, nullptr) != SQLITE_OK) {
    const std::string message = own_ ? sqlite3_errmsg(own_) : "out of memory";
    sqlite3_close(own_);
    throw DbError("cannot open database " + path + " for checkpoints: " + message);
  }
  sqlite3_busy_timeout(own_, 2000);
  db_.exec("PRAGMA wal_autocheckpoint = 0");
  sqlite3_wal_hook(db_.handle(), &Checkpointer::on_commit, this);
  // The thread starts last, when the connection and the hook it depends on are in place.
  thread_ = std::thread([this] { run(); });
}

Checkpointer::~Checkpointer() {
  // The hook goes first, so that later commits no longer call into an object that is being
  // destroyed.
  sqlite3_wal_hook(db_.handle(), nullptr, nullptr);
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  // The worker may be in the middle of a checkpoint on own_, so the connection is closed only
  // after the join.
  thread_.join();
  sqlite3_close(own_);
  try {
    // Hands checkpoints back to SQLite for the Db's remaining life. An error is swallowed because
    // a destructor must not throw.
    db_.exec("PRAGMA wal_autocheckpoint = 1000");
  } catch (const DbError&) {
  }
}

// Runs inside the commit on the committing thread, so it just sets a flag and wakes the worker.
// With 999 pages in the log it does nothing; with 1000 a checkpoint is due. An error returned here
// would surface in the statement that committed.
int Checkpointer::on_commit(void* self, sqlite3*, const char*, int pages) {
  if (pages < kCheckpointPages) return SQLITE_OK;
  auto& me = *static_cast<Checkpointer*>(self);
  {
    std::lock_guard lock(me.mutex_);
    me.due_ = true;
  }
  me.wake_.notify_one();
  return SQLITE_OK;
}

void Checkpointer::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // The condition is tested under the mutex, so a flag set before the wait begins is not missed.
    // Several commits during one checkpoint collapse into a single further pass.
    wake_.wait(lock, [&] { return due_ || stop_; });
    if (stop_) return;
    // Cleared before the checkpoint rather than after it, so a commit that arrives meanwhile sets
    // it again and is not lost.
    due_ = false;
    // The copying runs without the mutex; otherwise on_commit, and with it the writer, would wait
    // for the whole checkpoint.
    lock.unlock();
    // Passive: copies what no reader still needs and never blocks the writer.
    sqlite3_wal_checkpoint_v2(own_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    lock.lock();
  }
}

// Keeps the work done up to now and opens a fresh savepoint of the same name, so the surrounding
// Transaction still finds "tx" to release or roll back. It needs such a savepoint to be open.
// Inside an outer transaction the work is kept only if that one commits.
void Db::commit_so_far() {
  exec("RELEASE tx; SAVEPOINT tx");
}

Transaction::Transaction(Db& db) : db_(db) {
  // Unlike BEGIN, a savepoint can be nested. SQLite resolves "tx" to the innermost one, so an
  // inner Transaction ends without ending the outer.
  db_.exec("SAVEPOINT tx");
}

Transaction::~Transaction() {
  if (open_) {
    try {
      // ROLLBACK TO undoes the changes but leaves the savepoint on the stack, so the RELEASE is
      // needed to end it.
      db_.exec("ROLLBACK TO tx; RELEASE tx");
    } catch (...) {
    }
  }
}

void Transaction::commit() {
  db_.exec("RELEASE tx");
  // Cleared only after the release succeeded. If exec throws, the flag is still set and the
  // destructor rolls the work back.
  open_ = false;
}

}  // namespace devserver

namespace devserver {

namespace {

// Every table, parents before the tables that refer to them; a reset of the accounts empties
// them in the reverse order.
constexpr TableSpec kTables[] = {
    {"players", OnReset::Emptied, R"sql(
CREATE TABLE IF NOT EXISTS players (
  player_id TEXT PRIMARY KEY,
  code TEXT NOT NULL UNIQUE,
  username TEXT NOT NULL DEFAULT '',
  email TEXT NOT NULL DEFAULT '',
  email_opt_out INTEGER NOT NULL DEFAULT 0,
  rated INTEGER NOT NULL DEFAULT 0,
  facebook_reward INTEGER NOT NULL DEFAULT 0,
  welcome_reward INTEGER NOT NULL DEFAULT 0,
  email_reward INTEGER NOT NULL DEFAULT 0,
  level_game_requirement INTEGER NOT NULL DEFAULT 1,
  disabled INTEGER NOT NULL DEFAULT 0,
  ad_enabled INTEGER NOT NULL DEFAULT 0,
  credits INTEGER NOT NULL,
  gems INTEGER NOT NULL,
  level INTEGER NOT NULL,
  level_xp INTEGER NOT NULL DEFAULT 0,
  gem_meter INTEGER NOT NULL DEFAULT 0,
  line_bets TEXT,
  login_count INTEGER NOT NULL DEFAULT 0,
  boost_end INTEGER NOT NULL DEFAULT 0,
  boost_gem INTEGER NOT NULL DEFAULT 0,
  bonus_next INTEGER NOT NULL DEFAULT 0,
  wheel_next INTEGER NOT NULL DEFAULT 0,
  recruited INTEGER NOT NULL DEFAULT 0,
  share_reward INTEGER NOT NULL DEFAULT 0,
  created INTEGER NOT NULL
);
)sql"},
    {"devices", OnReset::Emptied, R"sql(
CREATE TABLE IF NOT EXISTS devices (
  device_id TEXT PRIMARY KEY,
  player_id TEXT NOT NULL REFERENCES players(player_id)
);
)sql"},
    {"player_achievements", OnReset::Emptied, R"sql(
CREATE TABLE IF NOT EXISTS player_achievements (
  player_id TEXT NOT NULL REFERENCES players(player_id),
  id_achievement INTEGER NOT NULL,
  collected INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (player_id, id_achievement)
);
)sql"},
    {"friends", OnReset::Emptied, R"sql(
CREATE TABLE IF NOT EXISTS friends (
  player_id TEXT NOT NULL REFERENCES players(player_id),
  friend_id TEXT NOT NULL REFERENCES players(player_id),
  created INTEGER NOT NULL,
  PRIMARY KEY (player_id, friend_id)
);
)sql"},
    {"purchases", OnReset::Emptied, R"sql(
CREATE TABLE IF NOT EXISTS purchases (
  store TEXT NOT NULL,
  transaction_id TEXT NOT NULL,
  player_id TEXT NOT NULL REFERENCES players(player_id),
  id_product TEXT NOT NULL,
  reply TEXT NOT NULL,
  used INTEGER NOT NULL DEFAULT 0,
  created INTEGER NOT NULL,
  PRIMARY KEY (store, transaction_id)
);
)sql"},
    {"offer_wall_rewards", OnReset::Emptied, R"sql(
CREATE TABLE IF NOT EXISTS offer_wall_rewards (
  transaction_id TEXT PRIMARY KEY,
  player_id TEXT NOT NULL REFERENCES players(player_id),
  reply TEXT NOT NULL,
  created INTEGER NOT NULL
);
)sql"},
    {"redemptions", OnReset::Emptied, R"sql(
CREATE TABLE IF NOT EXISTS redemptions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  player_id TEXT NOT NULL REFERENCES players(player_id),
  id_reward TEXT NOT NULL,
  delivery_option INTEGER NOT NULL,
  id_product TEXT NOT NULL,
  details TEXT NOT NULL,
  created INTEGER NOT NULL
);
)sql"},
    {"wheel_rounds", OnReset::Emptied, R"sql(
CREATE TABLE IF NOT EXISTS wheel_rounds (
  round_index INTEGER PRIMARY KEY AUTOINCREMENT,
  player_id TEXT NOT NULL REFERENCES players(player_id),
  token TEXT NOT NULL,
  slice_index INTEGER NOT NULL,
  award_type TEXT NOT NULL,
  award_value INTEGER NOT NULL,
  completed INTEGER NOT NULL DEFAULT 0,
  created INTEGER NOT NULL
);
)sql"},
    {"notifications", OnReset::Emptied, R"sql(
CREATE TABLE IF NOT EXISTS notifications (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  player_id TEXT NOT NULL REFERENCES players(player_id),
  type TEXT NOT NULL,
  data TEXT NOT NULL,
  created INTEGER NOT NULL
);
)sql"},
    {"sessions", OnReset::Emptied, R"sql(
CREATE TABLE IF NOT EXISTS sessions (
  id_session INTEGER PRIMARY KEY AUTOINCREMENT,
  player_id TEXT NOT NULL REFERENCES players(player_id),
  id_game INTEGER NOT NULL,
  started INTEGER NOT NULL,
  ended INTEGER
);
)sql"},
    {"welcome_redeemed", OnReset::Emptied, R"sql(
CREATE TABLE IF NOT EXISTS welcome_redeemed (
  player_id TEXT NOT NULL REFERENCES players(player_id),
  code TEXT NOT NULL,
  created INTEGER NOT NULL,
  PRIMARY KEY (player_id, code)
);
)sql"},
    {"competition", OnReset::Emptied, R"sql(
CREATE TABLE IF NOT EXISTS competition (
  period INTEGER NOT NULL,
  player_id TEXT NOT NULL REFERENCES players(player_id),
  credit_played INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (period, player_id)
);
)sql"},
    {"events", OnReset::Emptied, R"sql(
CREATE TABLE IF NOT EXISTS events (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  player_id TEXT,
  kind TEXT NOT NULL,
  detail TEXT NOT NULL,
  created INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS events_by_player ON events (player_id, kind, id);
)sql"},
    {"replies", OnReset::Emptied, R"sql(
CREATE TABLE IF NOT EXISTS replies (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  player_id TEXT NOT NULL REFERENCES players(player_id),
  request_id TEXT NOT NULL,
  fingerprint TEXT NOT NULL,
  reply TEXT NOT NULL,
  created INTEGER NOT NULL,
  UNIQUE (player_id, request_id)
);
)sql"},
    {"free_spins", OnReset::Emptied, R"sql(
CREATE TABLE IF NOT EXISTS free_spins (
  player_id TEXT NOT NULL REFERENCES players(player_id),
  id_game INTEGER NOT NULL,
  remaining INTEGER NOT NULL,
  line_bet INTEGER NOT NULL,
  lines INTEGER NOT NULL,
  total_win INTEGER NOT NULL,
  played INTEGER NOT NULL,
  PRIMARY KEY (player_id, id_game)
);
)sql"},
    {"videopoker_hands", OnReset::Emptied, R"sql(
CREATE TABLE IF NOT EXISTS videopoker_hands (
  player_id TEXT PRIMARY KEY REFERENCES players(player_id),
  id_game INTEGER NOT NULL,
  bet_index INTEGER NOT NULL,
  stake INTEGER NOT NULL,
  hand TEXT NOT NULL,
  deck TEXT NOT NULL,
  forced TEXT
);
)sql"},
    {"forced_outcomes", OnReset::Emptied, R"sql(
CREATE TABLE IF NOT EXISTS forced_outcomes (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  player_id TEXT NOT NULL REFERENCES players(player_id),
  path TEXT NOT NULL,
  outcome TEXT NOT NULL
);
)sql"},
    {"hilo_stakes", OnReset::Emptied, R"sql(
CREATE TABLE IF NOT EXISTS hilo_stakes (
  player_id TEXT PRIMARY KEY,
  stake INTEGER NOT NULL,
  debited INTEGER NOT NULL DEFAULT 0,
  place INTEGER NOT NULL DEFAULT 1,
  correct INTEGER NOT NULL DEFAULT 0,
  lost INTEGER NOT NULL DEFAULT 0,
  judged INTEGER NOT NULL DEFAULT 0,
  verdict INTEGER NOT NULL DEFAULT -1,
  forced TEXT NOT NULL DEFAULT '[]',
  settled INTEGER NOT NULL DEFAULT 0,
  reply TEXT
);
)sql"},
    {"red_black_games", OnReset::Emptied, R"sql(
CREATE TABLE IF NOT EXISTS red_black_games (
  player_id TEXT PRIMARY KEY,
  rounds INTEGER NOT NULL,
  at_stake INTEGER NOT NULL,
  round INTEGER NOT NULL DEFAULT 0,
  ended INTEGER NOT NULL DEFAULT 0,
  reply TEXT
);
)sql"},
    {"card_gamble_rounds", OnReset::Emptied, R"sql(
CREATE TABLE IF NOT EXISTS card_gamble_rounds (
  player_id TEXT PRIMARY KEY,
  round INTEGER NOT NULL,
  wager INTEGER NOT NULL,
  deal TEXT NOT NULL,
  played INTEGER NOT NULL DEFAULT 0,
  begin_reply TEXT NOT NULL,
  round_reply TEXT
);
)sql"},
    {"freespin_sessions", OnReset::Emptied, R"sql(
CREATE TABLE IF NOT EXISTS freespin_sessions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  player_id TEXT NOT NULL,
  total_win INTEGER NOT NULL,
  freespin_count INTEGER NOT NULL,
  shared INTEGER NOT NULL DEFAULT 0,
  created INTEGER NOT NULL
);
)sql"},
    {"blackjack_tables", OnReset::Emptied, R"sql(
CREATE TABLE IF NOT EXISTS blackjack_tables (
  player_id TEXT NOT NULL REFERENCES players(player_id),
  id_game INTEGER NOT NULL,
  shoe TEXT NOT NULL,
  hand TEXT NOT NULL,
  PRIMARY KEY (player_id, id_game)
);
)sql"},
    {"bingo_visits", OnReset::Emptied, R"sql(
CREATE TABLE IF NOT EXISTS bingo_visits (
  player_id TEXT PRIMARY KEY REFERENCES players(player_id),
  id_game INTEGER NOT NULL,
  cards TEXT NOT NULL,
  enabled TEXT NOT NULL,
  forced_draw TEXT,
  game TEXT
);
)sql"},
    // Every change of an account's credits, in order: the operation or control call that made
    // it, the round it settled, and how often a resend was answered from its kept reply.
    {"credit_moves", OnReset::Emptied, R"sql(
CREATE TABLE IF NOT EXISTS credit_moves (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  player_id TEXT NOT NULL REFERENCES players(player_id),
  path TEXT NOT NULL,
  request_id TEXT,
  stake INTEGER,
  win INTEGER,
  credits_before INTEGER NOT NULL,
  credits_after INTEGER NOT NULL,
  repeats INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS credit_moves_by_request ON credit_moves (player_id, request_id);
)sql"},
    // Server bookkeeping that outlives the accounts.
    {"meta", OnReset::Kept, R"sql(
CREATE TABLE IF NOT EXISTS meta (
  key TEXT PRIMARY KEY,
  value INTEGER NOT NULL
);
)sql"},
};

}  // namespace

// The span views a constant array with static lifetime, so callers may keep it.
std::span<const TableSpec> tables() {
  return kTables;
}

void create_schema(Db& db) {
  db.exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON;");
  // IF NOT EXISTS leaves a table that is already there untouched, so changing a column in the list
  // does not alter an existing database through this loop.
  for (const TableSpec& table : kTables) db.exec(table.create);
}

void clear_accounts(Db& db) {
  // Children are emptied before the tables they refer to. With foreign keys enforced, deleting
  // from players first would fail as soon as a device or session still names a player.
  for (auto it = std::rbegin(kTables); it != std::rend(kTables); ++it) {
    if (it->on_reset != OnReset::Emptied) continue;
    // A table name cannot be a bound parameter, so it is joined into the text; it comes from the
    // constant list above. DELETE does not restart AUTOINCREMENT counters, so ids used before a
    // reset do not return.
    db.exec((std::string("DELETE FROM ") + it->name + ";").c_str());
  }
}

}  // namespace devserver
