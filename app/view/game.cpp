/*
 * Builds the lobby's game area, which shows either a page of category tiles or a list page with a
 * back button and the games of one category. Each page is put together as a group of tiles and
 * handed to one helper, which places it in a new scroller and records whether it scrolls. Tiles
 * send their touches to a shared handler that either passes a drag to the scroller or runs the
 * tile's action. The init call has to come first, since the pages need the view and data it stores
 * in the app state.
 */
#include "view/game.hpp"

#include <spdlog/spdlog.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "app.hpp"
#include "assets/gui.hpp"
#include "data.hpp"
#include "lib/facebook.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/files.hpp"
#include "platform/input.hpp"
#include "platform/prefs.hpp"
#include "platform/scene.hpp"
#include "platform/widgets.hpp"
#include "util/json.hpp"
#include "view/dialog.hpp"
#include "view/game_download.hpp"
#include "view/reward.hpp"
#include "view/tutorial.hpp"

namespace app::view::game {

namespace {

namespace gui = assets::gui;
namespace uj = util::json;

// A list row starts 10 past the back button's width of 130. Steps of 195 and 150 leave gaps of 5
// between tiles 190 wide and 8 between rows 142 high.
constexpr float kRowStartX = 140;
constexpr float kTileStep = 195;
constexpr float kRowStep = 150;
constexpr float kTileW = 190, kTileH = 142;
constexpr float kBackW = 130;
constexpr float kCategoryW = 180, kCategoryH = 135, kCategoryStep = 186;
constexpr float kScrollerH = 317;

// The view is held strongly, while the scrollers are weak because the view they are inserted in
// owns them. The data belongs to the caller and is null until init has run.
struct GameState {
  Data* data = nullptr;
  platform::GroupPtr view;
  std::weak_ptr<platform::ScrollView> category_view;
  std::weak_ptr<platform::ScrollView> list_view;
  bool initialization = false;
  bool lobbyScrollable = false;
};

GameState& state() {
  return App::current().state<GameState>();
}

void button_sound() {
  Data* d = state().data;
  if (d && d->audio.button_press) platform::audio::play(d->audio.button_press);
}

bool handle_touch(const platform::TouchEvent& ev);

gui::Handler touch_handler() {
  return [](const platform::TouchEvent& ev) { handle_touch(ev); };
}

// A tile's caption across its lower part, shadowed.
void add_caption(platform::Group& tile, const locale::locale_entry& entry, float width) {
  const Parameter& p = parameter();
  auto caption =
      gui::general::text_shadow(entry, kTileW / 2, kTileH - 22, width, 0, p.boldFont, 24);
  caption->name = "caption";
  tile.insert(caption);
}

// Puts a page into a new scroller in `view` and records whether it scrolls.
platform::ScrollViewPtr place_page(const platform::GroupPtr& page, const char* id,
                                   bool centre_narrow) {
  GameState& s = state();
  const Parameter& p = parameter();
  // Measured before the page enters a scroller, so the width is that of the tiles alone. A page
  // exactly as wide as the screen already counts as scrollable.
  const auto box = page->content_bounds();
  const float page_w = box.width();
  s.lobbyScrollable = page_w >= p.screenW;
  platform::ScrollViewOptions o;
  o.id = id;
  o.top = (p.screenH - 400) / 2 + 32;
  o.left = p.game_l;
  o.width = p.screen_w;
  o.height = kScrollerH;
  o.vertical_scroll_disabled = true;
  o.horizontal_scroll_disabled = !s.lobbyScrollable;
  o.hide_background = true;
  // Tiles decide when a touch becomes a drag.
  o.drag_threshold = 1e9f;
  if (!s.lobbyScrollable && centre_narrow) {
    // Centres a narrow page by moving the scroller: 960 on a screen of 1024 gives a left edge of
    // 32.
    o.left = (p.screenW - page_w) / 2;
    page->x = 98;
  }
  auto scroller = platform::widget::new_scroll_view(s.view.get(), o);
  scroller->name = id;
  scroller->insert(page);
  if (s.lobbyScrollable) {
    // An invisible block that counts as content, so a list can be scrolled a little past its last
    // tile: for a page 1300 wide it is placed at 1340.
    auto spacer = platform::display::new_rect(nullptr, 0, 100, 20, 1);
    spacer->alpha = 0;
    spacer->x = centre_narrow ? page_w - 40 : page_w + 40;
    scroller->insert(spacer);
  }
  return scroller;
}

// A list page loader: sound, page key, scrollers cleared, list built.
void load_list(const char* key, const char* type) {
  button_sound();
  // The key is stored before the list is built, so page() already names the new page. The same key
  // serves as the category filter, while `type` picks the group of games to search.
  if (Data* d = state().data) d->category_index = key;
  clear_view();
  list(type, 1, 100, key);
}

bool handle_touch(const platform::TouchEvent& ev) {
  GameState& s = state();
  const float dx = std::fabs(ev.x - ev.x_start);
  // On a page that does not scroll no movement counts as a drag, so a finger that slides before
  // lifting still triggers the tile.
  const bool drag = dx > kDragDistance && s.lobbyScrollable;
  switch (ev.phase) {
    case platform::TouchPhase::Moved:
      if (drag) {
        // Covers both scrollers because either page may be showing; an expired pointer is skipped.
        for (const auto& weak : {s.list_view, s.category_view})
          if (auto scroller = weak.lock()) scroller->take_focus(ev);
      }
      break;
    case platform::TouchPhase::Ended:
      if (drag) break;
      if (auto* tile = dynamic_cast<gui::Tile*>(ev.target); tile && tile->execute) {
        // Runs a copy of the action, because it may replace the page and destroy the tile that
        // holds the original while it is still running.
        auto run = tile->execute;
        run(ev);
      }
      break;
    default:
      break;
  }
  return true;
}

void launch(const Json& game) {
  Data* d = state().data;
  if (!d) return;
  button_sound();
  // The record is stored before the scene change, so the loading scene can find the chosen game in
  // the data it is given.
  d->game = game;
  platform::scenes().goto_scene("scene.gameloading",
                                {platform::SceneEffect::Fade, 200, std::any(d)});
}

void to_profile(const char* tab) {
  Data* d = state().data;
  if (!d) return;
  // The target scene and its tab are left in the data first, then the switch goes through the
  // transition scene.
  d->scene = SceneRef("scene.profile");
  d->profile_load = tab;
  platform::scenes().goto_scene("scene.transition",
                                {platform::SceneEffect::Fade, 200, std::any(d)});
}

// The category page's tiles, row by row.
struct CategoryTile {
  const char* name;
  void (*action)();
};
// A null action marks a tile that is shown but disabled. The names also select the tile's picture
// and become the object's name.
constexpr CategoryTile kCategoryTiles[2][5] = {
    {{"slot-featured", category_new_game_list},
     {"slot", slot_list},
     {"card", card_list},
     {"contests", competition_load},
     {"skill-games-coming-soon", nullptr}},
    {{"friend", friend_load},
     {"bingo_latin", bingo_latin_list},
     {"keno", keno_list},
     {"gift-cards", gift_cards_list},
     {"mini-games-coming-soon", nullptr}},
};

}  // namespace

std::vector<Json> select_games(const Json& game_list, const std::string& type, int first, int last,
                               const std::string& category) {
  std::vector<Json> out;
  auto matches = [&](const Json& game, bool take_uncategorised) {
    const Json& cats = uj::get_arr(game, "categories");
    // A game without categories is taken when its own group is listed, but left out of a search
    // across all groups, where nothing links it to the category asked for.
    if (cats.empty()) {
      if (take_uncategorised) out.push_back(game);
      return;
    }
    for (const Json& c : cats)
      if (c.is_string() && c.get<std::string>() == category) out.push_back(game);
  };
  if (!game_list.is_object()) return out;
  if (type == "category") {
    // Searches every group, so `first` and `last` have no effect in this mode.
    for (const auto& [key, games] : game_list.items()) {
      if (!games.is_array()) continue;
      for (const Json& g : games) matches(g, false);
    }
    return out;
  }
  const Json& games = uj::get_arr(game_list, type);
  const int n = static_cast<int>(games.size());
  // Positions count from 1 with both ends included and are clamped to the group: 0 to 100 in a
  // group of 30 reads 1 to 30. The range applies before the filter, so fewer games may come out.
  for (int pos = std::max(first, 1); pos <= std::min(last, n); ++pos)
    matches(games[static_cast<std::size_t>(pos - 1)], true);
  return out;
}

TileState tile_state(const Json& game, const util::player::Player& player, bool is_installed) {
  // The order of the tests decides the result: a game disabled for mobile or without a valid title
  // gets no tile, an unreleased one reads ComingSoon even if the level is too low, and
  // installation matters only once the level is reached.
  if (!uj::get_bool(uj::get_obj(game, "enabled"), "mobile", false)) return TileState::None;
  if (!game_download::valid_title(game)) return TileState::None;
  const bool released = uj::get_bool(uj::get_obj(game, "display"), "mobile", false);
  if (!released) return TileState::ComingSoon;
  // A level_game_requirement of 0 lifts the level test for that player. Otherwise a player at
  // level 7 finds a game that requires 10 locked, and a missing requirement counts as 0.
  const bool level_reached =
      player.level >= uj::get_int(game, "level_required", 0) || player.level_game_requirement == 0;
  if (!level_reached) return TileState::Locked;
  return is_installed ? TileState::Playable : TileState::Download;
}

std::vector<std::optional<platform::Point>> layout(const std::vector<bool>& placed) {
  const std::size_t n = placed.size();
  // Half the entries, rounded up, make a row. With five, all placed, r is 3: the first row stands
  // at x 140, 335 and 530, the second at 140 and 335 with y 150. With no entries the loop never
  // divides by r.
  const std::size_t r = (n + 1) / 2;
  std::vector<std::optional<platform::Point>> out(n);
  float x = kRowStartX, y = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!placed[i]) continue;
    out[i] = platform::Point{x, y};
    x += kTileStep;
    if ((i + 1) % r == 0) {
      x = kRowStartX;
      y += kRowStep;
    }
  }
  return out;
}

