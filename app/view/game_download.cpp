/*
 * Gets a title's bundle into the documents folder, either downloaded by a dialog that then
 * launches the title or unpacked from the resource folder. A title's index and version pass a name
 * check before they become part of a path, a preference key or an address. The dialog moves from
 * Offer through Downloading and Unpacking to Done or Failed, and its handlers check that stage
 * before they act. Network and zip callbacks hold the dialog weakly, so it can go away while they
 * run. The version preference is written only after a successful extraction, and a title counts as
 * installed only when its folder and that preference agree.
 */
#include "view/game_download.hpp"

#include <spdlog/spdlog.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "app.hpp"
#include "assets/gui.hpp"
#include "data.hpp"
#include "parameter.hpp"
#include "platform/files.hpp"
#include "platform/net.hpp"
#include "platform/prefs.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"
#include "platform/zip.hpp"
#include "util/apiClient.hpp"
#include "util/functions.hpp"
#include "util/json.hpp"
#include "view/dialog.hpp"
#include "view/tutorial.hpp"

namespace app::view::game_download {

namespace {

namespace fs = std::filesystem;
namespace gui = assets::gui;
namespace http = platform::http;
namespace uj = util::json;

constexpr std::string_view kExtension = ".zip";
constexpr std::string_view kPackagedError = "packaged game unzip error/scene.lobby.";
constexpr std::size_t kReportLimit = 1000;  // characters of a failure report
constexpr float kBarWidth = 410;
constexpr float kBarY = 40;
constexpr float kSweepWidth = 90;        // the lit part of a bar whose size is unknown
constexpr double kSweepPeriodMs = 1200;  // one pass of it across the bar

// A title's checked keys.
struct Title {
  std::string index;
  std::string version;
};

// The gate for a game record: a result means both strings passed the file name check, so callers
// may build paths, keys and addresses from them without checking again.
std::optional<Title> title_of(const Json& game) {
  Title t{uj::get_str(game, "index"), uj::get_str(game, "version")};
  if (!platform::files::valid_name(t.index) || !platform::files::valid_name(t.version))
    return std::nullopt;
  return t;
}

// The index "orbitkeno" gives the key "orbitkeno.version". Writing and reading both go through
// here, so the two cannot drift apart.
std::string version_key(const std::string& index) {
  return index + ".version";
}

// Keeps an unpacked title's folder out of cloud backup; a failure is only logged.
void exclude_from_backup(const std::string& index) {
  auto folder = platform::files::join_under(platform::files::documents_folder(), index);
  if (!folder) return;
  platform::files::BackupResult r = platform::files::exclude_from_backup(*folder);
  if (!r.ok) spdlog::warn("[{}] set_sync failed: {}({})", index, r.error, r.ok);
}

// Records a bundle as unpacked.
void record_installed(const Title& t) {
  // The preference is saved first: a failure to exclude the folder from backup still leaves the
  // title recorded as installed.
  platform::prefs::save(Json{{version_key(t.index), t.version}});
  exclude_from_backup(t.index);
}

// Sends a failure text to the server; the answer is ignored.
void report(std::string message) {
  // Checked before parameter() is read, because a report may come from a callback that ends late.
  if (!App::exists()) return;
  const Parameter& p = parameter();
  util::apiClient::Client().client_error(
      Json{{"id", p.device_id},
           {"version", p.version},
           {"message", util::functions::cut_text(message, kReportLimit)}},
      nullptr);
}

// What went wrong with a bundle, in one line: address, status, reason and bytes.
std::string failure_text(const std::string& url, long status, const std::string& error,
                         std::int64_t transferred, std::int64_t expected) {
  // An empty error reads as "none" and an expected size of zero or less as "unknown": status 404,
  // no error, 512 bytes and size -1 end in "status 404, error none, bytes 512 of unknown".
  return "bundle download failed: url " + url + ", status " + std::to_string(status) + ", error " +
         (error.empty() ? std::string("none") : error) + ", bytes " + std::to_string(transferred) +
         " of " + (expected > 0 ? std::to_string(expected) : std::string("unknown"));
}

// [SECTION] download dialog -------------------------------------------------------------

using dialog::Dialog;

// Must be owned by a shared_ptr, since its button and network handlers are made from
// shared_from_this(). Buttons and texts are created once in build(); later steps only switch their
// visibility.
class DownloadDialog final : public Dialog {
 public:
  DownloadDialog(Data& d, Json record, Title t)
      : Dialog(d, dialog::Dim::Swallow), game(std::move(record)), title(std::move(t)) {}

