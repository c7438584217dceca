/*
 * Builds the blackjack table's configuration once per run and hands the same shared record back
 * afterwards. The record sits in the app's state beside the sound cache, and its pictures and
 * sounds are found through the title's folder. Registering the pack stores the function itself, so
 * nothing is loaded until it is called.
 */
#include "engine/nuv-blackjack/twentyonestandard/config.hpp"

#include "app.hpp"
#include "engine/game_core/packs.hpp"
#include "parameter.hpp"

namespace app::engine::nuv_blackjack::twentyonestandard {

namespace {

constexpr const char* kTitle = "twentyonestandard";

struct Record {
  std::shared_ptr<Config> config;
  game_core::SoundCache sounds;
};

platform::audio::SoundPtr sound(Record& r, const Config& c, const std::string& name) {
  return r.sounds.sound(c.file("audio/" + name));
}

}  // namespace

std::string Config::file(std::string_view relative) const {
  const auto p = game_core::title_file(title, relative);
  return p ? p->string() : std::string();
}

std::shared_ptr<Config> config() {
  Record& r = App::current().state<Record>();
  if (r.config) return r.config;
  auto c = std::make_shared<Config>();
  // Set before the first sound: Config::file builds each path from the title.
  c->title = kTitle;
  const Parameter& p = parameter();
  c->screen_width = p.screen_w;
  c->screen_height = p.screen_h;
  c->center_x = p.screen_w / 2;
  c->center_y = p.screen_h / 2;
  c->console_y = c->center_y - 49;
  Audio& a = c->audio;
  a.card_deal = sound(r, *c, "card-deal.mp3");
  a.card_flip = sound(r, *c, "card-flip.mp3");
  a.chip_collect = sound(r, *c, "chip-collect.mp3");
  a.chip_collect_light = sound(r, *c, "chip-collect-light.mp3");
  a.lose = sound(r, *c, "lose.mp3");
  a.win = sound(r, *c, "win.mp3");
  // Slot i holds bet i + 1: slot 0 loads bet-01.mp3, slot 9 loads bet-10.mp3.
  for (std::size_t i = 0; i < a.bet.size(); ++i)
    a.bet[i] = sound(r, *c, (i < 9 ? "bet-0" : "bet-") + std::to_string(i + 1) + ".mp3");
  // Kept only once it is completely filled.
  r.config = c;
  return c;
}

void register_packs() {
  game_core::packs::add(kTitle, TablePack{config});
}

}  // namespace app::engine::nuv_blackjack::twentyonestandard
