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
#include "view/dialog_detail.hpp"
#include "view/reward_detail.hpp"

namespace app::view::reward {

namespace gui = assets::gui;
namespace uj = util::json;

// [SECTION] store state -------------------------------------------------------------------

namespace detail {

State& state() {
  return App::current().state<State>();
}

// Finds a list by the position of its name: kListNames and State::lists run in parallel, so the
// entry at index i of one belongs to index i of the other. An unknown name gives null.
Json* list_of(std::string_view name) {
  State& s = state();
  for (std::size_t i = 0; i < kListNames.size(); ++i)
    if (kListNames[i] == name) return &s.lists[i];
  return nullptr;
}

void button_sound() {
  // Silent before init has set the data, and also when no button sound is loaded.
  const Data* d = state().data;
  if (d && d->audio.button_press) platform::audio::play(d->audio.button_press);
}

std::string value_line(const Json& record) {
  return dialog::replaced("REWARD_VALUE", "<reward_value>", uj::get_str(record, "value_view"));
}

// A missing cost reads as 0. The list views don't show such a record, because listable asks for a
// cost.
std::int64_t cost_of(const Json& record) {
  return uj::get_int(record, "cost", 0);
}

}  // namespace detail

using detail::state;

// [SECTION] catalogue ---------------------------------------------------------------------

namespace {

// The list of a category number, or null for a number outside the table.
Json* category_list(std::int64_t category) {
  // These numbers come from the catalogue records and don't follow the order of the buttons: misc
  // is 0 here but stands last among the five categories in the dialog.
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

// The category titles, taken once: they stay in the language of the first load.
void take_titles() {
  State& s = state();
  if (s.titles_taken) return;
  // The order has to match kListNames, because category_view takes a button's list name and its
  // title by the same index.
  s.titles = {text_entry("REWARD_FEATURED"),    text_entry("REWARD_DINING"),
              text_entry("REWARD_CLOTHING"),    text_entry("REWARD_ELECTRONICS"),
              text_entry("REWARD_SUPERMARKET"), text_entry("REWARD_MISC"),
              text_entry("REWARD_ALL")};
  s.titles_taken = true;
}

}  // namespace

// The data pointer is stored before load runs, since load reads the catalogue through it and stops
// early without it. The pointer is kept, so `data` has to outlive the store's use of it.
void init(Data& data, HudPtr hud) {
  State& s = state();
  s.data = &data;
  s.hudView = hud;
  take_titles();
  load();
}

// Sorts copies of the catalogue's records into the lists. It appends to what the lists already
// hold, so call unload first when loading again, or the records stand there twice.
void load() {
  State& s = state();
  // Done before the early returns, so the lists are arrays even when there is no data or no
  // catalogue yet.
  for (Json& l : s.lists)
    if (!l.is_array()) l = Json::array();
  if (!s.data) return;
  const Json& rewards = *s.data->reward_list;
  if (!rewards.is_array()) return;
  for (const Json& record : rewards) {
    if (!record.is_object()) continue;
    const Json& category = uj::field(record, "category");
    // One record can land in up to three lists. With category 1 and the featured flag it goes to
    // dining_list, featured_list and all_list; with category 9 and no flag it goes to all_list
    // alone.
    if (category.is_number())
      if (Json* l = category_list(uj::as_int(category, -1))) l->push_back(record);
    if (uj::get_bool(record, "featured", false))
      detail::list_of("featured_list")->push_back(record);
    detail::list_of("all_list")->push_back(record);
  }
}

// Views that are already open keep working, because their cards and redeem handlers hold their own
// copies of the records.
void unload() {
  for (Json& l : state().lists) l = Json::array();
}

const Json& list(std::string_view name) {
  // For a known name the result refers to the list in the store's state, so a later load or unload
  // changes what the caller sees. Copy it, as listed does, to keep it.
  const Json* l = detail::list_of(name);
  return l && l->is_array() ? *l : uj::get_arr(Json(), "");
}

// Decides whether a record has what a card needs. All seven fields must be there and not null; the
// types of name, logo, description and cost are checked as well. A cost of 0 passes and a negative
// one doesn't.
bool listable(const Json& record) {
  if (!record.is_object()) return false;
  for (const char* key : {"id", "sku", "name", "logo", "description", "cost", "value"})
    if (uj::field(record, key).is_null()) return false;
  // Indexing a const object by an absent key is undefined in nlohmann::json, so the loop above has
  // to run first.
  const Json& cost = record["cost"];
  return cost.is_number() && uj::as_int(cost, -1) >= 0 && record["name"].is_string() &&
         record["logo"].is_string() && record["description"].is_string();
}

// Gives the displayable records as copies, by name and then by cost. For example B at 300, A at
// 900 and A at 200 come out as A 200, A 900, B 300. Records equal in both keep their catalogue
// order, thanks to the stable sort.
std::vector<Json> listed(const Json& source) {
  std::vector<Json> out;
  if (!source.is_array()) return out;
  for (const Json& r : source)
    if (listable(r)) out.push_back(r);
  std::stable_sort(out.begin(), out.end(), [](const Json& a, const Json& b) {
    // get would throw for a name that isn't a string; listable has already dropped such records.
    // The comparison goes by bytes, so capital letters sort before small ones.
    const std::string na = a["name"].get<std::string>(), nb = b["name"].get<std::string>();
    if (na != nb) return na < nb;
    return detail::cost_of(a) < detail::cost_of(b);
  });
  return out;
}

// [SECTION] list views --------------------------------------------------------------------

namespace {

constexpr float kStripSpacing = 340;
// One page is three cards of the strip: 3 * 340 = 1020. Change it together with kStripSpacing and
// the 3 in strip_page_offset.
constexpr float kPage = 1020;
// An offset within this distance of an end page counts as being on that page, so the next move
// wraps around.
constexpr float kPageSlack = 450;
constexpr float kGridSpacingX = 320;
constexpr float kGridSpacingY = 170;

// Builds the horizontal row of cards. Unlike grid it puts the view on no layer, and the state
// keeps only a weak handle, so the caller has to insert the result or hold on to it.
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
  // On an iPad the row stands 48 units higher than on other devices.
  const float y = p.game_b - (platform::device::model() == "iPad" ? 678.f : 630.f);
  for (std::size_t i = 0; i < cards.size(); ++i) {
    auto item = list_item(cards[i]);
    item->x = kStripSpacing * static_cast<float>(i);
    item->y = y;
    view->insert(item);
  }
  view->set_scroll_size(kStripSpacing * static_cast<float>(cards.size()), 172);
  const std::size_t count = cards.size();
  // The view owns this callback, so a shared pointer to the view would form a cycle and never let
  // it go.
  std::weak_ptr<platform::ScrollView> weak = view;
  view->on_scroll = [weak, count](const platform::ScrollEvent& ev) {
    auto v = weak.lock();
    // Scroll events that don't report a reached limit are ignored; the others start a tween to the
    // page that strip_page_offset picks.
    if (!v || !ev.limit_reached) return;
    const float to = strip_page_offset(v->content().x, count, ev.direction);
    platform::TweenParams t;
    t.x = to;
    t.time = 800;
    t.easing = platform::Easing::OutExpo;
    // A tween still running from an earlier move would pull the content towards its old target at
    // the same time, so it is stopped first.
    platform::transition::cancel(v->content_ptr().get());
    platform::transition::to(v->content_ptr(), t);
  };
  return view;
}

// Builds the two-column card view of the category dialog and puts it on the stage's top layer
// itself. It is no child of the dialog, so whoever closes the dialog or changes the category has
// to remove it too.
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
  // An empty category shows a placeholder where the first card would stand.
  if (cards.empty()) {
    view->insert(gui::reward::category_noitem_background(155, 85));
  }
  for (std::size_t i = 0; i < cards.size(); ++i) {
    auto item = category_list_item(cards[i]);
    // The remainder picks the column and the quotient the row. Card index 3 is column 1 of row 1,
    // at x = 155 + 320 = 475 and y = 85 + 170 = 255.
    item->x = 155 + kGridSpacingX * static_cast<float>(i % 2);
    item->y = 85 + kGridSpacingY * static_cast<float>(i / 2);
    view->insert(item);
  }
  // An odd last card still needs a full row: 9 cards make 5 rows and a height of 850, while 5
  // cards make 3 rows, 510, which is raised to 700.
  const float rows = std::ceil(static_cast<float>(cards.size()) / 2.f);
  view->set_scroll_size(625, std::max(700.f, rows * kGridSpacingY));
  platform::stage().top_layer()->insert(view);
  return view;
}

// The gem icon and the cost with thousands commas, left-aligned from `x`.
void insert_cost(platform::Group& g, const Json& record, float x, float y, float size,
                 platform::Color color) {
  const Parameter& p = parameter();
  g.insert(gui::general::gem_default_image(x, y));
  auto t = gui::general::text({util::functions::commaInteger(detail::cost_of(record)), 1, 1},
                              x + 20, y, 0, 0, p.boldFont, size, platform::TextAlign::Left);
  // With the anchor at 0, x is the left edge, so short and long costs begin at the same distance
  // from the gem.
  t->anchor_x = 0;
  t->x = x + 20;
  t->set_color(color);
  g.insert(t);
}

// A one-line text whose left edge stands at x, narrowed by `scale`.
platform::TextPtr left_text(const std::string& s, float x, float y, const std::string& font,
                            float size, platform::Color color, float scale = 1) {
  auto t = gui::general::text({s, scale, 1}, x, y, 0, 0, font, size, platform::TextAlign::Left);
  t->anchor_x = 0;
  t->x = x;
  t->set_color(color);
  return t;
}

constexpr platform::Color kStripText{1, 1, 1, 1};
constexpr platform::Color kCardText{0.12f, 0.14f, 0.22f, 1};

gui::Handler redeem_handler(const Json& record) {
  // The record is captured by value: the vector the card was built from is gone by the time the
  // button is tapped.
  return [record](const platform::TouchEvent&) { redeem_press(record); };
}

// Chooses the width factor for the value line by language; others than these two get the full
// width.
float language_scale(float portuguese, float japanese) {
  const std::string& lang = parameter().language;
  if (lang == "portuguese") return portuguese;
  if (lang == "japanese") return japanese;
  return 1;
}

}  // namespace

