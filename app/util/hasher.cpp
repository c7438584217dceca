/*
 * Keeps two maps from bundle name to digest, one read from the client file and one from the
 * server's reply, and tells whether a bundle differs between them. `init` loads the client map and
 * sends a request; a current reply goes to `service_success` or `service_failure`, which set the
 * server map and then run the waiting callback. Digests from both sides pass `checked_digest`, so
 * `local_file_stale` can compare plain strings. The maps, the callback and the request counter
 * share one State, reached through the current App.
 */
#include "util/hasher.hpp"

#include <spdlog/spdlog.h>

#include <cctype>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "app.hpp"
#include "platform/digest.hpp"
#include "platform/files.hpp"
#include "platform/net.hpp"
#include "util/apiClient.hpp"

namespace app::util::hasher {

namespace {

namespace files = platform::files;

struct State {
  HashMap client;
  HashMap server;
  std::function<void()> complete;
  unsigned long long latest_request = 0;  // replies of earlier requests leave the map alone
};

State& state() {
  return App::current().state<State>();
}

// The digest in lower case when it is 64 hexadecimal digits.
std::optional<std::string> checked_digest(std::string_view digest) {
  if (digest.size() != 64) return std::nullopt;
  std::string out;
  out.reserve(64);
  for (char c : digest) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    // Both sides are stored in lower case, so digests that differ in letter case alone compare
    // equal. The cast to unsigned char is needed because `isxdigit` and `tolower` are undefined
    // for negative char values.
    out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return out;
}

// The entries of a record that are a valid bundle name with a valid digest, at most
// kMaxEntries of them; anything else (the reply's `code`, hostile names) is left out.
HashMap checked_map(const Json& table) {
  HashMap out;
  if (!table.is_object()) return out;
  std::size_t refused = 0;
  for (const auto& [name, value] : table.items()) {
    if (name == "code") continue;
    // The loop goes on at the limit so that the rest are counted: a table of 10002 good entries
    // keeps 10000 and logs 2 refused.
    if (out.size() >= kMaxEntries) {
      ++refused;
      continue;
    }
    if (!value.is_string() || !files::valid_name(name)) {
      ++refused;
      continue;
    }
    auto digest = checked_digest(value.get_ref<const std::string&>());
    if (!digest) {
      ++refused;
      continue;
    }
    out.emplace(name, std::move(*digest));
  }
  if (refused > 0) spdlog::warn("hasher: {} hash list entries refused", refused);
  return out;
}

// Runs the pending completion callback once; it is cleared before it runs, so it may call
// `init` again.
void finish() {
  auto complete = std::move(state().complete);
  // A moved-from `std::function` has an unspecified value, so it is emptied explicitly before the
  // callback can set a new one.
  state().complete = nullptr;
  if (complete) complete();
}

void send_request() {
  // Both handlers capture this id. With requests 1 and 2 sent, the reply to 1 finds
  // `latest_request` at 2 and does not touch the server map.
  const auto id = ++state().latest_request;
  apiClient::Client().hash_list(
      [id](const Json& reply) {
        if (id == state().latest_request)
          service_success(reply);
        else
          finish();
      },
      [id](const platform::http::NetworkEvent& event) {
        if (id == state().latest_request)
          service_failure(event);
        else
          finish();
      });
}

}  // namespace

void init(std::function<void()> complete) {
  state().complete = std::move(complete);
  state().client.clear();
  // With the server map empty, `local_file_stale` gives true for every name until a reply fills
  // it.
  state().server.clear();
  load_hash_list();
  send_request();
}

void load_hash_list() {
  state().client = checked_map(load_table(kClientFile, files::documents_folder()));
}

bool save_hash_list() {
  // Starting from an object makes an empty map save as a record instead of a JSON null.
  Json table = Json::object();
  for (const auto& [name, digest] : state().client) table[name] = digest;
  return save_table(table, kClientFile, files::documents_folder());
}

void refresh_server_list() {
  // Unlike `init`, this leaves the old server map in use until the reply comes.
  send_request();
}

std::string hash_local_file(const std::filesystem::path& file) {
  return platform::digest::sha256_file_hex(file);
}

void assign_client_hash(std::string_view name, std::string_view digest) {
  if (!files::valid_name(name)) return;
  auto checked = checked_digest(digest);
  if (checked) {
    auto it = state().client.find(name);
    // A known bundle can be updated even when the map is full; a new one needs a free place, and
    // without one the function returns before saving.
    if (it != state().client.end())
      it->second = std::move(*checked);
    else if (state().client.size() < kMaxEntries)
      state().client.emplace(std::string(name), std::move(*checked));
    else
      return;
  } else {
    auto it = state().client.find(name);
    if (it != state().client.end()) state().client.erase(it);
  }
  save_hash_list();
}

void update_client_hash(std::string_view name) {
  auto it = state().server.find(name);
  // The view points into the server map, which `assign_client_hash` does not change, so it stays
  // valid during the call.
  assign_client_hash(name, it != state().server.end() ? std::string_view(it->second) : "");
}

bool local_file_stale(std::string_view name) {
  auto mine = state().client.find(name);
  auto theirs = state().server.find(name);
  if (mine == state().client.end() || theirs == state().server.end()) return true;
  return mine->second != theirs->second;
}

bool local_file_up_to_date(std::string_view name) {
  return !local_file_stale(name);
}

const HashMap& client_hash() {
  return state().client;
}

const HashMap& server_hash() {
  return state().server;
}

Json load_table(std::string_view file_name, const std::filesystem::path& folder) {
  auto path = files::join_under(folder, file_name);
  if (!path) return Json::object();
  auto text = files::read_file(*path, kMaxFileBytes);
  if (!text) return Json::object();
  Json table;
  if (!apiClient::decode_reply(*text, table) || !table.is_object()) return Json::object();
  return table;
}

bool save_table(const Json& table, std::string_view file_name,
                const std::filesystem::path& folder) {
  auto path = files::join_under(folder, file_name);
  if (!path) return false;
  return files::write_file_atomic(*path, table.dump());
}

void service_success(const Json& reply) {
  // The map is replaced before the callback runs, so the callback already sees the new list.
  state().server = checked_map(reply);
  finish();
}

void service_failure(const platform::http::NetworkEvent&) {
  state().server.clear();
  finish();
}

}  // namespace app::util::hasher
