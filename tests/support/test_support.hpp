#pragma once
// Set-ups and readings that many tests share: the files layer on a test's own folder, the
// digits lit on a row of LED places, and the requests one player sent to the dev server.

#include <deque>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.hpp"
#include "platform/files.hpp"
#include "platform/net.hpp"

namespace test_support {

// Where the resource folder is: the installed one (the source tree's), or an empty one of the
// test's own.
enum class Resources { Installed, OfTheTest };

// Points the files layer at `<root>/<documents>` for the documents and `<root>/tmp` for
// temporary files; with Resources::OfTheTest also at `<root>/resources`, made empty. Returns
// the folders it set.
platform::files::FolderOptions use_folders_in(const std::filesystem::path& root,
                                              Resources resources = Resources::Installed,
                                              std::string_view documents = "documents");

// The glyphs of a row of LED places given units first, read left to right, without the unlit
// ("off") places.
std::string lit_digits(const std::vector<platform::SpritePtr>& places_units_first);

// The records of the dev server's request log (its `/_control/requests` reply) whose body
// names player `id`, in the order the server got them; of one path only when `path` is given.
// A log that is not of that form gives none.
std::vector<nlohmann::json> player_requests(const nlohmann::json& log, std::string_view id,
                                            std::string_view path = {});

// A handler that answers with the replies queued in `queue`, oldest first, and with
// `otherwise()` while it is empty. The queue must outlive the route.
platform::http::Handler queued_replies(std::deque<platform::http::Reply>& queue,
                                       std::function<platform::http::Reply()> otherwise);

}  // namespace test_support