// Works out where the strip's content should move to, with wrapping at both ends. Seven cards make
// 3 pages, so the last page is at -2040. Going left from -1020 gives (-1 - 1) * 1020 = -2040, and
// left again gives 0. Going right from 0 gives -2040. With one page both directions give 0.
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
  // A direction that is neither left nor right leaves the content where it is.
  return x;
}

ScrollViewPtr panel_scroll(const Json& source, Orientation orientation) {
  auto view = orientation == Orientation::Horizontal ? strip(source) : grid(source);
  // The state remembers just the newest view. Remove an earlier grid before building another,
  // because its handle is overwritten here and the store can't reach it afterwards.
  state().view_scroller = view;
  return view;
}

ScrollViewPtr featured_view() {
  return panel_scroll(list("featured_list"), Orientation::Horizontal);
}

// Lays out one card of the strip. The positions count from the group's own origin, which strip
// places at multiples of kStripSpacing.
GroupPtr list_item(const Json& record) {
  const Parameter& p = parameter();
  auto g = platform::display::new_group();
  g->name = "reward_item." + uj::get_str(record, "id");
  g->insert(gui::reward::card_image(uj::get_str(record, "logo"), 70, 60));
  g->insert(left_text(uj::get_str(record, "name"), 140, 30, p.boldFont, 22, kStripText));
  g->insert(left_text(detail::value_line(record), 140, 58, p.thinFont, 20, kStripText,
                      language_scale(0.9f, 0.85f)));
  insert_cost(*g, record, 150, 88, 22, kStripText);
  g->insert(gui::reward::redeem_button(text_entry("REDEEM_BUTTON"), "green", 140, 108, 150, 50,
                                       redeem_handler(record), 24));
  g->insert(gui::reward::list_divider_image(335, 76));
  return g;
}

