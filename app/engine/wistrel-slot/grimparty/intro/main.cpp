/*
 * Shows the intro as an overlay scene, created by the factory that `register_scene` installs.
 * Creation takes the title's configuration and a completion handler from the scene parameters,
 * then fills one centred group with background, checkbox, texts and button. CONTINUE does no more
 * than call that handler, while the checkbox writes its preference independently of it. Once the
 * scene is hidden, the handler and the group are let go.
 */
#include "engine/wistrel-slot/grimparty/intro/main.hpp"

#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>

#include "engine/wistrel-slot/grimparty/gui.hpp"
#include "engine/wistrel-slot/grimparty/intro/gui.hpp"
#include "engine/wistrel-slot/main.hpp"
#include "platform/files.hpp"
#include "platform/prefs.hpp"
#include "platform/scene.hpp"

namespace app::engine::wistrel_slot::grimparty::intro::main {

namespace {

constexpr platform::Color kPaleYellow{1, 0.96f, 0.66f, 1};
constexpr platform::Color kYellow{1, 0.894f, 0, 1};
constexpr platform::Color kGrey{0.22f, 0.22f, 0.22f, 1};
constexpr platform::Color kWhite{1, 1, 1, 1};

// One caption of the preview. Its position is relative to the screen's centre, since the group
// that holds it is placed there.
struct TextRow {
  const char* text;
  bool display;  // the display face, else the body face
  float size;
  platform::Color color;
  float x, y, shadow;
};

// With the default centre (480, 320), the heading at (0, -187) lands at (480, 133). A shadow of 0
// gives a plain text without black copies.
const TextRow kTexts[] = {
    {"FEATURE PREVIEW", true, 30, kPaleYellow, 0, -187, 3},
    {"WILD", true, 20, kYellow, -120, -98, 2},
    {"Substitution with", false, 13, kGrey, -124, 30, 0},
    {"x2 multiplier", false, 13, kGrey, -124, 50, 0},
    {"SCATTER", true, 20, kYellow, 117, -98, 2},
    {"3 + symbols", false, 15, kGrey, 118, 25, 0},
    {"15 Free Spins", false, 16, kGrey, 118, 60, 0},
    {"+", false, 30, kGrey, 120, 85, 0},
    {"X3", false, 20, kGrey, 80, 105, 0},
    {"multiplier", false, 17, kGrey, 132, 105, 0},
    {"MOLDRIC'S PARTY! BEWARE OF BIG WINS!", true, 15, kYellow, 0, 158, 2},
    {"10 LINES SLOT", true, 30, kWhite, 0, 205, 3},
    {"DON'T SHOW NEXT TIME", true, 15, kPaleYellow, -235, 250, 3},
};

class IntroScene final : public platform::Scene {
 public:
  void create(const platform::SceneEvent& ev) override {
    auto* params = platform::scene_param<wistrel_slot::main::IntroParams>(ev.params);
    // Without parameters or a configuration the scene stays empty; `hide` allows for that by
    // testing `screen_`.
    if (!params || !params->config) return;
    complete_ = params->complete_handler;
    wistrel_slot::lib::Config& c = *params->config;
    // Kept as a member because the checkbox callback needs it after `create` has returned.
    key_ = preference_key(c.game_path);
    screen_ = platform::display::new_group(&view());
    auto& screen = screen_;
    screen->x = c.center_x;
    screen->y = c.center_y;
    screen->insert(gui::background_image(c, 0, 0));
    // Below the texts, so that its caption stays whole where a wide face reaches it.
    checkbox_ = gui::checkbox(c, -390, 215, [this](bool ticked) {
      // An empty key means the title key was no valid name: the box still flips but nothing is
      // stored. Otherwise the stored value says whether to show the intro, the opposite of the
      // tick, so ticking saves false and unticking saves true.
      if (key_.empty()) return;
      // A failed save is only logged; the box keeps showing the player's choice.
      if (!platform::prefs::save({{key_, !ticked}}))
        spdlog::warn("intro: the choice could not be stored");
    });
    screen->insert(checkbox_->view);
    for (const TextRow& t : kTexts)
      screen->insert(gui::create_text(
          t.text, t.x, t.y, t.display ? grimparty::gui::kDisplayFont : grimparty::gui::kBodyFont,
          t.size, t.color, t.shadow));
    continue_ = gui::continue_button(c, 235, 270, [this](const platform::TouchEvent&) {
      if (complete_) complete_();
    });
    screen->insert(continue_->view);
  }

  void hide(const platform::SceneEvent& ev) override {
    // The first phase of hiding is ignored, so the screen stays whole until the scene has gone.
    if (ev.phase != platform::ScenePhase::Did) return;
    // Releases whatever the handler captured, and turns a later press of CONTINUE into a no-op.
    complete_ = nullptr;
    if (screen_) screen_->remove_self();
    screen_.reset();
  }

 private:
  std::function<void()> complete_;
  std::string key_;
  platform::GroupPtr screen_;
  // Holds the box alive: its listener has only a weak pointer, so without this member touches
  // would do nothing.
  gui::CheckboxPtr checkbox_;
  lib::button::ButtonPtr continue_;
};

}  // namespace

// For a valid key such as "abc" the result is "abc.intro_show"; the empty result is what the
// checkbox callback tests before saving.
std::string preference_key(const std::string& index) {
  return platform::files::valid_name(index) ? index + ".intro_show" : std::string();
}

void register_scene() {
  platform::scenes().register_scene(kSceneName, [] { return std::make_unique<IntroScene>(); });
}

}  // namespace app::engine::wistrel_slot::grimparty::intro::main