  // Kept apart from the constructor because press() calls shared_from_this(), which throws until a
  // shared_ptr owns the object. Call it once, right after make_shared.
  void build() {
    const Parameter& p = parameter();
    name = "download_dialog";
    open();
    auto frame = gui::game_list::dialog_image(0, 0, press(&DownloadDialog::close_pressed));
    body->insert(frame);
    x_button = frame->button;
    if (x_button) body->insert(x_button);

    body->insert(gui::general::text(text_entry("DOWNLOAD_TITLE"), 0, -130, 0, 0, p.hudFont, 44,
                                    platform::TextAlign::Center));
    locale::locale_entry entry = text_entry("DOWNLOAD_DESCRIPTION");
    entry.text = dialog::replaced("DOWNLOAD_DESCRIPTION", "<game_name>",
                                  uj::get_str(game, "title", title.index));
    // The three messages share one box, so only one of them may be visible at a time.
    description = message(entry);
    success = message(text_entry("DOWNLOAD_SUCCESS"));
    failure = message(text_entry("DOWNLOAD_FAILURE"));
    success->visible = false;
    failure->visible = false;

    // The picture is a full bar. Progress shows as the black cover over it gets narrower, so the
    // cover has to come after the bar.
    bar = gui::game_list::download_progress_image(0, kBarY);
    body->insert(bar);
    cover = platform::display::new_rect(body.get(), kBarWidth / 2, kBarY, kBarWidth, 34);
    cover->anchor_x = 1;  // its right edge stays at the bar's right end
    cover->fill = {0, 0, 0, 1};
    sweep = platform::display::new_rect(body.get(), -kBarWidth / 2, kBarY, kSweepWidth, 34);
    sweep->anchor_x = 0;
    sweep->fill = {1, 1, 1, 0.45f};
    sweep->visible = false;
    body->insert(gui::game_list::download_overlay_image(0, kBarY));
    percent = gui::general::text({"0%", 1, 1}, 0, kBarY, 0, 0, p.boldFont, 24,
                                 platform::TextAlign::Center);
    body->insert(percent);

    // All three buttons sit at the same spot; each step that shows one has to hide the others.
    ok = button("OK_BUTTON", "green", &DownloadDialog::ok_pressed);
    close_button = button("CLOSE_BUTTON", "green", &DownloadDialog::close_pressed);
    cancel = button("CANCEL_BUTTON", "red", &DownloadDialog::cancel_pressed);
    close_button->visible = false;
    cancel->visible = false;
    set_fraction(0);
  }

  // [SECTION] steps

  void ok_pressed() {
    // A second tap on OK is ignored, so one dialog starts at most one download.
    if (stage != Stage::Offer) return;
    stage = Stage::Downloading;
    show(x_button, false);
    ok->visible = false;
    cancel->visible = true;
    const std::string file_name = title.index + "-" + title.version + std::string(kExtension);
    auto file = platform::files::join_under(platform::files::documents_folder(), file_name);
    // zip_file is still empty here, so fail() has no file to delete. Status 0 and size -1 stand
    // for a request that was not made.
    if (!file) {
      fail(failure_text(bundle_url(game), 0, "no place for " + file_name, 0, -1));
      return;
    }
    zip_file = *file;
    http::RequestOptions o;
    o.headers = {{"accept", "*/*"},
                 {"accept-charset", "*"},
                 {"accept-language", "en-US"},
                 {"accept-encoding", "gzip,deflate"}};
    o.owner = &life;
    o.timeout_ms = 0;  // a slow host may take long; a stalled transfer still fails
    // A weak pointer, so the request does not keep the dialog alive; events that arrive after it
    // closed are dropped.
    std::weak_ptr<DownloadDialog> weak =
        std::static_pointer_cast<DownloadDialog>(shared_from_this());
    network_id = http::download(
        bundle_url(game), zip_file,
        [weak](const http::NetworkEvent& ev) {
          if (auto d = weak.lock(); d && !d->closed()) d->on_download(ev);
        },
        std::move(o));
  }

