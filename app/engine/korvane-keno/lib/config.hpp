#pragma once
// The keno engine's configuration: what a title pack holds (its layout, timings, fonts, sounds
// and skin table, all constant) and the running configuration a visit reads, which keeps the
// title's table, its loaded sounds and what the scene copied from the game record.
//
// Titles differ only through these tables: their flight style, their marks and texts are fields
// here, so the engine's modules never name a title.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/gui.hpp"
#include "engine/game_core/title_files.hpp"
#include "game_config.hpp"
#include "platform/audio.hpp"

namespace app::engine::korvane_keno {

using assets::gui::Rgb;

struct Point {
  float x = 0, y = 0;
};

struct ColorPair {
  Rgb foreground, background;
};

// How the ticket's header shows the pick count.
enum class HeaderType { Graphic = 1, Font = 2 };

// How a title's balls leave and fly.
enum class FlightStyle {
  Machine,   // a launching machine plays, then the ball arcs onto its spot
  Creature,  // the creature holds the ball, a special hit breathes fire, then it arcs
  Pan,       // the ball rolls across and bounces into the pan beside the card
};

// What a win adds to the card's message.
enum class SpecialText {
  None,
  Multiplier,  // `special_multiplier` above 1 names its prize
  SpecialWin,  // `special_win` shows the win alert over the logo and its text
};

// One sequence of a sheet: every frame of it (or `frames`), one pass in `time` ms, played
// `loops` times (0: repeating).
struct SheetSequence {
  std::string name;
  double time = 1000;
  int loops = 0;
  std::vector<int> frames;  // when not empty, used instead of every frame
};

// A sprite sheet of equal frames and its sequences; `scale` and `dy` place the sprite.
struct SheetRow {
  std::string file;  // under the title's folder; "%d" stands for the special ball's number
  int frame_w = 64, frame_h = 64, frames = 1, sheet_w = 0, sheet_h = 0;
  std::vector<SheetSequence> sequences;
  float scale = 1;
  float dy = 0;
};

// A picture of a fixed size under the title's folder.
struct Picture {
  std::string file;
  float w = 0, h = 0;
};

// The skin: every title picture and sheet, with the few placements that differ.
struct Skin {
  Picture logo;
  Picture ticket;
  Picture spot_miss;
  Picture ball_default;
  Picture ball_match;
  Picture ball_special;  // "%d": 2 for the ball drawn 20th, else 1; no "%d": one picture
  std::optional<SheetRow> special_sprite;    // none: the empty sprite
  std::optional<SheetRow> win_alert_sprite;  // none: the empty sprite
  std::optional<SheetRow> launcher_default;  // none: the empty sprite
  std::optional<SheetRow> launcher_special;  // none: the empty sprite
  SheetRow ball_match_decoration;
  SheetRow ball_special_decoration;  // file may hold "%d" as the special ball
  SheetRow pick_marker;
  std::optional<SheetRow> ball_fire;
  std::optional<SheetRow> ball_explode;
  bool pan = false;  // pan-top.png and pan-bottom.png, 202 x 102
  // The card's message box text place.
  Point message_text;
  // A split indicator's heading: its place, box width and size.
  Point split_header;
  float split_header_width = 100;
  float split_header_size = 22;
  // The ticket's split panel: labels top down (18, 19, 20 by their numbers), their x, sizes.
  std::array<int, 3> split_labels{20, 19, 18};
  float split_label_x = -15;
  float split_label_size = 18;
  float split_value_size = 18;
};

// The sounds of a title by what they are for; an empty name means the title has none.
struct SoundFiles {
  std::string play, card_clear, card_new, spot_select, spot_deselect, spot_disabled;
  std::array<std::string, 4> launcher_music;
  std::string launcher_default, launcher_special, flint_breathe, pan_sizzle;
  std::array<std::string, 10> ball_hit;
  std::string ball_hit_special, ball_miss;
  std::array<std::string, 10> bet;
  std::string bet_max;
  std::array<std::string, 3> win;
};

// A title pack: its key, layout, timings, fonts, texts, sounds and skin.
struct Title {
  std::string title;
  std::string font_card, font_ticket, font_launcher, font_message;
  struct Card {
    Point position;
    std::vector<std::string> message_list;  // locale ids; rotated 3000 ms apart when `rotate`
    bool rotate = false;
    float message_font = 30;
    Point message_offset;
    Point message_text{140, 110};
    int column_count = 9;
    float spot_width = 46, spot_height = 46, padding_x = 8, padding_y = 8;
    int spot_count = 80;
    double shuffle_delay = 100;
    int shuffle_count = 7;
    bool split_enabled = false;
    Point split_top_position, split_bottom_position, split_widget_position;
    Point split_count_shift;    // added to the count texts' places
    float split_count_up = 25;  // the count texts redrawn this much above the indicator
    float spot_text_offset = 0;
    bool spot_marks = false;  // the spots show the draw's hit and miss marks
    ColorPair spot_default{{0, 0, 0}, {1, 1, 1}};
  } card;
  struct Ticket {
    Point position;
    HeaderType type = HeaderType::Font;
    float pick_font = 20, pick_width = 100, pick_height = 20, pick_offset = 5;
    Point pick{-57, -100};
    float pick_position = 4, payout_position = 75, payout_drop = 4;
    Point header{0, -122};
    float marker_y = -96;
    ColorPair header_color{{1, 1, 1}, {0.25f, 0.25f, 0.25f}};
    ColorPair text_color{{1, 1, 1}, {0.25f, 0.25f, 0.25f}};
    double hit_sound_delay = 350;
    float pick_text_offset_x = 0, pick_text_offset_y = 0;
    float step() const { return pick_height + pick_offset; }
  } ticket;
  struct Launcher {
    Point position;
    double default_delay = 200, special_delay = 1000;
    float ball_width = 59, ball_height = 59, ball_font = 26, start_position = 85;
    Point ball_text;
    ColorPair ball_default_color{{1, 1, 1}, {0.25f, 0.25f, 0.25f}};
    ColorPair ball_special_color{{1, 1, 0.4f}, {0.25f, 0.1f, 0}};
    FlightStyle flight = FlightStyle::Machine;
    std::optional<Rgb> ball_tint;  // the plain ball's tint
    double pan_sizzle_at = 1500;
  } launcher;
  float console_x = 0;
  Point logo;
  Point special_sprite;
  float sprite_xScale = 1;
  double auto_timeout = 1000;
  std::int64_t modifier = 25;
  SpecialText special_text = SpecialText::None;
  std::vector<std::vector<std::int64_t>> paytable;  // the default; the game record's replaces it
  SoundFiles sounds;
  Skin skin;
};

// The title's sounds, loaded once for the run from its folder; null where it has none.
struct Sounds {
  platform::audio::SoundPtr play, card_clear, card_new, spot_select, spot_deselect, spot_disabled;
  std::array<platform::audio::SoundPtr, 4> launcher_music;
  platform::audio::SoundPtr launcher_default, launcher_special, flint_breathe, pan_sizzle;
  std::array<platform::audio::SoundPtr, 10> ball_hit;
  platform::audio::SoundPtr ball_hit_special, ball_miss;
  std::array<platform::audio::SoundPtr, 10> bet;
  platform::audio::SoundPtr bet_max;
  std::array<platform::audio::SoundPtr, 3> win;
};

// A draw position shown as the title's special ball.
struct SpecialBall {
  int index = 0;
};

// What the engine needs of a keno game record, read and checked by `read_game`.
struct GameRecord {
  std::int64_t id = 0;
  std::string index;
  int spot_count = 80, card_split = 40, pick_min = 2, pick_max = 10, ball_count = 20;
  std::vector<SpecialBall> special_list;
  std::vector<std::vector<std::int64_t>> paytable;
  std::vector<std::int64_t> paytable_split;
};

// The record of a game the engine can play, or nothing: 1 <= pick_min <= pick_max <= 10 <=
// spot_count <= 80, 1 <= ball_count <= spot_count, special balls within 1..ball_count, pay
// tables of whole numbers from 0.
std::optional<GameRecord> read_game(const nlohmann::json& game);

// The running configuration of a title: built once for the run at its first visit (with its
// sounds), then updated by each visit from its game record and the player's bets.
struct Config : GameConfig {
  Config() = default;
  Config(const Config&) = delete;  // `t` points into the record itself
  Config& operator=(const Config&) = delete;
  Title pack;                // the title pack as it was at the first visit of the run
  const Title* t = nullptr;  // points at `pack`
  Sounds audio;
  GameRecord game;
  std::vector<std::int64_t> options{1};  // the player's line-bet choices
  std::vector<std::vector<std::int64_t>> paytable;
  std::vector<std::int64_t> paytable_split;
  platform::ObjectPtr keno_background_image;  // the flights push it back behind the creature

  // `<documents>/<title>/<relative>` as text, or "" when it would leave the title's folder.
  std::string file(std::string_view relative) const;
  // The ticket's prize entry for a pick count and a hit count (0 where the table has none).
  std::int64_t pays(int picks, int hits) const;
  // The split prize for 18, 19 or 20 balls in one half (0 where the table has none).
  std::int64_t split_pays(int balls) const;
};

// The running configuration of a title pack, made with its sounds on the first ask of the run.
std::shared_ptr<Config> config_for(const Title& title);

// Plays a sound when the title has it.
void play_sound(const platform::audio::SoundPtr& sound);

}  // namespace app::engine::korvane_keno
