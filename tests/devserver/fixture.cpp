/*
 * Runs a dev server inside the test process on a temporary database and turns HTTP results into
 * Reply values. SetUp goes through start(), which builds a Config from the fixture's fields at
 * that moment, so a test that changes such a field must restart the server before the change
 * counts. Requests pass through client() and reply_of(), while query() and the snapshots read the
 * server's database file directly. The free functions build signed request bodies from the Guard
 * keys and check the shape of a player record.
 */
#include "fixture.hpp"

#include <stdlib.h>

#include "devserver/control.hpp"
#include "devserver/crypto.hpp"
#include "devserver/db.hpp"

namespace devserver::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "devserver-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs a writable buffer, and the pattern holds the
  // real folder name only after the call.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

// The error_code overload reports a failed removal instead of throwing, since an exception leaving
// a destructor would end the whole test program.
TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

RunningServer::RunningServer(Config config, std::shared_ptr<const Clock> clock)
    : server_(std::make_unique<Server>(std::move(config), std::move(clock))) {
  // Binding comes before the thread starts, so port_ is known once the constructor returns, and a
  // bind that throws leaves no thread to join.
  port_ = server_->bind();
  thread_ = std::thread([this] { server_->run(); });
}

RunningServer::~RunningServer() {
  stop();
}