platform::GroupPtr init(Data& data) {
  GameState& s = state();
  // While this flag is set, clear_view forgets the scrollers of an earlier view without removing
  // them, since they belong to a view that is being replaced.
  s.initialization = true;
  s.data = &data;
  s.view = platform::display::new_group();
  s.view->name = "game_area";
  // An empty key becomes "category", and a key without a branch of its own below also falls
  // through to the category page.
  if (data.category_index.empty()) data.category_index = "category";
  const std::string& key = data.category_index;
  if (key == "slot")
    slot_list();
  else if (key == "new_game")
    category_new_game_list();
  else if (key == "keno")
    keno_list();
  else if (key == "bingo_latin")
    bingo_latin_list();
  else if (key == "card")
    card_list();
  else
    category();
  s.initialization = false;
  // Passed on only now, because the value is set while the page is being placed.
  dialog::lobbyScrollable_value(s.lobbyScrollable);
  return s.view;
}

void clear_view() {
  GameState& s = state();
  for (auto* weak : {&s.category_view, &s.list_view}) {
    // The weak pointers are reset in either case, so a drag can no longer reach an old scroller.
    if (auto scroller = weak->lock(); scroller && !s.initialization) scroller->remove_self();
    weak->reset();
  }
}

void category() {
  GameState& s = state();
  if (!s.view) return;
  auto page = platform::display::new_group();
  page->name = "category_page";
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 5; ++col) {
      const CategoryTile& t = kCategoryTiles[row][col];
      // Copied into a local so that the handler captures the plain function pointer and not a
      // reference into the loop.
      auto action = t.action;
      gui::Handler execute;
      if (action) execute = [action](const platform::TouchEvent&) { action(); };
      // The tile is anchored at its bottom-right corner, half a tile past (left, top); the
      // page's offset brings the row back into view.
      auto tile = gui::game_list::category_button(
          t.name, kCategoryStep * col, kRowStep * row + kCategoryH / 2, touch_handler(), execute);
      if (tile) {
        tile->set_width(kCategoryW);
        tile->set_height(kCategoryH);
      }
      if (!tile) continue;
      tile->name = t.name;
      if (!action) tile->set_enabled(false);
      page->insert(tile);
    }
  }
  if (s.data) s.data->category_index = "category";
  // The old scrollers must go before the new one is stored, or this call would remove the page
  // just placed.
  clear_view();
  s.category_view = place_page(page, kCategoryView, true);
  if (s.data && tutorial::running() && tutorial::module().game_category_back_click) {
    tutorial::steps(*s.data, App::current().hudView(), "giftcards", "giftcards_continue");
    tutorial::module().game_category_back_click = false;
  }
}