// Lays out one card of the grid around its background at 0, 0, so the text starts left of centre
// and the picture stands further left.
GroupPtr category_list_item(const Json& record) {
  const Parameter& p = parameter();
  auto g = platform::display::new_group();
  g->name = "reward_card." + uj::get_str(record, "id");
  g->insert(gui::reward::category_item_background(0, 0));
  g->insert(gui::reward::card_image(uj::get_str(record, "logo"), -75, -25));
  g->insert(left_text(uj::get_str(record, "name"), -10, -50, p.boldFont, 22, kCardText));
  g->insert(left_text(detail::value_line(record), -10, -22, p.thinFont, 20, kCardText,
                      language_scale(0.85f, 0.7f)));
  insert_cost(*g, record, 0, 8, 22, kCardText);
  g->insert(gui::reward::redeem_button(text_entry("REDEEM_BUTTON"), "green", -20, 25, 140, 44,
                                       redeem_handler(record), 22));
  return g;
}

// [SECTION] dialogs -----------------------------------------------------------------------

void redeem_press(const Json& record) {
  State& s = state();
  detail::button_sound();
  if (!s.data) return;
  // Having exactly the cost is enough: 500 gems open a card of 500, while 499 lead to the gem
  // dialog instead.
  if (s.data->player.getGems() < detail::cost_of(record)) {
    dialog::gem_requirement(*s.data);
    return;
  }
  card(record);
}

