/*
 * Carries one drawn ball from its start point to its landing as a chain of timers and transitions.
 * launch_init waits for the due time and the title's prelude, fly runs the path of the title's
 * flight style, and the last transition of that path calls complete, which reports to the launcher
 * and brings on matched for a hit. Whether the ball hit is read from its spot, so the spot must be
 * marked before the flight starts. Pan flights also share the launcher's row position and depend
 * on the balls flying in draw order.
 */
#include "engine/korvane-keno/lib/ball.hpp"

#include "engine/korvane-keno/lib/launcher.hpp"
#include "engine/korvane-keno/lib/skin.hpp"
#include "parameter.hpp"
#include "platform/transition.hpp"

namespace app::engine::korvane_keno::lib {

namespace gui = assets::gui;
using platform::Easing;
using platform::TweenParams;

namespace {

// The hit highlight follows the landing by this much, unless the title marks at once.
constexpr double kHighlightMs = 300;
// The creature's fire: the fire-ball's flight and the explosion's life.
constexpr double kFireMs = 350;
// Counted from the end of the fire-ball's flight, so the whole effect lasts 350 + 1000 = 1350 ms.
constexpr double kExplosionMs = 1000;

}  // namespace

Ball::Ball(Launcher& launcher, Config& c, int index, BallType type, Spot* spot, float x, float y,
           float, float)
    : index(index), type(type), spot(spot), launcher_(launcher), c_(c) {
  const Title& t = *c.t;
  // Spots are placed relative to the card and balls relative to the launcher, so the target is
  // converted from one group to the other. With the card at x -300, the launcher at -330 and a
  // spot at x 0 that is 40 wide, the result is -300 + 0 + 20 + 4 + 330 = 54.
  projectile.x = t.card.position.x + spot->x + spot->width / 2 + 4 - t.launcher.position.x;
  projectile.y = t.card.position.y + spot->y + spot->height / 2 + 4 - t.launcher.position.y;
  view = platform::display::new_group();
  view->x = x;
  view->y = y;
  view->name = "ball";
  if (type == BallType::Special) {
    // Both pictures of a special ball are the same, so the swap in matched changes only its number
    // colours and its decoration.
    image = skin::ball_special_image(c, index, 0, 0);
    match_image = skin::ball_special_image(c, index, 0, 0);
    match_decoration_sprite = skin::ball_special_match_decoration_sprite(c, index, 0, 0);
    color = t.launcher.ball_special_color;
  } else {
    image = skin::ball_default_image(c, 0, 0);
    if (t.launcher.ball_tint)
      image->set_fill_color(
          {t.launcher.ball_tint->r, t.launcher.ball_tint->g, t.launcher.ball_tint->b, 1});
    match_image = skin::ball_match_image(c, 0, 0);
    match_decoration_sprite = skin::ball_match_decoration_sprite(c, 0, 0);
    color = t.launcher.ball_default_color;
  }
  view->insert(image);
  match_image->visible = false;
  view->insert(match_image);
  match_decoration_sprite->visible = false;
  view->insert(match_decoration_sprite);
  draw_number(color);
}

Ball::~Ball() {
  // Ends the timers first, so no pending step can run on a ball that is being taken apart. The
  // fire and the explosion sit in the launcher's scene view, not in the ball's own group, and have
  // to be removed separately.
  lifetime_.end();
  if (flint_ball) flint_ball->remove_self();
  if (flint_ball_explosion) flint_ball_explosion->remove_self();
  view->remove_self();
}

void Ball::draw_number(const ColorPair& colors) {
  if (text) text->remove_self();
  const Title& t = *c_.t;
  // The number shown is that of the spot, not the ball's draw position `index`.
  text = gui::general::text_shadow({std::to_string(spot->index), 1, 1}, t.launcher.ball_text.x,
                                   t.launcher.ball_text.y, 0, 0, t.font_launcher,
                                   t.launcher.ball_font, colors.foreground, colors.background);
  view->insert(text);
}

void Ball::after(double ms, std::function<void()> fn) {
  platform::timer::perform_with_delay(
      ms, [fn = std::move(fn)](const platform::TimerEvent&) { fn(); }, 1, &lifetime_);
}

// `delay` matters only to the machine style, where it gives the machine time to play before the
// ball leaves. The creature style waits the title's default_delay instead, and the pan style flies
// at once without a launch sound.
void Ball::launch_init(const platform::SpritePtr& machine, const platform::SpritePtr& other,
                       double delay, double due_ms, const platform::SpritePtr& special_sprite) {
  const Title& t = *c_.t;
  const auto launch_sound = [this] {
    play_sound(type == BallType::Special ? c_.audio.launcher_special : c_.audio.launcher_default);
  };
  after(due_ms, [this, machine, other, delay, special_sprite, launch_sound, &t] {
    switch (t.launcher.flight) {
      case FlightStyle::Machine:
        machine->set_sequence("once");
        if (type == BallType::Special) {
          machine->visible = true;
          other->visible = false;
        }
        machine->to_front();
        machine->play();
        after(delay, [this, launch_sound] {
          launch_sound();
          fly();
        });
        break;
      case FlightStyle::Creature:
        // Kept for breathe_fire, which does nothing when the title gave no creature sprite.
        flint = special_sprite;
        after(t.launcher.default_delay, [this, launch_sound] {
          launch_sound();
          fly();
        });
        break;
      case FlightStyle::Pan:
        fly();
        break;
    }
  });
}

void Ball::fly() {
  const Title& t = *c_.t;
  const Parameter& p = parameter();
  const auto land = [this](platform::DisplayObject&) { complete(); };
  switch (t.launcher.flight) {
    case FlightStyle::Machine: {
      // Rises for 600 ms to a point short of the target, then falls for 370 ms: a target x of 130
      // gives a turning point at x 100.
      TweenParams up;
      up.x = projectile.x / 1.3f;
      up.y = -600;
      up.time = 600;
      up.easing = Easing::OutQuad;
      up.on_complete = [this, land](platform::DisplayObject&) {
        TweenParams down;
        down.x = projectile.x;
        down.y = projectile.y;
        down.time = 370;
        down.easing = Easing::InQuad;
        down.on_complete = land;
        platform::transition::to(view, down);
      };
      platform::transition::to(view, up);
      break;
    }
    case FlightStyle::Creature: {
      const bool special = type == BallType::Special;
      // Only a special ball that hit a pick is fired at. Card::spot_process sets the flag this
      // reads.
      if (special && spot->matched) breathe_fire();
      TweenParams up;
      up.x = special ? -10.f : projectile.x / 1.3f;
      up.y = special ? -350.f : -650.f;
      up.x_scale = up.y_scale = 1.8f;
      up.time = 600;
      up.easing = Easing::OutQuad;
      up.on_complete = [this, land, special](platform::DisplayObject&) {
        TweenParams down;
        down.x = projectile.x;
        down.y = projectile.y;
        down.x_scale = down.y_scale = 1;
        down.time = 370;
        // The pause lets a special ball hang at the top, so it lands after 600 + 200 + 370 = 1170
        // ms, an ordinary one after 970.
        down.delay = special ? 200 : 0;
        down.easing = Easing::InQuad;
        down.on_complete = land;
        platform::transition::to(view, down);
      };
      platform::transition::to(view, up);
      break;
    }
    case FlightStyle::Pan: {
      Launcher& l = launcher_;
      // Ball 1 resets the row and every odd ball moves it up by 45, so two balls share a row:
      // balls 1 and 2 get y -115, balls 3 and 4 get -160. A ball flying out of turn would land in
      // the wrong row.
      if (index == 1) l.pan_row_y = -115 + 45;
      if (index % 2 == 1) l.pan_row_y -= 45;
      const float slot_x = index % 2 == 1 ? p.game_r - 585 : p.game_r - 630;
      // Copied now, because later balls may move pan_row_y before this one starts its drop.
      const float slot_y = l.pan_row_y;
      view->x = p.game_l - 460;
      view->y = -p.screen_h + 38 + 336 * (p.screen_h / 640 - 1);
      TweenParams across;
      across.x = slot_x;
      across.rotation = 360;
      across.time = 1000;
      across.on_complete = [this, land, slot_y](platform::DisplayObject&) {
        TweenParams drop;
        drop.y = slot_y;
        drop.time = 1000;
        drop.easing = Easing::OutBounce;
        drop.on_complete = land;
        platform::transition::to(view, drop);
      };
      platform::transition::to(view, across);
      break;
    }
  }
}

// Plays the creature and sends a fire-ball across the scene; its arrival replaces it with the
// explosion, which a timer of the ball then removes. Each pointer is reset after its removal so
// that the destructor does not remove the sprite again.
void Ball::breathe_fire() {
  if (!flint) return;
  flint->set_sequence("once");
  flint->to_front();
  flint->play();
  play_sound(c_.audio.flint_breathe);
  Launcher& l = launcher_;
  flint_ball = skin::ball_fire_sprite(c_, 200, 200);
  flint_ball->set_sequence("loop");
  flint_ball->play();
  l.scene_view.insert(flint_ball);
  TweenParams fire;
  fire.x = 450;
  fire.y = 300;
  fire.time = kFireMs;
  fire.on_complete = [this](platform::DisplayObject&) {
    if (flint_ball) flint_ball->remove_self();
    flint_ball.reset();
    flint_ball_explosion = skin::ball_explode_sprite(c_, 470, 330);
    flint_ball_explosion->x_scale = flint_ball_explosion->y_scale = 2;
    flint_ball_explosion->play();
    launcher_.scene_view.insert(flint_ball_explosion);
    after(kExplosionMs, [this] {
      if (flint_ball_explosion) flint_ball_explosion->remove_self();
      flint_ball_explosion.reset();
    });
  };
  platform::transition::to(flint_ball, fire);
}

// Apart from the pan style, the report goes out before the highlight, which follows 300 ms later
// on the ball's own timer and is dropped if the ball is removed in between.
void Ball::complete() {
  landed = true;
  const Title& t = *c_.t;
  if (spot->matched) {
    if (t.launcher.flight == FlightStyle::Pan)
      matched();
    else
      after(kHighlightMs, [this] { matched(); });
  }
  if (t.launcher.flight == FlightStyle::Creature && launcher_.special_sprite) {
    launcher_.special_sprite->set_sequence("once");
    // The creature goes back first and the background after it; the other way round the creature
    // would end up behind the background.
    launcher_.special_sprite->to_back();
    if (c_.keno_background_image) c_.keno_background_image->to_back();
  }
  launcher_.ball_complete(*this);
}

void Ball::matched() {
  // Swapping foreground and background makes the number stand out on the hit picture.
  draw_number({color.background, color.foreground});
  if (c_.t->launcher.flight == FlightStyle::Pan) {
    image->set_fill_color({1, 0, 0, 1});
    match_decoration_sprite->y -= 35;
    match_decoration_sprite->visible = true;
    match_decoration_sprite->set_sequence("once");
    match_decoration_sprite->play();
    // A weak pointer, so that the listener does not keep alive the sprite it is attached to.
    std::weak_ptr<platform::Sprite> weak = match_decoration_sprite;
    match_decoration_sprite->add_sprite_listener([weak](const platform::SpriteEvent& ev) {
      if (ev.phase != platform::SpritePhase::Ended) return;
      if (auto s = weak.lock()) s->remove_self();
    });
    return;
  }
  image->visible = false;
  match_image->visible = true;
  match_decoration_sprite->visible = true;
  match_decoration_sprite->play();
}

}  // namespace app::engine::korvane_keno::lib