// Adds its page without removing the current one, so callers clear the view first, as load_list
// does.
void list(const std::string& type, int first, int last, const std::string& category) {
  GameState& s = state();
  if (!s.view || !s.data) return;
  auto page = platform::display::new_group();
  page->name = "list_page";
  auto back = gui::game_list::back_button(0, 0, touch_handler(),
                                          [](const platform::TouchEvent&) { category_return(); });
  back->set_width(kBackW);
  back->set_height(kTileH);
  back->x = kBackW / 2;
  back->y = kTileH / 2;
  back->name = "back";
  page->insert(back);

  const std::vector<Json> games = select_games(*s.data->game_list, type, first, last, category);
  // Both vectors run parallel to `games`: a game without a tile keeps a null entry and a false
  // flag, so the spots from layout match by index.
  std::vector<platform::ObjectPtr> tiles;
  std::vector<bool> placed;
  tiles.reserve(games.size());
  for (const Json& g : games) {
    tiles.push_back(item(g));
    placed.push_back(tiles.back() != nullptr);
  }
  const auto spots = layout(placed);
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    if (!tiles[i] || !spots[i]) continue;
    tiles[i]->x = spots[i]->x;
    tiles[i]->y = spots[i]->y;
    page->insert(tiles[i]);
  }
  s.list_view = place_page(page, kListView, false);
}