  void on_download(const http::NetworkEvent& ev) {
    // Drops events that come after the dialog has left the download stage, for example after a
    // failure.
    if (stage != Stage::Downloading) return;
    if (ev.is_error) {
      // The request is over, so its id is cleared before anything else; a later cancel must not
      // use it.
      network_id = 0;
      fail(failure_text(ev.url, ev.status, ev.error, ev.bytes_transferred, ev.bytes_estimated));
      return;
    }
    // Events before the end only move the bar; the checks of the reply below need the finished
    // transfer.
    if (ev.phase != http::Phase::Ended) {
      progress(ev.bytes_transferred, ev.bytes_estimated);
      return;
    }
    network_id = 0;
    // A transfer can end without a network error and still bring no bundle, as with a 404 page.
    // Only status 200 with a response goes on to the unpacking.
    if (ev.status != 200 || ev.response.empty()) {
      fail(failure_text(ev.url, ev.status, "no bundle in the reply", ev.bytes_transferred,
                        ev.bytes_estimated));
      return;
    }
    set_fraction(1);
    unpack(ev);
  }

  // The unpacking goes on even when the dialog closes meanwhile: its result is recorded,
  // but only an open dialog shows it and launches.
  void unpack(const http::NetworkEvent& ev) {
    stage = Stage::Unpacking;
    std::weak_ptr<DownloadDialog> weak =
        std::static_pointer_cast<DownloadDialog>(shared_from_this());
    platform::zip::ExtractOptions o;
    o.root = title.index;
    // The callback may run after this call has returned, so what the report needs is copied out of
    // the event instead of keeping a reference to it.
    const std::string report_head = ev.url;
    const long status = ev.status;
    const std::int64_t bytes = ev.bytes_transferred;
    // Title and zip path are captured by value, because the callback deletes the file and records
    // the version even when the dialog, and its members with it, is gone.
    platform::zip::extract(
        zip_file, platform::files::documents_folder(),
        [weak, t = title, zip = zip_file, report_head, status,
         bytes](const platform::zip::ExtractResult& r) {
          platform::files::remove_file(zip);
          if (r.is_error) {
            // The download was complete, so the same count serves as transferred and expected
            // size.
            report(failure_text(report_head, status, "unzip: " + r.error, bytes, bytes));
          } else {
            record_installed(t);
          }
          auto d = weak.lock();
          if (!d || d->closed()) return;
          d->cancel->visible = false;
          if (r.is_error)
            d->show_failure();
          else
            d->launch();
        },
        o);
  }

  // Reached only from a successful unpacking with the dialog still open. Stage becomes Done first,
  // since close_with_sound() would otherwise see an unfinished dialog and could start the tutorial
  // step again.
  void launch() {
    stage = Stage::Done;
    description->visible = false;
    ok->visible = false;
    cancel->visible = false;
    success->visible = true;
    close_button->visible = true;
    show(x_button, true);
    // After the dialog is closed only this local pointer is used. The chosen game is stored in the
    // data before the scene change, as the loading scene receives just this pointer.
    Data* d = &data;
    if (tutorial::running()) tutorial::destroy();
    d->game = game;
    close_with_sound();
    platform::scenes().goto_scene("scene.gameloading",
                                  {platform::SceneEffect::Fade, 200, std::any(d)});
  }

  // For failures up to the end of the download: it removes whatever part of the zip was written,
  // then reports. A failed extraction does both in its own callback and calls show_failure()
  // directly.
  void fail(std::string report_text) {
    if (!zip_file.empty()) platform::files::remove_file(zip_file);
    report(std::move(report_text));
    show_failure();
  }

  // Failed is a final stage: OK stays hidden and ok_pressed() accepts only Offer, so another try
  // needs a new dialog.
  void show_failure() {
    stage = Stage::Failed;
    stop_sweep();
    set_fraction(0);
    description->visible = false;
    ok->visible = false;
    cancel->visible = false;
    failure->visible = true;
    show(x_button, true);
    close_button->visible = true;
  }

  void cancel_pressed() {
    if (stage != Stage::Downloading && stage != Stage::Unpacking) return;
    ok->visible = false;
    close_button->visible = false;
    cancel->visible = false;
    show(x_button, false);
    // During the unpacking the id is already 0, so then only the dialog closes and the extraction
    // runs on.
    if (network_id != 0) http::cancel(network_id);
    network_id = 0;
    close_with_sound();
  }