namespace {

using dialog::Dialog;
using DialogPtr = dialog::DialogPtr;
constexpr platform::Color kWhite{1, 1, 1, 1};
constexpr platform::Color kGrey{0.6f, 0.6f, 0.6f, 1};

// A store dialog: a dimmed backdrop that swallows touches and the body at the screen centre.
DialogPtr open_dialog(const std::string& name, dialog::OnClose on_close = {}) {
  // A dialog needs a Data reference even when the store hasn't been given one, so the
  // application's own data stands in.
  Data* data = state().data ? state().data : &App::current().make_data();
  auto d = std::make_shared<Dialog>(*data, dialog::Dim::Swallow, std::move(on_close));
  d->name = name;
  // The dialog is open before it has any content; the callers fill its body afterwards.
  d->open();
  return d;
}

using dialog::detail::insert_frame;
using dialog::detail::insert_mascot;
// A handler that runs `fn` while the dialog is open.
const auto& while_open = dialog::detail::on_release;

platform::TextPtr label(const gui::Entry& entry, float x, float y, float w, float h,
                        const std::string& font, float size, platform::Color color,
                        platform::TextAlign align = platform::TextAlign::Center) {
  auto t = gui::general::text(entry, x, y, w, h, font, size, align);
  t->set_color(color);
  return t;
}

// A thin separator line of the category column.
void insert_separator(platform::Group& g, float x, float y) {
  auto line = platform::display::new_rect(&g, x, y, 150, 2);
  line->fill = platform::Color{1, 1, 1, 0.5f};
}

}  // namespace

// Builds the category dialog and the grid beside its buttons, starting with all cards. While a
// redemption is required the close handler stays empty, so the frame gets nothing to close the
// dialog with.
GroupPtr category_view() {
  State& s = state();
  const Parameter& p = parameter();
  const bool forced = s.redeem_required;
  // The buttons read the titles from the state, so they have to be there even if init hasn't run.
  take_titles();
  auto d = open_dialog("reward_category");
  gui::Handler close;
  if (!forced)
    close = while_open(d, [](Dialog& dialog) {
      detail::button_sound();
      dialog.close();
      // The grid is on the stage's top layer, outside the dialog, and would stay on screen if only
      // the dialog went.
      if (auto grid = state().view_scroller.lock()) grid->remove_self();
    });
  insert_frame(*d, gui::reward::category_dialog_image(0, 0, close));

  // One column down the left side: featured; the five categories under their heading; all.
  const float left = -430;
  float top = -250;
  // Adds the button for one list and moves `top` down by 52 for whatever follows. The first button
  // is at -250, the five categories run from -152 to 56, and the last button is at 120.
  auto button = [&](std::size_t index) {
    const std::string name(kListNames[index]);
    d->body->insert(gui::reward::category_button(name, s.titles[index], "green", left, top,
                                                 category_button_clicked));
    top += 52;
  };
  button(0);
  insert_separator(*d->body, left + 70, top + 4);
  top += 12;
  d->body->insert(
      label(text_entry("REWARD_CATEGORIES"), left + 70, top + 14, 160, 0, p.boldFont, 22, kWhite));
  top += 34;
  for (std::size_t i = 1; i <= 5; ++i) button(i);
  insert_separator(*d->body, left + 70, top + 4);
  top += 12;
  button(6);

  panel_scroll(list("all_list"), Orientation::Vertical);
  return d;
}

