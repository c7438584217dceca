#pragma once
// Pieces the dialog files share: texts, guarded button handlers, frame and mascot placement.

#include <functional>
#include <memory>
#include <string>

#include "assets/gui.hpp"
#include "platform/native_ui.hpp"
#include "platform/widgets.hpp"
#include "view/dialog.hpp"

namespace app::util::shop {
class Dialogs;
}

namespace app::view::dialog::detail {

// The module's own record, kept by the app for the run.
struct DialogState {
  bool package_gem = false;  // on once a credit-package card with gems was built, never off
  bool lobby_scrollable_value = false;
  NameHook friend_new, notification_next;         // what follows a successful naming
  std::shared_ptr<const HiloSounds> hilo_sounds;  // loaded by the first double-up offer
};
DialogState& state();

// The dialogs' text colours.
inline constexpr platform::Color kWhite{1, 1, 1, 1};
inline constexpr platform::Color kLightGrey{0.9f, 0.9f, 0.9f, 1};

// When true, the e-mail award dialog logs its award record and a boost-store price button logs
// the price it buys.
inline constexpr bool kDebug = false;

// The widest a centred title of a medium frame is drawn, clear of the frame's close button.
inline constexpr float kMediumTitleWidth = 480;
// Where a medium frame's mascot stands: on its lower left corner, clear of the texts.
inline constexpr platform::Point kMediumMascot{-300, 170};

// A locale text in a box centred at (x, y), coloured.
platform::TextPtr text(const locale::locale_entry& entry, float x, float y, float w, float h,
                       const std::string& font, float size, platform::Color color,
                       platform::TextAlign align = platform::TextAlign::Center);
// A computed text, drawn at scale 1.
platform::TextPtr plain(const std::string& s, float x, float y, float w, float h,
                        const std::string& font, float size, platform::Color color,
                        platform::TextAlign align = platform::TextAlign::Center);
// The font size at most `size` at which `s` is drawn no wider than `max_width`.
float fitted_size(const std::string& s, const std::string& font, float size, float max_width);
// Makes a one-line text smaller, when it is drawn wider than `max_width`, until it is not.
void fit_width(platform::Text& t, float max_width);
// Makes a wrapped text smaller, when its lines are taller than `max_height`, until they are not.
void fit_height(platform::Text& t, float max_height);
// A button handler that runs `fn` while the dialog is open.
assets::gui::Handler on_release(const DialogPtr& d, std::function<void(Dialog&)> fn);
// Inserts a frame and its close button into the body.
void insert_frame(Dialog& d, const assets::gui::FramePtr& frame);
// The mascot, playing, on the body.
void insert_mascot(Dialog& d, float x, float y, bool mirrored);
void set_enabled(const assets::gui::LabelledButtonPtr& b, bool on);

// The address entry of the e-mail dialogs, on the body: the stretched field frame and the
// field at (0, 40) showing "Email" as text and placeholder, the red error line below it and the
// opt-in box, ticked, with SUBSCRIBE_EMAIL_OPT_IN beside it.
struct EmailForm {
  std::weak_ptr<platform::TextField> field;
  std::weak_ptr<platform::Text> error;
  std::weak_ptr<platform::Switch> box;
};
EmailForm email_form(Dialog& d);
// The top-left corner of the e-mail dialogs' OK button, right of the opt-in label.
inline constexpr platform::Point kEmailOk{175, 118};
// The e-mail dialogs' mascot, on the frame's lower left corner clear of the opt-in box.
inline constexpr platform::Point kEmailMascot{-345, 185};
inline constexpr float kEmailErrorSize = 30;
// Writes a message into the form's error line on one line that keeps to the field's width.
void show_email_error(platform::Text& line, const std::string& message);

// The shop's dialogs built the dialog module's way.
std::shared_ptr<util::shop::Dialogs> shop_dialogs();
// Registers the post-play queue's openers of this module.
void register_openers();

}  // namespace app::view::dialog::detail