  void close_pressed() {
    // While work is running, the dialog can be left only through CANCEL, which also stops the
    // request.
    if (stage == Stage::Downloading || stage == Stage::Unpacking) return;
    close_with_sound();
  }

  void close_with_sound() {
    button_sound();
    close();
    // Closed without launching: the tutorial's title step again.
    if (stage != Stage::Done && tutorial::running() && tutorial::module().meadow_click)
      tutorial::steps(data, App::current().hudView(), "lobby2", "slots2_start");
  }

  // [SECTION] the bar

  void progress(std::int64_t done, std::int64_t expected) {
    // The size may become known in a later event: the sweep then stops and the bar turns into a
    // measured one.
    if (expected <= 0) {
      start_sweep(done);
      return;
    }
    stop_sweep();
    // Clamped because the expected size is an estimate: 1200 bytes of an expected 1000 count as 1,
    // not 1.2, which would give the cover a negative width.
    set_fraction(std::clamp(static_cast<double>(done) / static_cast<double>(expected), 0.0, 1.0));
  }

  // Takes 0 to 1. A fraction of 0.25 leaves a cover of 410 * 0.75 = 307.5 and shows "25%".
  // Rounding down keeps "100%" back until the fraction really is 1.
  void set_fraction(double fraction) {
    cover->visible = true;
    cover->set_width(static_cast<float>(kBarWidth * (1 - fraction)));
    percent->set_text(std::to_string(static_cast<int>(std::floor(fraction * 100))) + "%");
  }

  // No expected size: the bar stays dark under a light part that runs across it, and the
  // text counts what came.
  void start_sweep(std::int64_t done) {
    // Whole kilobytes, rounded down: 2500 bytes show as "2 KB".
    percent->set_text(std::to_string(done / 1024) + " KB");
    // Runs for each progress event, but only the first one sets up the sweep; a second listener
    // would overwrite the stored id and could not be removed.
    if (sweep->visible) return;
    cover->set_width(kBarWidth);
    sweep->visible = true;
    const double start = platform::runtime().now();
    std::weak_ptr<platform::Rect> weak = sweep;
    sweep_listener = platform::runtime().add_frame_listener(
        [weak, start](double now) {
          auto s = weak.lock();
          if (!s) return;
          // The phase runs from 0 to 1 and starts over. Halfway, at 600 ms, the left edge is at
          // -205 + 320 * 0.5 = -45. Near 1 it approaches 115, where the right edge meets the bar's
          // end at 205.
          const double phase = std::fmod(now - start, kSweepPeriodMs) / kSweepPeriodMs;
          s->x = static_cast<float>(-kBarWidth / 2 + (kBarWidth - kSweepWidth) * phase);
        },
        &life);
  }

  void stop_sweep() {
    // The sweep's visibility also tells whether its listener is registered, so the two must change
    // together. Calling this with no sweep running does nothing.
    if (!sweep->visible) return;
    sweep->visible = false;
    platform::runtime().remove_frame_listener(sweep_listener);
    sweep_listener = 0;
  }

  // [SECTION] pieces

  enum class Stage { Offer, Downloading, Unpacking, Failed, Done };

  // Accepts null because the dialog picture may come without an X button.
  static void show(const platform::ButtonPtr& b, bool on) {
    if (b) b->visible = on;
  }

  platform::TextPtr message(const locale::locale_entry& entry) {
    auto t = gui::general::text(entry, 0, -55, 540, 90, parameter().thinFont, 30,
                                platform::TextAlign::Center);
    body->insert(t);
    return t;
  }

  // Turns a member function into a touch handler. It holds the dialog weakly, which avoids a cycle
  // between the dialog and its own buttons, and ignores taps once the dialog is closed.
  gui::Handler press(void (DownloadDialog::*step)()) {
    std::weak_ptr<DownloadDialog> weak =
        std::static_pointer_cast<DownloadDialog>(shared_from_this());
    return [weak, step](const platform::TouchEvent&) {
      if (auto d = weak.lock(); d && !d->closed()) ((*d).*step)();
    };
  }

  gui::LabelledButtonPtr button(std::string_view id, const std::string& face,
                                void (DownloadDialog::*step)()) {
    auto b = gui::general::button(text_entry(id), face, -100, 100, 200, 62, press(step));
    body->insert(b);
    return b;
  }

