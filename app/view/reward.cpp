// The gift-card store's catalogue, list views and dialogs.
//
// [SECTION] store state
// [SECTION] catalogue
// [SECTION] list views
// [SECTION] dialogs

#include "view/reward.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "app.hpp"
#include "assets/gui.hpp"
#include "data.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/device.hpp"
#include "platform/transition.hpp"
#include "platform/widgets.hpp"
#include "util/functions.hpp"
#include "util/json.hpp"
#include "view/dialog.hpp"
#include "view/reward_detail.hpp"

namespace app::view::reward {

namespace gui = assets::gui;
namespace uj = util::json;

// [SECTION] store state -------------------------------------------------------------------

namespace detail {

State& state() {
  return App::current().state<State>();
}

Json* list_of(std::string_view name) {
  State& s = state();
  for (std::size_t i = 0; i < kListNames.size(); ++i)
    if (kListNames[i] == name) return &s.lists[i];
  return nullptr;
}

void button_sound() {
  const Data* d = state().data;
  if (d && d->audio.button_press) platform::audio::play(d->audio.button_press);
}

std::string value_line(const Json& record) {
  return dialog::replaced("REWARD_VALUE", "<reward_value>", uj::get_str(record, "value_view"));
}

std::int64_t cost_of(const Json& record) {
  return uj::get_int(record, "cost", 0);
}

}  // namespace detail

using detail::state;

// [SECTION] catalogue ---------------------------------------------------------------------

namespace {

// The list of a category number, or null for a number outside the table.
Json* category_list(std::int64_t category) {
  switch (category) {
    case 0:
      return detail::list_of("misc_list");
    case 1:
      return detail::list_of("dining_list");
    case 2:
      return detail::list_of("clothing_list");
    case 3:
      return detail::list_of("electronics_list");
    case 4:
      return detail::list_of("supermarket_list");
    default:
      return nullptr;
  }
}

}  // namespace

void init(Data& data, HudPtr hud) {
  State& s = state();
  s.data = &data;
  s.hudView = hud;
  load();
}

void load() {
  State& s = state();
  for (Json& l : s.lists)
    if (!l.is_array()) l = Json::array();
  if (!s.data) return;
  const Json& rewards = *s.data->reward_list;
  if (!rewards.is_array()) return;
  for (const Json& record : rewards) {
    if (!record.is_object()) continue;
    const Json& category = uj::field(record, "category");
    if (category.is_number())
      if (Json* l = category_list(uj::as_int(category, -1))) l->push_back(record);
    if (uj::get_bool(record, "featured", false))
      detail::list_of("featured_list")->push_back(record);
    detail::list_of("all_list")->push_back(record);
  }
}

void unload() {
  for (Json& l : state().lists) l = Json::array();
}

const Json& list(std::string_view name) {
  const Json* l = detail::list_of(name);
  return l && l->is_array() ? *l : uj::get_arr(Json(), "");
}

bool listable(const Json& record) {
  if (!record.is_object()) return false;
  for (const char* key : {"id", "sku", "name", "logo", "description", "cost", "value"})
    if (uj::field(record, key).is_null()) return false;
  const Json& cost = record["cost"];
  return cost.is_number() && uj::as_int(cost, -1) >= 0 && record["name"].is_string() &&
         record["logo"].is_string() && record["description"].is_string();
}

std::vector<Json> listed(const Json& source) {
  std::vector<Json> out;
  if (!source.is_array()) return out;
  for (const Json& r : source)
    if (listable(r)) out.push_back(r);
  std::stable_sort(out.begin(), out.end(), [](const Json& a, const Json& b) {
    const std::string na = a["name"].get<std::string>(), nb = b["name"].get<std::string>();
    if (na != nb) return na < nb;
    return detail::cost_of(a) < detail::cost_of(b);
  });
  return out;
}

// [SECTION] list views --------------------------------------------------------------------

namespace {

constexpr float kStripSpacing = 340;
constexpr float kPage = 1020;
constexpr float kPageSlack = 450;
constexpr float kGridSpacingX = 320;
constexpr float kGridSpacingY = 170;

ScrollViewPtr strip(const Json& source) {
  const Parameter& p = parameter();
  platform::ScrollViewOptions opt;
  opt.id = "featured_strip";
  opt.width = p.screenW;
  opt.height = 172;
  opt.x = p.halfW;
  opt.y = p.game_b - 80;
  opt.horizontal_scroll_disabled = true;
  opt.vertical_scroll_disabled = true;
  opt.hide_background = true;
  auto view = platform::widget::new_scroll_view(nullptr, opt);
  const std::vector<Json> cards = listed(source);
  const float y = p.game_b - (platform::device::model() == "iPad" ? 678.f : 630.f);
  for (std::size_t i = 0; i < cards.size(); ++i) {
    auto item = list_item(cards[i]);
    item->x = kStripSpacing * static_cast<float>(i);
    item->y = y;
    view->insert(item);
  }
  view->set_scroll_size(kStripSpacing * static_cast<float>(cards.size()), 172);
  const std::size_t count = cards.size();
  std::weak_ptr<platform::ScrollView> weak = view;
  view->on_scroll = [weak, count](const platform::ScrollEvent& ev) {
    auto v = weak.lock();
    if (!v || !ev.limit_reached) return;
    const float to = strip_page_offset(v->content().x, count, ev.direction);
    platform::TweenParams t;
    t.x = to;
    t.time = 800;
    t.easing = platform::Easing::OutExpo;
    platform::transition::cancel(v->content_ptr().get());
    platform::transition::to(v->content_ptr(), t);
  };
  return view;
}

ScrollViewPtr grid(const Json& source) {
  const Parameter& p = parameter();
  platform::ScrollViewOptions opt;
  opt.id = "category_grid";
  opt.width = 625;
  opt.height = 480;
  opt.x = p.halfW + 110;
  opt.y = p.halfH + 20;
  opt.scroll_height = 700;
  opt.horizontal_scroll_disabled = true;
  opt.hide_background = true;
  auto view = platform::widget::new_scroll_view(nullptr, opt);
  const std::vector<Json> cards = listed(source);
  if (cards.empty()) {
    view->insert(gui::reward::category_noitem_background(160, 85));
  }
  for (std::size_t i = 0; i < cards.size(); ++i) {
    auto item = category_list_item(cards[i]);
    item->x = 160 + kGridSpacingX * static_cast<float>(i % 2);
    item->y = 85 + kGridSpacingY * static_cast<float>(i / 2);
    view->insert(item);
  }
  const float rows = std::ceil(static_cast<float>(cards.size()) / 2.f);
  view->set_scroll_size(625, std::max(700.f, rows * kGridSpacingY));
  platform::stage().top_layer()->insert(view);
  return view;
}

// The gem icon and the cost with thousands commas, left-aligned from `x`.
void insert_cost(platform::Group& g, const Json& record, float x, float y, float size) {
  const Parameter& p = parameter();
  g.insert(gui::general::gem_default_image(x, y));
  auto t = gui::general::text({util::functions::commaInteger(detail::cost_of(record)), 1, 1},
                              x + 20, y, 0, 0, p.boldFont, size, platform::TextAlign::Left);
  t->anchor_x = 0;
  t->x = x + 20;
  g.insert(t);
}

platform::TextPtr left_text(const std::string& s, float x, float y, float width,
                            const std::string& font, float size, float scale = 1) {
  auto t = gui::general::text({s, scale, 1}, x, y, width, 0, font, size, platform::TextAlign::Left);
  return t;
}

gui::Handler redeem_handler(const Json& record) {
  return [record](const platform::TouchEvent&) { redeem_press(record); };
}

float language_scale(float portuguese, float japanese) {
  const std::string& lang = parameter().language;
  if (lang == "portuguese") return portuguese;
  if (lang == "japanese") return japanese;
  return 1;
}

}  // namespace

float strip_page_offset(float x, std::size_t cards, std::string_view direction) {
  // An empty strip counts as one page, so it never moves away from its start.
  const float pages = std::max<float>(1, std::ceil(static_cast<float>(cards) / 3.f));
  const float last = -kPage * (pages - 1);
  if (direction == "left") {
    if (x > last + kPageSlack) return (std::round(x / kPage) - 1) * kPage;
    return 0;
  }
  if (direction == "right") {
    if (x < -kPageSlack) return (std::round(x / kPage) + 1) * kPage;
    return last;
  }
  return x;
}

ScrollViewPtr panel_scroll(const Json& source, Orientation orientation) {
  auto view = orientation == Orientation::Horizontal ? strip(source) : grid(source);
  state().view_scroller = view;
  return view;
}

ScrollViewPtr featured_view() {
  return panel_scroll(list("featured_list"), Orientation::Horizontal);
}

GroupPtr list_item(const Json& record) {
  const Parameter& p = parameter();
  auto g = platform::display::new_group();
  g->name = "reward_item." + uj::get_str(record, "id");
  g->insert(gui::reward::card_image(uj::get_str(record, "logo"), 70, 60));
  g->insert(left_text(uj::get_str(record, "name"), 140, 30, 190, p.boldFont, 22));
  g->insert(left_text(detail::value_line(record), 140, 58, 190, p.thinFont, 20,
                      language_scale(0.9f, 0.85f)));
  insert_cost(*g, record, 150, 88, 22);
  g->insert(gui::reward::redeem_button(text_entry("REDEEM_BUTTON"), "green", 140, 108, 150, 50,
                                       redeem_handler(record), 24));
  g->insert(gui::reward::list_divider_image(335, 76));
  return g;
}

GroupPtr category_list_item(const Json& record) {
  const Parameter& p = parameter();
  auto g = platform::display::new_group();
  g->name = "reward_card." + uj::get_str(record, "id");
  g->insert(gui::reward::category_item_background(0, 0));
  g->insert(gui::reward::card_image(uj::get_str(record, "logo"), -75, -25));
  g->insert(left_text(uj::get_str(record, "name"), -10, -50, 150, p.boldFont, 22));
  g->insert(left_text(detail::value_line(record), -10, -22, 150, p.thinFont, 20,
                      language_scale(0.85f, 0.7f)));
  insert_cost(*g, record, 0, 8, 22);
  g->insert(gui::reward::redeem_button(text_entry("REDEEM_BUTTON"), "green", -20, 25, 140, 44,
                                       redeem_handler(record), 22));
  return g;
}

// [SECTION] dialogs -----------------------------------------------------------------------

void redeem_press(const Json& record) {
  State& s = state();
  detail::button_sound();
  if (!s.data) return;
  if (s.data->player.getGems() < detail::cost_of(record)) {
    dialog::gem_requirement(*s.data);
    return;
  }
  card(record);
}

GroupPtr category_view() {
  return nullptr;
}

void category_button_clicked(const platform::TouchEvent&) {}

GroupPtr card(const Json&) {
  return nullptr;
}

GroupPtr card_details(const Json&) {
  return nullptr;
}

void redeem_force(Data&, HudPtr, platform::Group*) {}

GroupPtr card_final(const Json&) {
  return nullptr;
}

bool redeem_required() {
  return state().redeem_required;
}

GroupPtr redeem_required_view() {
  return state().redeem_required_view.lock();
}

ScrollViewPtr view_scroller() {
  return state().view_scroller.lock();
}

}  // namespace app::view::reward
