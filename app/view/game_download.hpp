#pragma once
// A title's bundle: whether it is installed, the dialog that downloads, unpacks and launches
// it, and the first-install unpacking of the bundles shipped in the resource folder.
//
// A bundle is the zip `<index>-<version>.zip`. It unpacks into the documents folder, where
// every entry must lie under the folder `<index>/`; the preference `<index>.version` records
// the version unpacked. The zip is deleted after the unpacking, whatever its result.

#include <array>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "platform/display.hpp"

namespace platform {
class Lifetime;
}

namespace app {
struct Data;
}

namespace app::view::game_download {

using Json = nlohmann::json;

// The bundles the first visit after install unpacks from the resource folder, in this order.
inline constexpr std::array<std::string_view, 2> kPackagedBundles = {"bayrunner-1.0.zip",
                                                                     "orbitkeno-1.0.zip"};

// Whether a game record's `index` and `version` are safe as file names and keys; a record
// that fails gets no tile and is never downloaded.
bool valid_title(const Json& game);

// Whether the documents folder holds a folder named by the record's `index` and the
// preference `<index>.version` equals its `version`. False for a record failing valid_title.
bool installed(const Json& game);

// The bundle's address: `assetsUrl` + "/game/<index>-<version>.zip".
std::string bundle_url(const Json& game);

// Opens the download dialog for `game` above the whole screen: the offer, then the download
// with its bar, the unpacking, and the launch through "scene.gameloading" (fade 200 ms) once
// the bundle is in place. Closing by CANCEL stops the download; an unpacking already running
// still records the version when it ends, but nothing is launched. Returns the dialog's group,
// or null (opening nothing) for a record failing valid_title.
platform::GroupPtr download_dialog(Data& data, const Json& game);

// How one packaged bundle's unpacking ended.
enum class Unpacked { Done, Failed };

// Unpacks the packaged bundle `file_name` ("<index>-<version>.zip") of the resource folder
// into the documents folder. Success stores `<index>.version` and keeps the folder out of
// backup; failure sends `/client_error` ("packaged game unzip error/scene.lobby.") and stores
// nothing. The preference is written whatever happened to the caller meanwhile; `on_end` runs
// once, on the event thread, only while `owner` (when given) lives. A name that is not of the
// bundle form fails at once (still reported later, never inside the call).
void unpack_packaged(std::string_view file_name, std::function<void(Unpacked)> on_end,
                     platform::Lifetime* owner = nullptr);

}  // namespace app::view::game_download
