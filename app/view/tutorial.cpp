/*
 * Walks the player through scripted steps, with one step overlay on screen at a time. `steps`
 * removes the old overlay, binds a fresh set of actions, finds the step in the script and builds
 * its backdrop, box and control. A press then runs an action, which either moves on through
 * `steps` itself or sets a flag in the shared record and leaves the next step to another caller.
 * `play_complete` drives the first game's stretch by counting plays. `init` has to load the script
 * before `steps` can find anything, while `slot` builds its prompt without the script.
 */
#include "view/tutorial.hpp"

#include <any>
#include <nlohmann/json.hpp>
#include <utility>

#include "app.hpp"
#include "assets/gui.hpp"
#include "data.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/scene.hpp"
#include "util/functions.hpp"
#include "util/game_process.hpp"
#include "util/json.hpp"
#include "view/achievement.hpp"
#include "view/game.hpp"
#include "view/hud.hpp"

namespace app::view::tutorial {

namespace gui = assets::gui;
namespace jsn = util::json;
using Json = nlohmann::json;
using tutorial_data::tutorial_step;

namespace {

// The `lines_max` action stops pressing the line button once this many lines are in play.
constexpr int kMostLines = 25;
constexpr platform::Color kBlack{0, 0, 0, 1};
constexpr platform::Color kWhite{1, 1, 1, 1};

Services default_services() {
  Services s;
  s.friend_load = [] { game::friend_load(); };
  s.slot_list = [] { game::slot_list(); };
  s.category_return = [] { game::category_return(); };
  s.gift_cards_list = [] { game::gift_cards_list(); };
  s.download_dialog = [](const Json& g) { game::download_dialog(g); };
  // `module()` is called when the list is asked for, not here: this function runs inside the
  // construction of the very record that `module()` returns.
  s.achievement_list = [](Data& d) -> platform::GroupPtr {
    return achievement::list(d, {}, &module().lifetime);
  };
  s.back = [] { hud::back(platform::TouchEvent{}); };
  s.profile = [] { hud::profile(platform::TouchEvent{}); };
  s.openStoreDialog = [] { hud::openStoreDialog(platform::TouchEvent{}); };
  return s;
}

// Fills in the services as the app's state is first created, so no caller of `module()` meets a
// record without them.
struct Holder {
  Holder() { record.services = default_services(); }
  Tutorial record;
};

// A dimming backdrop over the whole screen that takes every touch.
std::shared_ptr<platform::Rect> backdrop(float alpha) {
  const Parameter& p = parameter();
  auto r = std::make_shared<platform::Rect>(p.screen_w, p.screen_h);
  r->fill = kBlack;
  r->alpha = alpha;
  r->add_touch_listener([](const platform::TouchEvent&) { return true; });
  r->add_tap_listener([](const platform::TapEvent&) { return true; });
  return r;
}

// A group centred on the screen on the top layer.
platform::GroupPtr centred_group(const std::string& name) {
  const Parameter& p = parameter();
  auto g = std::make_shared<platform::Group>();
  g->name = name;
  g->x = p.center_x;
  g->y = p.center_y;
  platform::stage().top_layer()->insert(g);
  return g;
}

// The first entry matching both names wins; null means the script has no such step. The pointer
// reaches into the record's script, so it must not be kept across an `init`, which replaces that
// vector.
const tutorial_step* find(const std::string& view, const std::string& step) {
  for (const auto& s : module().data)
    if (s.view == view && s.actual_type == step) return &s;
  return nullptr;
}

// Clears the overlay and its game together, so `scene_gone` can't match a game whose step is no
// longer shown. With no overlay it does nothing, which lets actions call it freely before `steps`
// calls it again.
void remove_view() {
  Tutorial& t = module();
  if (t.view) t.view->remove_self();
  t.view.reset();
  t.view_game.reset();
}

// Adapts a plain action to a touch handler. An empty action gives a handler that does nothing.
gui::Handler on_release(std::function<void()> action) {
  return [action = std::move(action)](const platform::TouchEvent&) {
    if (action) action();
  };
}

// The first slot of the game list's slot titles, or the one whose index is `index`.
Json slot_game(const Data& d, const std::string* index) {
  for (const Json& g : jsn::get_arr(*d.game_list, "slot"))
    if (!index || jsn::get_str(g, "index") == *index) return g;
  // Becomes a JSON null, which a caller can test with `is_null`.
  return nullptr;
}

}  // namespace

Tutorial& module() {
  return App::current().state<Holder>().record;
}

// The app is checked first because `module()` needs a current one.
bool running() {
  return App::exists() && module().running;
}

void init() {
  Tutorial& t = module();
  t.running = true;
  t.data = tutorial_data::init(&t);
  // Hands over a function rather than the present value, so the reader also sees the flag drop
  // when `tutorial_finish` clears it.
  util::game_process::set_tutorial_running([] { return running(); });
}

// Takes down the overlay but leaves `running` and the click flags as they are, so the walk can go
// on with a later `steps`.
void destroy() {
  remove_view();
}

void scene_gone(const Game* game) {
  if (!App::exists()) return;
  Tutorial& t = module();
  // Games are compared by address. A step shown without a game has a null `view_game`, which can't
  // equal the non-null `game`, so it stays.
  if (game && t.view && t.view_game.get() == game) remove_view();
}

// [SECTION] actions -------------------------------------------------------------------------

std::map<std::string, std::function<void()>> steps_function_context(
    Data& params, GamePtr game, const std::string& view, const std::string& step, HudPtr hud,
    std::function<void()> on_skip, std::function<void()> on_continue) {
  (void)view;
  (void)step;
  (void)on_skip;
  // The actions keep this pointer and run at a later press, so the session record must outlive the
  // overlay.
  Data* d = &params;
  // Wraps a game press so that it does nothing without a game. Such an action neither removes the
  // overlay nor continues, so the player can press the control repeatedly.
  const auto with_game = [game](auto f) {
    return [game, f] {
      if (game) f(*game);
    };
  };
  std::map<std::string, std::function<void()>> a;
  // Continues even when there is no game, so the walk doesn't stall on this step.
  a["linebet"] = [game, on_continue] {
    if (game) game->bet_button_press();
    on_continue();
  };
  a["lines"] = [game, on_continue] {
    if (game) game->payline_button_press();
    on_continue();
  };
  // At 24 lines a press still goes through; at 25 it is ignored, so the count isn't pushed past
  // the maximum.
  a["lines_max"] = with_game([](Game& g) {
    if (g.line_count() < kMostLines) g.payline_button_press();
  });
  a["linebet_many"] = with_game([](Game& g) { g.bet_button_press(); });
  a["lines_many"] = with_game([](Game& g) { g.payline_button_press(); });
  a["spin"] = [game] {
    // The overlay goes before the play starts, so a step shown in response to the play isn't the
    // one removed.
    remove_view();
    if (game) game->play_release();
  };
  a["auto"] = [game] {
    remove_view();
    if (!game) return;
    // The mode is set before the press, so the play starts as an automatic one.
    game->play_mode(PlayMode::Auto);
    game->play_button_press();
  };
  a["back"] = [d, hud] {
    remove_view();
    Tutorial& t = module();
    if (t.services.back) t.services.back();
    // `store_click`, set by the `openStoreDialog` action, tells the two visits apart: after the
    // store the walk goes on with the gift cards, before it with the lobby. `profile` branches in
    // the same way.
    if (t.store_click)
      steps(*d, hud, "giftcards", "giftcards_start");
    else
      steps(*d, hud, "lobby", "lobby_start");
  };
  a["profile"] = [d, hud] {
    remove_view();
    Tutorial& t = module();
    if (t.services.profile) t.services.profile();
    if (t.store_click)
      steps(*d, hud, "giftcards", "meadow_back_lobby");
    else
      steps(*d, hud, "profile", "profile_start");
  };
  a["friend"] = [] {
    remove_view();
    Tutorial& t = module();
    // Set before the service runs, so whatever it opens can already read the flag. No next step is
    // shown from here.
    t.friends_click = true;
    if (t.services.friend_load) t.services.friend_load();
  };
  a["achievement"] = [d] {
    remove_view();
    Tutorial& t = module();
    t.achievement_click = true;
    const Parameter& p = parameter();
    auto g = std::make_shared<platform::Group>();
    g->name = "tutorial.achievement_group";
    auto dim = std::make_shared<platform::Rect>(p.screen_w - 60, 380);
    dim->fill = kBlack;
    dim->x = 480;
    dim->y = 370;
    g->insert(dim);
    if (t.services.achievement_list) {
      if (auto list = t.services.achievement_list(*d)) {
        list->x = p.halfW;
        list->y = p.halfH + 50;
        g->insert(list);
      }
    }
    platform::stage().top_layer()->insert(g);
    // The previous group is dropped before the new one is recorded, so repeated presses leave one
    // achievements group. It is separate from `view`, so `remove_view` doesn't take it down.
    if (t.achievement_group) t.achievement_group->remove_self();
    t.achievement_group = g;
  };
  a["slot_list"] = [d, hud] {
    remove_view();
    Tutorial& t = module();
    if (t.services.slot_list) t.services.slot_list();
    steps(*d, hud, "lobby2", "slots2_start");
  };
  a["meadowRelease"] = [d] {
    remove_view();
    static const std::string kMeadow = "meadowslots";
    Json g = slot_game(*d, &kMeadow);
    // Without the title in the list there is nothing to download.
    if (g.is_null()) return;
    // The chosen title becomes the session's game before the download dialog opens for it.
    d->game = g;
    Tutorial& t = module();
    if (t.services.download_dialog) t.services.download_dialog(g);
    t.meadow_click = true;
  };
  a["meadow_max_press"] = [game, on_continue] {
    if (game) game->bet_max_button_press();
    on_continue();
  };
  a["meadow_spin_press"] = [game] {
    remove_view();
    if (game) game->play_release();
  };
  a["boost_press"] = [game, on_continue] {
    // Raised before the press, so code reached through the boost button already sees it.
    module().boost_store_click = true;
    if (game) game->boost_button_press();
    on_continue();
  };
  a["openStoreDialog"] = [on_continue] {
    Tutorial& t = module();
    t.package_store_click = true;
    if (t.services.openStoreDialog) t.services.openStoreDialog();
    // From here on `back` and `profile` lead into the gift-card stretch.
    t.store_click = true;
    on_continue();
  };
  a["category_return"] = [] {
    remove_view();
    Tutorial& t = module();
    t.game_category_back_click = true;
    if (t.services.category_return) t.services.category_return();
  };
  a["giftCardsRelease"] = [on_continue] {
    Tutorial& t = module();
    if (t.services.gift_cards_list) t.services.gift_cards_list();
    on_continue();
  };
  a["tutorial_finish"] = [] {
    remove_view();
    // Makes `running` false, so `play_complete` returns at once and later plays bring up no more
    // steps.
    module().running = false;
    platform::audio::play(platform::audio::load_sound("assets/hilo/youwin.mp3"));
  };
  return a;
}

// [SECTION] steps ---------------------------------------------------------------------------

void steps(Data& params, HudPtr hud, const std::string& view, std::optional<std::string> step,
           GamePtr game) {
  // Comes before both early returns, so a call with no step, or with one the script lacks, still
  // clears the screen.
  remove_view();
  if (!step) return;
  Tutorial& t = module();
  Data* d = &params;
  // The closures hold the names and look the step up again at the press, so they don't depend on a
  // script pointer kept from now. A step without a skip target just closes; the tutorial keeps
  // running.
  auto on_skip = [d, hud, view, step, game] {
    const tutorial_step* s = find(view, *step);
    if (!s || !s->skip_button.skip_to_type) return remove_view();
    steps(*d, hud, view, *s->skip_button.skip_to_type, game);
  };
  auto on_continue = [d, hud, view, step, game] {
    const tutorial_step* s = find(view, *step);
    if (!s || !s->next_type) return remove_view();
    steps(*d, hud, view, *s->next_type, game);
  };
  // Bound again for this step, with this step's Skip and Continue.
  auto actions = steps_function_context(params, game, view, *step, hud, on_skip, on_continue);
  const tutorial_step* s = find(view, *step);
  if (!s) return;
  // Showing these steps sets the count outright, so `play_complete` goes on from a known number
  // however many plays came before. After `slot_auto_spin` it is 2, so the next plays count as 3,
  // 4 and 5.
  if (*step == "slot_linebet_start") t.play_count = 1;
  if (*step == "slot_increase_decrease" || *step == "slot_auto_spin") t.play_count = 2;

  // Positions inside the group are offsets from the screen centre. The backdrop goes in first so
  // that the box and control lie above it.
  auto g = centred_group("tutorial." + view + "." + *step);
  g->insert(backdrop(0.5f));
  const auto& b = s->box;
  g->insert(gui::tutorial::custom_box(s->label, b.x, b.y, b.width, b.height,
                                      s->skip_button.visibility, s->continue_button.visibility,
                                      on_release(on_skip), on_release(on_continue)));
  t.view = g;
  // Remembered so that `scene_gone` can remove this step when its game's scene hides.
  t.view_game = game;

  const auto& button = s->button;
  if (!button.visibility) return;
  // Stays empty when the script names no action or an unknown one; the control is then shown but
  // its press does nothing.
  std::function<void()> action;
  if (button.onRelease) {
    auto found = actions.find(*button.onRelease);
    if (found != actions.end()) action = found->second;
  }
  const auto handler = on_release(action);
  platform::ObjectPtr control;
  // The section picks the kind of control. An unknown section, or a missing title where one is
  // needed, leaves `control` null and the step shows its box alone.
  if (button.section == "highlight_button" && button.title) {
    const bool japanese_form =
        parameter().language == "japanese" &&
        (button.title_id == "PROFILE_BUTTON" || button.title_id == "STORE_BUTTON");
    control = japanese_form
                  ? gui::general::japanese_button(*button.title, button.color, button.x, button.y,
                                                  button.width, button.height, handler)
                  : gui::general::button(*button.title, button.color, button.x, button.y,
                                         button.width, button.height, handler);
  } else if (button.section == "game_list_button") {
    control = gui::game_list::tutorial_button(button.type, button.x, button.y, handler);
  } else if (button.section == "console_button") {
    control = gui::tutorial::console_button(button.type, button.x, button.y, handler);
    // This step offers two controls at once, bet and lines, so the player can try both; neither
    // press moves the walk on.
    if (*step == "slot_increase_decrease") {
      // The line button beside the bet button, at the place of the line steps'.
      const tutorial_step* lines = find(view, "slot_linebet_click1");
      if (lines) {
        if (auto extra = gui::tutorial::console_button("payline", lines->button.x, lines->button.y,
                                                       on_release(actions["lines_many"])))
          g->insert(extra);
      }
    }
  } else if (button.section == "meadow_console_button" && button.title_up && button.title_down) {
    control = gui::tutorial::meadow_console_button(button.type, button.x, button.y, button.width,
                                                   button.height, *button.title_up,
                                                   *button.title_down, handler);
  }
  if (control) g->insert(control);
}

void play_complete(Data& params, HudPtr hud, GamePtr game) {
  if (!running()) return;
  Tutorial& t = module();
  t.play_count += 1;
  // The first play leads to the line-bet steps and the second to the free adjusting of bet and
  // lines. The third shows nothing, the fourth ends automatic play and the fifth, the one already
  // scheduled by then, brings the closing step of that part.
  switch (t.play_count) {
    case 1:
      steps(params, hud, "bayrunner", "slot_linebet_start", game);
      break;
    case 2:
      steps(params, hud, "bayrunner", "slot_increase_decrease", game);
      break;
    case 4:
      // Automatic play stops after the play it has already scheduled.
      if (game) game->play_mode(PlayMode::Normal);
      break;
    case 5:
      steps(params, hud, "bayrunner", "slot_auto_spin_continue", game);
      break;
    default:
      break;
  }
}

// [SECTION] first prompt --------------------------------------------------------------------

platform::GroupPtr slot(Data& params, HudPtr hud) {
  (void)hud;
  const Parameter& p = parameter();
  Data* d = &params;
  // This group isn't stored in the record's `view`, so `remove_view` and `destroy` don't touch it;
  // the tile's press removes it.
  auto g = centred_group("tutorial.slot");
  g->insert(backdrop(0.7f));

  // Relative to the screen centre. With `game_r` 960 and `game_l` 0 it gives -480 + 380 = -100,
  // which puts the tag at x -160 and the arrow at -260.
  const float tile_x = -p.game_r / 2 + 380 + 0.5f * p.game_l, tile_y = -80;
  auto tile = gui::game_list::tutorial_button("slot-button", tile_x, tile_y, nullptr);
  auto tag = gui::general::text(text_entry("TUTORIALSLOT_TAG"), tile_x - 60, tile_y - 140, 0, 0,
                                p.thinFont, 30, platform::TextAlign::Center);
  auto arrow = gui::general::arrow_right_image(tile_x - 160, tile_y - 60);
  // Tag and arrow point at the tile, so they stay hidden until Continue has cleared the text away
  // and enabled it.
  tag->visible = false;
  if (arrow) arrow->visible = false;
  auto text =
      gui::general::text(locale::replace(text_entry("TUTORIALSLOT_DESCRIPTION"), "<player_credit>",
                                         util::functions::commaInteger(d->player.credits)),
                         60, -40, 470, 0, p.thinFont, 36);
  text->set_color(kWhite);
  auto box = gui::tutorial::box(60, -30, 530, 222);
  auto mascot = gui::general::bofin_sprite(-300, 0);
  // Negating the scale mirrors the mascot horizontally while keeping its size.
  mascot->x_scale = -mascot->x_scale;
  mascot->play();

  // The handlers belong to children of the group, so a strong pointer in them would keep the group
  // alive through a cycle.
  std::weak_ptr<platform::Group> weak = g;
  gui::LabelledButtonPtr go;
  // The x of 60 - 85 lies half the button's 170 width left of 60, the x that the text and box use.
  go = gui::general::button(
      text_entry("CONTINUE_BUTTON"), "green", 60 - 85, 70, 170, 62,
      [weak, text, box, mascot, tile, tag, arrow](const platform::TouchEvent&) {
        text->remove_self();
        box->remove_self();
        mascot->remove_self();
        if (auto group = weak.lock()) {
          // The button removes itself last: it is running now.
          for (const auto& child : group->children())
            if (child->name == "tutorial.slot.continue") {
              child->remove_self();
              break;
            }
        }
        if (tile) tile->set_enabled(true);
        tag->visible = true;
        if (arrow) arrow->visible = true;
      });
  go->name = "tutorial.slot.continue";
  if (tile) {
    // Blocks the tile until Continue is pressed, so the player can't start the game before reading
    // the prompt.
    tile->set_enabled(false);
    tile->on_release = [weak, d](const platform::TouchEvent&) {
      if (auto group = weak.lock()) group->remove_self();
      // A null index picks the first slot title in the list. The game and the flag are both set
      // before the scene change, so the loading scene finds them ready.
      d->game = slot_game(*d, nullptr);
      module().bayrunner_click = true;
      // The scene receives a `Data*` inside the `std::any`, so it has to be read back as exactly
      // that pointer type.
      platform::scenes().goto_scene("scene.gameloading",
                                    {platform::SceneEffect::Fade, 200, std::any(d)});
    };
    g->insert(tile);
  }
  g->insert(tag);
  if (arrow) g->insert(arrow);
  g->insert(box);
  g->insert(text);
  g->insert(mascot);
  g->insert(go);
  return g;
}

}  // namespace app::view::tutorial
