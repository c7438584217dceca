/*
 * Holds independent helpers for setting up a test's folders, reading a digit display, filtering a
 * request log and scripting HTTP replies.
 */
#include "support/test_support.hpp"

namespace test_support {

platform::files::FolderOptions use_folders_in(const std::filesystem::path& root,
                                              Resources resources, std::string_view documents) {
  platform::files::FolderOptions folders;
  folders.documents = root / documents;
  folders.temporary = root / "tmp";
  if (resources == Resources::OfTheTest) {
    folders.resources = root / "resources";
    std::filesystem::create_directories(folders.resources);
  }
  platform::files::configure(folders);
  return folders;
}

std::string lit_digits(const std::vector<platform::SpritePtr>& places_units_first) {
  std::string out;
  // Walks from the highest place down to the units: places "7", "off", "1" give "17", so an unlit
  // place in the middle leaves no gap.
  for (auto it = places_units_first.rbegin(); it != places_units_first.rend(); ++it)
    if ((*it)->sequence() != "off") out += (*it)->sequence();
  return out;
}

std::vector<nlohmann::json> player_requests(const nlohmann::json& log, std::string_view id,
                                            std::string_view path) {
  std::vector<nlohmann::json> out;
  if (!log.is_object() || !log.contains("requests") || !log["requests"].is_array()) return out;
  for (const auto& r : log["requests"]) {
    if (!r.is_object() || !r.contains("body") || !r["body"].is_object()) continue;
    const auto who = r["body"].find("id");
    // Only a string id can match; a numeric 7 is skipped even when `id` is "7".
    if (who == r["body"].end() || !who->is_string() || who->get<std::string>() != id) continue;
    if (!path.empty() && r.value("path", "") != path) continue;
    out.push_back(r);
  }
  return out;
}

platform::http::Handler queued_replies(std::deque<platform::http::Reply>& queue,
                                       std::function<platform::http::Reply()> otherwise) {
  // The queue is held by reference, so replies pushed after the route is registered are still
  // served, while the handler owns its copy of the fallback. With two replies queued, the third
  // request gets `otherwise()`.
  return [&queue, otherwise = std::move(otherwise)](const platform::http::RecordedRequest&) {
    if (queue.empty()) return otherwise();
    platform::http::Reply r = std::move(queue.front());
    queue.pop_front();
    return r;
  };
}

}  // namespace test_support