void category_button_clicked(const platform::TouchEvent& event) {
  // The cast gives null when the target is missing or isn't a button, and the press is then
  // ignored.
  const auto* b = dynamic_cast<const platform::Button*>(event.target);
  if (!b) return;
  detail::button_sound();
  // The old grid has to go first, since panel_scroll replaces the handle to it.
  if (auto grid = state().view_scroller.lock()) grid->remove_self();
  // The button's id serves as the list name, so the ids must match the entries of kListNames.
  panel_scroll(list(b->id), Orientation::Vertical);
}

namespace {

// The detail background with the card picture, the name and the value line.
void insert_detail(Dialog& d, const Json& record, float y) {
  const Parameter& p = parameter();
  d.body->insert(gui::reward::detail_background_image(0, y));
  d.body->insert(gui::reward::card_image(uj::get_str(record, "logo"), -170, y));
  d.body->insert(util::functions::newShadowText(uj::get_str(record, "name"), -90, y - 40, 320, 36,
                                                p.boldFont, 28));
  d.body->insert(util::functions::newShadowText(detail::value_line(record), -90, y + 4, 320, 30,
                                                p.thinFont, 24));
}

// The gem background with REWARD_CURRENCY, a gem and the cost.
void insert_gem_row(Dialog& d, const Json& record, float x, float y) {
  const Parameter& p = parameter();
  d.body->insert(gui::reward::gem_background_image(x, y));
  d.body->insert(label(text_entry("REWARD_CURRENCY"), x - 80, y, 120, 0, p.boldFont, 24, kWhite));
  d.body->insert(gui::general::gem_default_image(x + 10, y));
  auto cost = label({util::functions::commaInteger(detail::cost_of(record)), 1, 1}, x + 30, y, 0, 0,
                    p.boldFont, 28, kWhite, platform::TextAlign::Left);
  cost->anchor_x = 0;
  cost->x = x + 30;
  d.body->insert(cost);
}

// A scroll view of the description wrapped to the view's width.
void insert_description(Dialog& d, const Json& record, float y, float w, float h, bool horizontal) {
  // The view is created inside the dialog's body and so goes away with the dialog, unlike the
  // category grid. The text box is as wide as the view, which makes long descriptions wrap and
  // grow downwards.
  const Parameter& p = parameter();
  platform::ScrollViewOptions opt;
  opt.id = "reward_description";
  opt.width = w;
  opt.height = h;
  opt.x = 0;
  opt.y = y;
  opt.hide_background = true;
  opt.horizontal_scroll_disabled = !horizontal;
  auto view = platform::widget::new_scroll_view(d.body.get(), opt);
  platform::TextOptions t;
  t.text = uj::get_str(record, "description");
  t.font = p.thinFont;
  t.size = 22;
  t.box_width = w;
  t.align = platform::TextAlign::Left;
  auto text = platform::display::new_text(nullptr, t);
  text->anchor_x = 0;
  text->anchor_y = 0;
  text->set_color(kWhite);
  view->insert(text);
}

}  // namespace