// Can be called by a test and again by the destructor: after the first join the thread is no
// longer joinable. Destroying a thread that is still joinable would terminate the process.
void RunningServer::stop() {
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

Config ServerTest::config() const {
  Config c;
  // Port 0 lets the system pick a free port; bind() returns the one it picked.
  c.port = 0;
  c.db_path = dir_.file("devserver.sqlite");
  c.control = control_;
  c.log_requests = false;
  c.no_answer_hold_ms = no_answer_hold_ms_;
  c.threads = threads_;
  c.request_deadline_ms = request_deadline_ms_;
  c.seed = seed_;
  return c;
}

void ServerTest::SetUp() {
  start(true);
}

void ServerTest::TearDown() {
  server_.reset();
}

// The old server is destroyed, and its thread joined, before the new one is built on the same
// database file. control_ must be set before config() reads it.
void ServerTest::start(bool control) {
  server_.reset();
  control_ = control;
  server_ = std::make_unique<RunningServer>(config(), clock_);
}

httplib::Client ServerTest::client(std::chrono::milliseconds read_timeout) const {
  httplib::Client cli("127.0.0.1", server_->port());
  cli.set_connection_timeout(std::chrono::seconds(5));
  // A caller that expects a slow reply can pass a longer read timeout; connecting and writing keep
  // their fixed five seconds.
  cli.set_read_timeout(read_timeout);
  cli.set_write_timeout(std::chrono::seconds(5));
  cli.set_tcp_nodelay(true);
  return cli;
}

namespace {

Reply reply_of(const httplib::Result& result) {
  Reply reply;
  // With no HTTP reply the test is marked failed but goes on, with status 0, null data and an
  // empty code().
  if (!result) {
    ADD_FAILURE() << "no reply: " << httplib::to_string(result.error());
    return reply;
  }
  reply.status = result->status;
  reply.body = result->body;
  // The false argument makes bad JSON yield a discarded value instead of an exception; it is then
  // stored as plain null.
  reply.data = json::parse(result->body, nullptr, false);
  if (reply.data.is_discarded()) reply.data = nullptr;
  return reply;
}

}  // namespace

Reply ServerTest::post_text(const std::string& path, const std::string& body) {
  auto cli = client();
  return reply_of(cli.Post(path.c_str(), body, "application/json"));
}

Reply ServerTest::post(const std::string& path, const json& body) {
  return post_text(path, body.dump());
}

Reply ServerTest::post(const std::string& path, const json& body, const std::string& request_id) {
  auto cli = client();
  return reply_of(
      cli.Post(path.c_str(), {{"X-Request-Id", request_id}}, body.dump(), "application/json"));
}

std::vector<std::string> ServerTest::query(const std::string& sql) {
  // Opens the file through a Db of its own, so it sees what the server has committed.
  Db db(config().db_path);
  Stmt s(db, sql);
  std::vector<std::string> rows;
  while (s.step()) rows.push_back(s.text_at(0));
  return rows;
}

// Builds one SELECT per table that joins the quoted columns into a single text. A row with a = 1
// and b = 'x' becomes ,1,'x' on its own line under [table]. quote() turns NULL into the word NULL;
// without it one null column would make the whole joined row null.
std::string ServerTest::database_snapshot() {
  std::string snapshot;
  for (const std::string& table :
       query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
    std::string row = "''";
    for (const std::string& column :
         query("SELECT name FROM pragma_table_info('" + table + "') ORDER BY cid"))
      row += " || ',' || quote(\"" + column + "\")";
    snapshot += "[" + table + "]\n";
    for (const std::string& line :
         query("SELECT " + row + " FROM \"" + table + "\" ORDER BY rowid"))
      snapshot += line + "\n";
  }
  return snapshot;
}

std::string ServerTest::snapshot_without_credit_moves() {
  std::string snapshot = database_snapshot();
  const std::size_t start = snapshot.find("[credit_moves]\n");
  if (start != std::string::npos) {
    // Finds the newline before the next table's header. Erasing through that newline leaves the
    // next "[" at the start of its line; with no later table the rest of the text goes.
    const std::size_t end = snapshot.find("\n[", start);
    snapshot.erase(start, end == std::string::npos ? std::string::npos : end + 1 - start);
  }
  // Matches the row for credit_moves in SQLite's sequence table, such as ,'credit_moves',12, and
  // removes it with its newline.
  const std::string counter = ",'credit_moves',";
  if (const std::size_t at = snapshot.find(counter); at != std::string::npos)
    snapshot.erase(at, snapshot.find('\n', at) + 1 - at);
  return snapshot;
}

Reply ServerTest::get(const std::string& path) {
  auto cli = client();
  return reply_of(cli.Get(path.c_str()));
}

// Both checks are non-fatal, so the data is returned even after a failed one.
json ServerTest::call(const std::string& path, const json& body) {
  const Reply reply = post(path, body);
  EXPECT_EQ(reply.status, 200) << path << ": " << reply.body;
  EXPECT_EQ(reply.code(), "success") << path << ": " << reply.body;
  return reply.data;
}

json ServerTest::player(const std::string& device) {
  // An object without "player" gives null, but a reply that is no JSON object makes value() throw.
  return call("/player", {{"id", device}}).value("player", json());
}

json ServerTest::set_player(const std::string& device, const json& fields) {
  return call("/_control/player", {{"id", device}, {"set", fields}}).value("player", json());
}

// The verifier covers device, transaction id and reward together, so changing one of them
// afterwards invalidates it.
json offer_wall_report(const Guard& guard, const std::string& device,
                       const std::string& transaction_id, std::int64_t reward) {
  return {{"id", device},
          {"transaction_id", transaction_id},
          {"reward", reward},
          {"verifier", hmac_sha256_hex(guard.offer_wall_key,
                                       offer_wall_signed_text(device, transaction_id, reward))}};
}

json purchase_request(const Guard& guard, const std::string& device, const std::string& store,
                      const std::string& product_id, const std::string& transaction_id) {
  const std::string transaction = json{
      {"product_id", product_id},
      {"transaction_id", transaction_id},
      {"time", 1700000000},
      {"store", store}}.dump();
  // Too large for a signed 32-bit integer; the hash below uses its decimal text, so both must come
  // from the same value.
  const std::int64_t key = 4242424242;
  std::string receipt = transaction;
  std::string signature = hmac_sha256_hex(guard.store_receipt_key, transaction);
  if (store == "amazon") {
    // Amazon sends its user id as the signature; the receipt carries the signature itself.
    nlohmann::ordered_json full = nlohmann::ordered_json::parse(transaction);
    // Ordered JSON appends the signature after the signed fields. Plain json sorts its keys and
    // would put it between "product_id" and "store".
    full["signature"] = signature;
    receipt = full.dump();
    signature = "sandbox-amazon-user";
  }
  return {{"id", device},
          {"id_product", product_id},
          {"app", "brimvaleinternationalcasino"},
          {"store", store},
          {"transaction", receipt},
          {"signature", signature},
          {"key", key},
          {"hash", md5_hex(guard.request_salt + device + product_id + std::to_string(key))}};
}

// A failed ASSERT returns from this function only; the calling test continues.
void expect_full_player(const json& player) {
  ASSERT_TRUE(player.is_object()) << player;
  const std::pair<const char*, json::value_t> fields[] = {
      {"id", json::value_t::string},
      {"code", json::value_t::string},
      {"rated", json::value_t::number_integer},
      {"username", json::value_t::string},
      {"email", json::value_t::string},
      {"facebook_reward", json::value_t::number_integer},
      {"welcome_reward", json::value_t::number_integer},
      {"email_reward", json::value_t::number_integer},
      {"level_game_requirement", json::value_t::number_integer},
      {"disabled", json::value_t::boolean},
      {"ad_enabled", json::value_t::number_integer},
      {"boost_active", json::value_t::number_integer},
      {"boost_multiplier", json::value_t::number_integer},
      {"boost_time", json::value_t::number_integer},
      {"boost_gem", json::value_t::number_integer},
      {"boost_free", json::value_t::number_integer},
      {"credits", json::value_t::number_integer},
      {"level", json::value_t::number_integer},
      {"gems", json::value_t::number_integer},
      {"levelPercentage", json::value_t::number_integer},
      {"gemPercentage", json::value_t::number_integer},
      {"lineBetChoices", json::value_t::array},
      {"loginCount", json::value_t::number_integer},
      {"awards", json::value_t::array},
  };
  for (const auto& [name, type] : fields) {
    ASSERT_TRUE(player.contains(name)) << "player lacks " << name;
    const json& v = player[name];
    // The parser stores non-negative integers as unsigned, so credits of 500 would not equal
    // number_integer by type alone.
    const bool integer_ok = type == json::value_t::number_integer && v.is_number_integer();
    EXPECT_TRUE(integer_ok || v.type() == type) << "player field " << name << " is " << v;
  }
  // An empty list would pass the loop below without checking anything.
  ASSERT_FALSE(player["lineBetChoices"].empty());
  for (const auto& bet : player["lineBetChoices"]) EXPECT_TRUE(bet.is_number_integer());
}

}  // namespace devserver::test