  Json game;
  Title title;
  Stage stage = Stage::Offer;
  // 0 means that no request is running.
  http::RequestId network_id = 0;
  // Empty until ok_pressed() has found a valid path; fail() relies on this to know whether there
  // is a file to delete.
  fs::path zip_file;
  platform::ListenerId sweep_listener = 0;
  platform::ButtonPtr x_button;
  platform::TextPtr description, success, failure, percent;
  platform::ImagePtr bar;
  std::shared_ptr<platform::Rect> cover, sweep;
  gui::LabelledButtonPtr ok, close_button, cancel;
};

// [SECTION] packaged bundles ------------------------------------------------------------

// The title keys of a bundle file name: the index before the first "-", the version up to
// ".zip".
std::optional<Title> title_of_file(std::string_view file_name) {
  // The length is compared first, since the subtraction is unsigned and would wrap for a shorter
  // name. A bare ".zip" is turned away as well.
  if (file_name.size() <= kExtension.size() ||
      file_name.substr(file_name.size() - kExtension.size()) != kExtension)
    return std::nullopt;
  const std::string_view stem = file_name.substr(0, file_name.size() - kExtension.size());
  // "orbitkeno-1.0.zip" gives index "orbitkeno" and version "1.0". With two dashes, "a-b-1.0.zip"
  // gives "a" and "b-1.0", so a packaged title's index cannot contain a dash.
  const auto dash = stem.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  Title t{std::string(stem.substr(0, dash)), std::string(stem.substr(dash + 1))};
  if (!platform::files::valid_name(t.index) || !platform::files::valid_name(t.version))
    return std::nullopt;
  return t;
}

}  // namespace

bool valid_title(const Json& game) {
  return title_of(game).has_value();
}

bool installed(const Json& game) {
  auto t = title_of(game);
  if (!t) return false;
  auto folder = platform::files::join_under(platform::files::documents_folder(), t->index);
  std::error_code ec;
  // symlink_status does not follow links, so a link to a folder does not count as one. With the
  // error code a missing folder yields another file type instead of an exception.
  if (!folder || fs::symlink_status(*folder, ec).type() != fs::file_type::directory) return false;
  auto stored = platform::prefs::read(version_key(t->index));
  // Another stored version counts as not installed: with "1.0" stored, a record that asks for
  // "1.1" gets false.
  return stored && uj::as_str(*stored, "") == t->version;
}

std::string bundle_url(const Json& game) {
  auto t = title_of(game);
  if (!t) return "";
  // Keep this in step with the file name pattern that title_of_file() takes apart.
  return parameter().assetsUrl + "/game/" + t->index + "-" + t->version + std::string(kExtension);
}

platform::GroupPtr download_dialog(Data& data, const Json& game) {
  auto t = title_of(game);
  if (!t) {
    spdlog::warn("download: the game record's index or version is not a safe name");
    return nullptr;
  }
  auto d = std::make_shared<DownloadDialog>(data, game, std::move(*t));
  d->build();
  return d;
}

void unpack_packaged(std::string_view file_name, std::function<void(Unpacked)> on_end,
                     platform::Lifetime* owner) {
  // Only the caller's callback is tied to the owner. The extraction, the report and the stored
  // version do not depend on it.
  if (owner && on_end) on_end = owner->guard(std::move(on_end));
  const auto done = [on_end](Unpacked result) {
    if (on_end) on_end(result);
  };
  auto t = title_of_file(file_name);
  auto archive =
      platform::files::join_under(platform::files::resource_folder(), std::string(file_name));
  if (!t || !archive) {
    spdlog::warn("packaged bundle: unusable file name");
    // Posted instead of called, so a caller gets its result after this function has returned, on
    // this path too.
    platform::runtime().post([done] {
      report(std::string(kPackagedError));
      done(Unpacked::Failed);
    });
    return;
  }
  platform::zip::ExtractOptions o;
  o.root = t->index;
  // Unlike the dialog's downloaded zip, the archive is left in place in the resource folder.
  platform::zip::extract(
      *archive, platform::files::documents_folder(),
      [t = *t, done](const platform::zip::ExtractResult& r) {
        if (r.is_error) {
          report(std::string(kPackagedError));
          done(Unpacked::Failed);
          return;
        }
        // Recorded before the callback runs, so a caller that asks installed() from on_end already
        // sees the new version.
        record_installed(t);
        done(Unpacked::Done);
      },
      o);
}

}  // namespace app::view::game_download