platform::ObjectPtr item(const Json& game) {
  GameState& s = state();
  if (!s.data) return nullptr;
  const std::string index = uj::get_str(game, "index");
  const TileState st = tile_state(game, s.data->player, game_download::installed(game));
  if (st == TileState::None) return nullptr;
  auto group = std::make_shared<GameTile>();
  group->state = st;
  group->index = index;
  group->name = "game_tile";
  const Parameter& p = parameter();
  // The handlers get their own copy of the record, so a tap still works if the game list changes
  // while the tile is on screen.
  Json record = game;
  switch (st) {
    case TileState::Playable: {
      auto tile = gui::game_list::available_button(
          index, 0, 0, touch_handler(), [record](const platform::TouchEvent&) { launch(record); });
      tile->set_width(kTileW);
      tile->set_height(kTileH);
      tile->x = kTileW / 2;
      tile->y = kTileH / 2;
      group->insert(tile);
      break;
    }
    case TileState::Download:
    case TileState::ComingSoon: {
      // Stays empty for ComingSoon, whose tile looks the same but is disabled below and carries a
      // different caption.
      gui::Handler execute;
      if (st == TileState::Download)
        execute = [record](const platform::TouchEvent&) { download_dialog(record); };
      auto tile = gui::game_list::locked_button(index, 0, 0, touch_handler(), execute);
      tile->set_width(kTileW);
      tile->set_height(kTileH);
      tile->x = kTileW / 2;
      tile->y = kTileH / 2;
      if (st == TileState::ComingSoon) tile->set_enabled(false);
      group->insert(tile);
      add_caption(
          *group,
          text_entry(st == TileState::Download ? "GAMELIST_DOWNLOAD" : "GAMELIST_COMINGSOON"), 0);
      break;
    }
    case TileState::Locked: {
      // A locked game is built from images with no touch handler, so tapping it runs nothing. The
      // caption names the level required.
      auto image = gui::game_list::locked_image(index, kTileW / 2, kTileH / 2);
      if (image) group->insert(image);
      auto lock = gui::game_list::lock_image(30, kTileH - 40);
      lock->x_scale = lock->y_scale = 0.5f;
      group->insert(lock);
      auto entry = locale::replace(text_entry("GAMELIST_LOCKED"), "<level>",
                                   std::to_string(uj::get_int(game, "level_required", 0)));
      auto caption = gui::general::text(entry, kTileW / 2 + 15, kTileH - 34, 160, 0, p.boldFont, 24,
                                        platform::TextAlign::Center);
      caption->name = "caption";
      group->insert(caption);
      break;
    }
    case TileState::None:
      break;
  }
  return group;
}

void category_return() {
  button_sound();
  category();
}

void slot_list() {
  load_list("slot", "slot");
}
void card_list() {
  load_list("card", "card");
}
void keno_list() {
  load_list("keno", "keno");
}
void bingo_latin_list() {
  load_list("bingo_latin", "bingo_latin");
}
void category_new_game_list() {
  // The only loader whose key and type differ: "category" searches all groups for games that carry
  // "new_game".
  load_list("new_game", "category");
}

void friend_load() {
  Data* d = state().data;
  if (!d) return;
  const Parameter& p = parameter();
  const std::string& code = d->player.code;
  lib::facebook::FeedEntry feed;
  feed.name = dialog::replaced("RECRUITMENT_FACEBOOK_TITLE", "<player_code>", code);
  feed.link = p.facebook_link;
  feed.caption = text_entry("RECRUITMENT_FACEBOOK_CAPTION").text;
  feed.description = dialog::replaced("RECRUITMENT_FACEBOOK_DESCRIPTION", "<player_code>", code);
  feed.picture = p.assetsUrl + "/icon/level-up.png";
  feed.actions = lib::facebook::install_actions(p.facebook_link);
  // The post is started without a callback, and the switch to the profile's friend tab follows
  // without waiting for its result.
  lib::facebook::post(d, "publish_code", feed);
  to_profile("friend");
}

void competition_load() {
  to_profile("contest");
}

void gift_cards_list() {
  view::reward::category_view();
}

void download_dialog(const Json& game) {
  Data* d = state().data;
  if (!d) return;
  game_download::download_dialog(*d, game);
}

bool lobbyScrollable() {
  return state().lobbyScrollable;
}

std::string page() {
  Data* d = state().data;
  // Empty until init has stored the data.
  return d ? d->category_index : std::string();
}

}  // namespace app::view::game