// Shows one card with its cost and an accept button. The gems aren't compared here; redeem_press
// has done that before it calls this.
GroupPtr card(const Json& record) {
  const Parameter& p = parameter();
  auto d = open_dialog("reward_card_view");
  auto close = while_open(d, [](Dialog& dialog) {
    detail::button_sound();
    dialog.close();
  });
  insert_frame(*d, gui::reward::dialog_image(0, 0, close));
  insert_detail(*d, record, -165);
  insert_description(*d, record, 10, 600, 200, true);
  insert_gem_row(*d, record, -200, 170);
  insert_mascot(*d, -360, -190, false);
  d->body->insert(gui::general::button(text_entry("ACCEPT_BUTTON"), "green", 130, 140, 200, 60,
                                       while_open(d, [record](Dialog& dialog) {
                                         detail::button_sound();
                                         const Json same = record;  // goes with the dialog
                                         // The dialog closes before the next step starts, so the
                                         // two don't lie on top of each other.
                                         dialog.close();
                                         card_final(same);
                                       })));
  (void)p;
  return d;
}

// Shows the description at a larger size. It plays the button sound itself, whereas card leaves
// that to the handler that opens it.
GroupPtr card_details(const Json& record) {
  detail::button_sound();
  auto d = open_dialog("reward_card_details");
  // Shared by the frame and the OK button, so either way out closes the details and opens the card
  // again.
  auto back = while_open(d, [record](Dialog& dialog) {
    detail::button_sound();
    const Json same = record;  // the handler goes with the dialog
    dialog.close();
    card(same);
  });
  insert_frame(*d, gui::reward::dialog_image(0, 0, back));
  d->body->insert(gui::reward::card_image(uj::get_str(record, "logo"), 0, -165));
  insert_description(*d, record, 0, 680, 240, false);
  d->body->insert(gui::general::button(text_entry("OK_BUTTON"), "green", -64, 150, 128, 62, back));
  return d;
}

void redeem_force(Data& data, HudPtr, platform::Group*) {
  State& s = state();
  // The comparison is exact, so the country code has to be in small letters.
  if (parameter().country != "za") return;
  const std::int64_t gems = data.player.getGems();
  // This floor applies besides the price check below: 499 gems force nothing even if a card costs
  // 100, and 500 gems force nothing if the cheapest card costs 600.
  if (gems < 500) return;
  // Forced only while the player can afford a card of the store.
  const std::vector<Json> cards = listed(list("all_list"));
  const bool affordable = std::any_of(cards.begin(), cards.end(),
                                      [gems](const Json& r) { return detail::cost_of(r) <= gems; });
  if (!affordable) return;
  // With the forced view still up, a second call changes nothing, so neither the view nor the
  // notice is stacked twice.
  if (auto open = s.redeem_required_view.lock(); open && !open->removed()) return;
  // Must be set before category_view runs, which reads the flag to decide whether the dialog can
  // be closed.
  s.redeem_required = true;
  s.redeem_required_view = category_view();

  // The notice has its own dialog. Its OK button closes just the notice and leaves the category
  // view open for the player to choose a card.
  auto notice = open_dialog("reward_force_notice");
  const Parameter& p = parameter();
  notice->body->insert(gui::reward::confirmation_background_image(0, 0));
  notice->body->insert(
      label(text_entry("REWARD_CONGRATULATIONS"), 0, -40, 440, 100, p.thinFont, 26, kWhite));
  notice->body->insert(gui::general::button(text_entry("OK_BUTTON"), "green", -64, 30, 128, 62,
                                            while_open(notice, [](Dialog& dialog) {
                                              detail::button_sound();
                                              dialog.close();
                                            })));
  insert_mascot(*notice, -300, 20, true);
}

bool redeem_required() {
  return state().redeem_required;
}

GroupPtr redeem_required_view() {
  // Null when no forced view was opened or when it no longer exists, because the state doesn't
  // keep it alive.
  return state().redeem_required_view.lock();
}

ScrollViewPtr view_scroller() {
  // The view built last by panel_scroll, be it strip or grid, or null once it has been destroyed.
  return state().view_scroller.lock();
}

}  // namespace app::view::reward
