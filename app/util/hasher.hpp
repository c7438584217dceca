#pragma once
// The asset hash list: the digests of the bundles on the device (kept in the documents file
// "asset_bundles") against the server's list from `/hash_list`, so that a stale bundle can be
// recognised. Names and digests from either side are checked before they are kept: a bundle
// name must be a valid name (platform::files::valid_name) and a digest 64 hexadecimal digits.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace platform::http {
struct NetworkEvent;
}

namespace app::util::hasher {

using Json = nlohmann::json;
using HashMap = std::map<std::string, std::string, std::less<>>;

// The client file's name in the documents folder.
inline constexpr std::string_view kClientFile = "asset_bundles";
// Largest client file read, and most entries kept from the file or a reply.
inline constexpr std::size_t kMaxFileBytes = 1u << 20;
inline constexpr std::size_t kMaxEntries = 10000;

// Sets the completion callback, empties both maps, loads the client map and asks the server
// for its list; the callback runs once, after that request ends either way, and is cleared.
void init(std::function<void()> complete);
// Reads the client file into the client map; a missing or undecodable file gives an empty map.
void load_hash_list();
// Replaces the client file with the client map; false when it could not be written.
bool save_hash_list();
// Asks the server for its list again; its reply replaces the server map (empty on failure).
void refresh_server_list();
// Lower-case hex SHA-256 of a file's whole content; "" when it cannot be read.
std::string hash_local_file(const std::filesystem::path& file);
// Sets the client's digest of a bundle and saves the file; a digest that is not 64 hex digits
// (such as "" of an unreadable file) removes the entry. Invalid names are ignored.
void assign_client_hash(std::string_view name, std::string_view digest);
// Copies the server's digest of a bundle into the client map (removing the client's when the
// server has none) and saves the file.
void update_client_hash(std::string_view name);
// True unless both sides have a digest for the bundle and they are equal.
bool local_file_stale(std::string_view name);
// The opposite of `local_file_stale`.
bool local_file_up_to_date(std::string_view name);

// The two maps as they stand.
const HashMap& client_hash();
const HashMap& server_hash();

// Reads `file_name` under `folder` as a JSON record; a missing, oversized or undecodable file,
// or a name that would leave the folder, reads as an empty record.
Json load_table(std::string_view file_name, const std::filesystem::path& folder);
// Writes `table` as JSON text to `file_name` under `folder`, replacing the file; false when it
// could not be written or the name would leave the folder.
bool save_table(const Json& table, std::string_view file_name, const std::filesystem::path& folder);

// The `/hash_list` reply handlers: the checked entries of a reply become the server map; a
// failure empties it. Either calls a pending completion callback once.
void service_success(const Json& reply);
void service_failure(const platform::http::NetworkEvent& event);

}  // namespace app::util::hasher
