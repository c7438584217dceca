// The stand-in painter: rules from the table, and the pictures of each kind painted in
// software into RGBA32 surfaces.
//
// [SECTION] the table and its patterns
// [SECTION] canvas: shapes, gradients and scaled pictures
// [SECTION] the kinds
// [SECTION] sheets and frames
// [SECTION] the painter

#include "core/standin.hpp"

#include <SDL_image.h>
#include <SDL_ttf.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/render_internal.hpp"
#include "platform/digest.hpp"
#include "platform/render.hpp"

namespace platform::standin {

using nlohmann::json;

// [SECTION] the table and its patterns -------------------------------------------------------

namespace {

// Paints a picture for an asset path from a JSON table of rules. Painter::match tries the rules in
// file order and returns a Match holding the kind, the rule's index and the text captured from the
// path. A Job reads the rule's parameters through Table and draws through Canvas into an RGBA32
// surface. paint makes one picture and paint_sheet packs an animation's frames into one; both
// first ask the disk store when it is enabled and write new pictures back. A Match is an index
// into the current table, so it must not be kept across Painter::load.
constexpr const char* kEmojiFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
// The emoji font has one bitmap size; pictures are drawn at it and scaled.
constexpr int kEmojiPixels = 109;
constexpr const char* kBold = "GothamBold";
constexpr float kPi = 3.14159265f;

// params holds the whole JSON entry, including its match and kind, so a digest of it covers
// everything the rule says.
struct Rule {
  std::string pattern;
  Kind kind = Kind::Box;
  json params;
};

// Matches `path` from `pi` against `pat` from `qi`, recording "{name}" captures.
bool match_at(const std::string& pat, std::size_t qi, const std::string& path, std::size_t pi,
              std::vector<std::pair<std::string, std::string>>& caps) {
  // Backtracking matcher. A failed attempt leaves caps as it found it, because the capture branch
  // takes back what it pushed.
  while (qi < pat.size()) {
    char c = pat[qi];
    if (c == '*') {
      // Tries the longest stretch first, then shorter ones down to nothing. A star also runs
      // across slashes.
      for (std::size_t k = path.size() + 1; k-- > pi;) {
        if (match_at(pat, qi + 1, path, k, caps)) return true;
      }
      return false;
    }
    if (c == '{') {
      auto close = pat.find('}', qi);
      // An unclosed brace makes the pattern match no path.
      if (close == std::string::npos) return false;
      std::string name = pat.substr(qi + 1, close - qi - 1);
      // Shortest first, so that "{suit}{rank}" splits "s13" as "s" and "13".
      for (std::size_t end = pi + 1; end <= path.size() && path[end - 1] != '/'; ++end) {
        caps.emplace_back(name, path.substr(pi, end - pi));
        if (match_at(pat, close + 1, path, end, caps)) return true;
        // Taken back before the next, longer try, or caps would hold several values for one name.
        caps.pop_back();
      }
      return false;
    }
    if (pi >= path.size() || path[pi] != c) return false;
    ++qi, ++pi;
  }
  // The pattern has to use up the whole path; matching a prefix is not enough.
  return pi == path.size();
}

// The inverse of kind_name. An unknown word gives Box, which Table::load takes as a reason to drop
// the rule.
Kind parse_kind(const std::string& s) {
  for (Kind k : {Kind::Symbol, Kind::Card, Kind::Ball, Kind::Button, Kind::Flag, Kind::Icon,
                 Kind::Background, Kind::Panel, Kind::Mask, Kind::Wheel})
    if (kind_name(k) == s) return k;
  return Kind::Box;
}

std::string lower(std::string s) {
  // The cast matters: tolower is undefined for negative values, which a plain char can hold for
  // UTF-8 bytes.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// These words are the ones a rule's "kind" is compared with, so changing one here changes which
// table entries load.
std::string_view kind_name(Kind k) {
  switch (k) {
    case Kind::Symbol:
      return "symbol";
    case Kind::Card:
      return "card";
    case Kind::Ball:
      return "ball";
    case Kind::Button:
      return "button";
    case Kind::Flag:
      return "flag";
    case Kind::Icon:
      return "icon";
    case Kind::Background:
      return "background";
    case Kind::Panel:
      return "panel";
    case Kind::Mask:
      return "mask";
    case Kind::Wheel:
      return "wheel";
    case Kind::Box:
      break;
  }
  return "box";
}

// Gives the first capture of that name, or null. The pointer goes into the Match and lasts only as
// long as its fields stay unchanged.
const std::string* Match::field(const std::string& name) const {
  for (const auto& [k, v] : fields)
    if (k == name) return &v;
  return nullptr;
}

// The loaded rules and lookup tables, with typed reads that put up with missing or mistyped
// values. The reads index `rules` by m.rule without a check, so a Match without a rule must be
// turned away first, as paint, paint_sheet and natural_size do.
class Table {
 public:
  // In file order, which is also their priority in Painter::match.
  std::vector<Rule> rules;
  // All start as empty objects, so lookups work, and find nothing, before a table is loaded.
  json colours = json::object(), symbols = json::object(), icons = json::object(),
       flags = json::object(), suits = json::object(), ranks = json::object(),
       states = json::object();
  const json none;  // what an absent parameter reads as
  // Digests of each rule's entry and of the tables every rule may read, for kept pictures'
  // keys (made when first asked for).
  mutable std::vector<std::string> rule_digests;
  mutable std::string shared_digest;

  // Each digest is made once and then kept, and load does not reset them. A reload therefore needs
  // a fresh Table, as Painter::load makes. Editing a rule changes its digest and so the keys of
  // the pictures it paints.
  const std::string& rule_digest(std::size_t i) const {
    if (rule_digests.size() != rules.size()) rule_digests.assign(rules.size(), std::string());
    if (rule_digests[i].empty()) rule_digests[i] = digest::sha256_hex(rules[i].params.dump());
    return rule_digests[i];
  }
  // One digest over all lookup tables: a change to a single colour gives new keys to the pictures
  // of every rule.
  const std::string& shared() const {
    if (shared_digest.empty()) {
      const json all = {colours, symbols, icons, flags, suits, ranks, states};
      shared_digest = digest::sha256_hex(all.dump());
    }
    return shared_digest;
  }

  // False means that the file could not be read or holds no JSON object, and then nothing has been
  // changed. A table without a list of rules still loads, and matches nothing.
  bool load(const std::string& file) {
    std::ifstream in(file);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    // The flags turn exceptions off and allow comments in the file. A syntax error gives a
    // discarded value, which fails the is_object test.
    json j = json::parse(text.str(), nullptr, false, true);
    if (!j.is_object()) {
      spdlog::warn("stand-in table {} is not valid JSON", file);
      return false;
    }
    // A section that is missing or of the wrong type reads as empty.
    auto obj = [&](const json& parent, const char* key) {
      auto it = parent.find(key);
      return it != parent.end() && it->is_object() ? *it : json::object();
    };
    colours = obj(j, "colours");
    symbols = obj(j, "symbols");
    icons = obj(j, "icons");
    flags = obj(j, "flags");
    json cards = obj(j, "cards");
    suits = obj(cards, "suits");
    ranks = obj(cards, "ranks");
    states = obj(j, "states");
    rules.clear();
    auto rs = j.find("rules");
    if (rs == j.end() || !rs->is_array()) return true;
    for (const auto& r : *rs) {
      // Malformed entries are skipped and the rest still load.
      if (!r.is_object()) continue;
      auto m = r.find("match");
      auto k = r.find("kind");
      if (m == r.end() || !m->is_string() || k == r.end() || !k->is_string()) continue;
      Rule rule{m->get<std::string>(), parse_kind(k->get<std::string>()), r};
      // Box stands for a kind word that parse_kind did not know.
      if (rule.kind == Kind::Box) {
        spdlog::warn("stand-in rule {}: unknown kind", rule.pattern);
        continue;
      }
      rules.push_back(std::move(rule));
    }
    return true;
  }

  // A text parameter with "{capture}" replaced; `fallback` when absent.
  std::string text(const Match& m, const char* key, const std::string& fallback = "") const {
    // Looks for a string, then a number, which is cut to a whole number. With no such parameter
    // the capture of the same name serves, then the fallback.
    const json& p = rules[static_cast<std::size_t>(m.rule)].params;
    auto it = p.find(key);
    std::string s = fallback;
    if (it != p.end() && it->is_string())
      s = it->get<std::string>();
    else if (it != p.end() && it->is_number())
      s = std::to_string(it->get<long long>());
    else if (it == p.end()) {
      // A pattern with "{name}" thus needs no "name" parameter. The captured text is returned as
      // it is, without a search for braces.
      if (const std::string* cap = m.field(key)) s = *cap;
      return s;
    }
    // Replaces captures in one pass, so braces inside a captured value are not expanded again.
    // With "value" captured as 25, "chip{value}" becomes "chip25"; an unknown name stays with its
    // braces.
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
      auto close = s[i] == '{' ? s.find('}', i) : std::string::npos;
      if (close != std::string::npos) {
        const std::string* cap = m.field(s.substr(i + 1, close - i - 1));
        if (cap) {
          out += *cap;
          // Lands on the closing brace, which the loop's own step then passes.
          i = close;
          continue;
        }
      }
      out += s[i];
    }
    return out;
  }
  // Needs a JSON true; a string or a number counts as unset.
  bool flag(const Match& m, const char* key) const {
    const json& p = rules[static_cast<std::size_t>(m.rule)].params;
    auto it = p.find(key);
    return it != p.end() && it->is_boolean() && it->get<bool>();
  }
  // Tests for presence alone, so a parameter set to false or null also counts.
  bool has(const Match& m, const char* key) const {
    const json& p = rules[static_cast<std::size_t>(m.rule)].params;
    return p.contains(key);
  }
  // Returns a reference into the rule or to `none`, whose null type fails the is_array, is_number
  // and is_string checks of the callers.
  const json& param(const Match& m, const char* key) const {
    const json& p = rules[static_cast<std::size_t>(m.rule)].params;
    auto it = p.find(key);
    return it == p.end() ? none : *it;
  }
  // Entries that are missing or not strings both read as "", which callers take as unknown.
  static std::string str(const json& table, const std::string& key) {
    auto it = table.find(key);
    return it != table.end() && it->is_string() ? it->get<std::string>() : std::string();
  }

  // Whether the captures make sense for the kind (a card needs a known rank and suit).
  bool accepts(const Match& m) const {
    // A refusal sends Painter::match on to the next rule, so a later and broader pattern can still
    // take the path.
    switch (m.kind) {
      case Kind::Card:
        // Backs and per-frame lists get their look from the rule, so the path need not name a rank
        // and a suit.
        if (flag(m, "back") || has(m, "frame_suits") || has(m, "frame_backs")) return true;
        // The rank is looked up as written and the suit in lower case, the same way card() reads
        // them.
        return !str(ranks, text(m, "rank")).empty() && !str(suits, lower(text(m, "suit"))).empty();
      case Kind::Flag:
        return !str(flags, lower(text(m, "country"))).empty();
      default:
        return true;
    }
  }
};

// [SECTION] canvas: shapes, gradients and scaled pictures ------------------------------------

namespace {

// Channels from 0 to 1 with straight alpha: the colour is not multiplied by it.
struct RGBA {
  float r = 0, g = 0, b = 0, a = 1;
};

RGBA mix(RGBA a, RGBA b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}
RGBA shade(RGBA c, float k) {  // k > 1 lighter (towards white), k < 1 darker
  if (k >= 1) return mix(c, {1, 1, 1, c.a}, std::min(1.f, k - 1));
  return {c.r * k, c.g * k, c.b * k, c.a};
}
// Squeezes the brightness into a middle band: black becomes 0.45 and white 0.75.
RGBA grey_of(RGBA c) {
  float l = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
  l = 0.45f + l * 0.3f;
  return {l, l, l, c.a};
}
float luminance(RGBA c) {
  return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

// A rectangle in surface pixels from its top left corner, with fractions allowed. Insetting by
// more than half a side gives a negative size, which line() and picture() refuse to draw.
struct Box {
  float x = 0, y = 0, w = 0, h = 0;
  float cx() const { return x + w / 2; }
  float cy() const { return y + h / 2; }
  Box inset(float dx, float dy) const { return {x + dx, y + dy, w - 2 * dx, h - 2 * dy}; }
  Box scaled(float kx, float ky) const {
    return {cx() - w * kx / 2, cy() - h * ky / 2, w * kx, h * ky};
  }
  float side() const { return std::min(w, h); }
};

float clamp01(float v) {
  return v < 0 ? 0 : v > 1 ? 1 : v;
}

// Signed distance from a point to a rounded box (negative inside).
float round_box_distance(float px, float py, const Box& b, float r) {
  // Folds the point into one quadrant and measures from the core box that the corner centres span.
  // For a 10 by 10 box at 0, 0 with r = 2, the point 10, 5 gives qx = 2 and qy = -3, so the
  // distance is 2 + 0 - 2 = 0: on the edge.
  float qx = std::fabs(px - b.cx()) - (b.w / 2 - r);
  float qy = std::fabs(py - b.cy()) - (b.h / 2 - r);
  float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

// Draws into a surface it only borrows: the surface must be RGBA32, outlive the canvas and be
// freed by its owner. Shapes compute a cover per pixel and go through each() and blend(); dim and
// smear change the stored pixels directly.
class Canvas {
 public:
  explicit Canvas(SDL_Surface* s) : s_(s) {}
  int w() const { return s_->w; }
  int h() const { return s_->h; }

  // Puts a colour over what is there, with `cover` as the share of the pixel the shape takes.
  // Pixels outside the surface are ignored, so callers may pass points without clipping.
  void blend(int x, int y, RGBA c, float cover) {
    if (x < 0 || y < 0 || x >= s_->w || y >= s_->h) return;
    float sa = clamp01(c.a * cover);
    if (sa <= 0) return;
    Uint8* p = static_cast<Uint8*>(s_->pixels) + static_cast<std::ptrdiff_t>(y) * s_->pitch + x * 4;
    float da = p[3] / 255.f;
    float oa = sa + da * (1 - sa);
    auto ch = [&](int i, float sc) {
      float d = p[i] / 255.f;
      // Dividing by the resulting alpha returns to straight colour. Half-opaque white over opaque
      // black gives 0.5 at alpha 1; over an empty pixel it stays pure white at alpha 0.5.
      float o = oa > 0 ? (sc * sa + d * da * (1 - sa)) / oa : 0;
      p[i] = to_byte(o);
    };
    ch(0, c.r), ch(1, c.g), ch(2, c.b);
    p[3] = to_byte(oa);
  }

  // Fills a rounded box with a vertical gradient from `top` to `bottom`.
  void round_rect(const Box& b, float r, RGBA top, RGBA bottom) {
    // Limited to half the shorter side, beyond which the distance formula no longer describes a
    // rounded box.
    r = std::clamp(r, 0.f, b.side() / 2);
    each(b, [&](int x, int y, float px, float py) {
      // Softens the edge over one pixel: a pixel centre right on the edge gets half cover, one
      // half a pixel inside gets full cover.
      float cover = clamp01(0.5f - round_box_distance(px, py, b, r));
      if (cover > 0) blend(x, y, mix(top, bottom, clamp01((py - b.y) / std::max(1.f, b.h))), cover);
    });
  }
  // A ring of width `t` along the inside edge of a rounded box.
  void round_border(const Box& b, float r, float t, RGBA c) {
    r = std::clamp(r, 0.f, b.side() / 2);
    each(b, [&](int x, int y, float px, float py) {
      float d = round_box_distance(px, py, b, r);
      // The cover of the shape less that of the same shape shrunk by t. With t = 2, a depth of 1
      // gives 1 - 0 and is painted; a depth of 3 gives 1 - 1 and is left alone.
      float cover = clamp01(0.5f - d) - clamp01(0.5f - (d + t));
      if (cover > 0) blend(x, y, c, cover);
    });
  }
  void circle(float cx, float cy, float rad, RGBA top, RGBA bottom) {
    Box b{cx - rad, cy - rad, 2 * rad, 2 * rad};
    each(b, [&](int x, int y, float px, float py) {
      // Distance to the rim, negative inside, so the edge softens just as in round_rect. The
      // gradient runs over the full height of the circle, including parts that lie off the
      // surface.
      float d = std::hypot(px - cx, py - cy) - rad;
      float cover = clamp01(0.5f - d);
      if (cover > 0) blend(x, y, mix(top, bottom, clamp01((py - b.y) / std::max(1.f, b.h))), cover);
    });
  }
  void ring(float cx, float cy, float rad, float t, RGBA c) {
    Box b{cx - rad, cy - rad, 2 * rad, 2 * rad};
    each(b, [&](int x, int y, float px, float py) {
      // As in round_border, the band lies inside `rad`, so a ring does not widen the circle it is
      // drawn on.
      float d = std::hypot(px - cx, py - cy) - rad;
      float cover = clamp01(0.5f - d) - clamp01(0.5f - (d + t));
      if (cover > 0) blend(x, y, c, cover);
    });
  }
  // Diagonal stripes of colour `c` inside a rounded box (a card back's lattice).
  void lattice(const Box& b, float r, float pitch, RGBA c) {
    each(b, [&](int x, int y, float px, float py) {
      float cover = clamp01(0.5f - round_box_distance(px, py, b, r));
      if (cover <= 0) return;
      // u and v repeat every `pitch` along the two diagonals. The 4096 * pitch keeps the second
      // value positive, as fabs would otherwise mirror the stripes where px - py changes sign.
      float u = std::fmod(std::fabs(px - b.x + py - b.y), pitch);
      float v = std::fmod(std::fabs(px - b.x - (py - b.y) + 4096 * pitch), pitch);
      // Stripes run through the middle of each period: full within half a unit of it and gone at
      // one and a half.
      float line = std::max(clamp01(1.5f - std::fabs(u - pitch / 2)),
                            clamp01(1.5f - std::fabs(v - pitch / 2)));
      blend(x, y, c, cover * line);
    });
  }
  // Draws an RGBA32 picture scaled into `dst` (averaging when it shrinks), times `alpha`.
  void picture(SDL_Surface* src, const Box& dst, float alpha = 1) {
    if (!src || dst.w < 1 || dst.h < 1) return;
    // Source pixels per target pixel; above 1 the picture shrinks.
    const float kx = src->w / dst.w, ky = src->h / dst.h;
    // Samples per side of a target pixel: shrinking four times reads 4 by 4. The cap of 6 bounds
    // the work, so stronger shrinking leaves some source pixels unread.
    const int n = std::clamp(static_cast<int>(std::ceil(std::max(kx, ky))), 1, 6);
    const auto* base = static_cast<const Uint8*>(src->pixels);
    each(dst, [&](int x, int y, float px, float py) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
          // px is a pixel's centre, so px - 0.5 is its left edge and the samples spread evenly
          // from there.
          float sx = (px - 0.5f + (i + 0.5f) / n - dst.x) * kx;
          float sy = (py - 0.5f + (j + 0.5f) / n - dst.y) * ky;
          // Pixels on the border of `dst` can have samples outside the picture; they read its
          // nearest edge pixel.
          int ix = std::clamp(static_cast<int>(sx), 0, src->w - 1);
          int iy = std::clamp(static_cast<int>(sy), 0, src->h - 1);
          const Uint8* p = base + static_cast<std::ptrdiff_t>(iy) * src->pitch + ix * 4;
          float pa = p[3] / 255.f;
          // Colours are weighted by their alpha, so the colour stored in transparent pixels does
          // not bleed into the edges.
          r += p[0] * pa, g += p[1] * pa, b += p[2] * pa, a += pa;
        }
      }
      // Nothing visible was sampled, and the division by `a` below would be by zero.
      if (a <= 0) return;
      float cover = a / static_cast<float>(n * n);
      blend(x, y, {r / a / 255.f, g / a / 255.f, b / a / 255.f, alpha}, cover);
    });
  }
  // Multiplies the colour of every pixel in a box by `k` (blink frames).
  void dim(const Box& b, float k) {
    each(b, [&](int x, int y, float, float) {
      Uint8* p =
          static_cast<Uint8*>(s_->pixels) + static_cast<std::ptrdiff_t>(y) * s_->pitch + x * 4;
      // Alpha stays as it is. The cast does not clamp, so `k` has to lie between 0 and 1.
      for (int i = 0; i < 3; ++i) p[i] = static_cast<Uint8>(p[i] * k);
    });
  }
  // Smears a box vertically (a blurred reel symbol).
  void smear(const Box& b, int radius) {
    const int x0 = std::max(0, static_cast<int>(b.x)),
              x1 = std::min(w(), static_cast<int>(b.x + b.w));
    const int y0 = std::max(0, static_cast<int>(b.y)),
              y1 = std::min(h(), static_cast<int>(b.y + b.h));
    // The ranges were clipped to the surface above, so a box lying wholly outside it ends here.
    if (radius < 1 || x1 <= x0 || y1 <= y0) return;
    // A copy of one column, needed because the averages read rows that have already been
    // overwritten.
    std::vector<float> col(static_cast<std::size_t>(y1 - y0) * 4);
    for (int x = x0; x < x1; ++x) {
      for (int y = y0; y < y1; ++y) {
        const Uint8* p =
            static_cast<Uint8*>(s_->pixels) + static_cast<std::ptrdiff_t>(y) * s_->pitch + x * 4;
        float a = p[3] / 255.f;
        float* c = &col[static_cast<std::size_t>(y - y0) * 4];
        // Multiplied by alpha first, so transparent rows do not darken the average; the division
        // by `a` below undoes it.
        c[0] = p[0] * a, c[1] = p[1] * a, c[2] = p[2] * a, c[3] = a;
      }
      for (int y = y0; y < y1; ++y) {
        float acc[4] = {0, 0, 0, 0};
        int n = 0;
        // The window is cut at the box's ends and n counts the rows used. With radius 2 a middle
        // row averages 5 rows and the top one 3, and nothing outside the box is mixed in.
        for (int k = std::max(y0, y - radius); k <= std::min(y1 - 1, y + radius); ++k, ++n)
          for (int i = 0; i < 4; ++i) acc[i] += col[static_cast<std::size_t>(k - y0) * 4 + i];
        Uint8* p =
            static_cast<Uint8*>(s_->pixels) + static_cast<std::ptrdiff_t>(y) * s_->pitch + x * 4;
        float a = acc[3] / n;
        for (int i = 0; i < 3; ++i) p[i] = a > 0 ? to_byte(acc[i] / n / a / 255.f) : 0;
        p[3] = to_byte(a);
      }
    }
  }

  // Calls f(x, y, centre x, centre y) for every pixel of the surface inside `b`.
  template <class F>
  void each(const Box& b, F&& f) {
    // Rounds outwards, so partly covered pixels are visited, and clips to the surface, so dim can
    // write through the coordinates without a check.
    const int x0 = std::max(0, static_cast<int>(std::floor(b.x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(b.y)));
    const int x1 = std::min(s_->w, static_cast<int>(std::ceil(b.x + b.w)));
    const int y1 = std::min(s_->h, static_cast<int>(std::ceil(b.y + b.h)));
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) f(x, y, x + 0.5f, y + 0.5f);
  }

 private:
  SDL_Surface* s_;
};

// Gives a fully transparent surface that the caller must free, or null when SDL cannot make one.
SDL_Surface* new_surface(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (s) SDL_FillRect(s, nullptr, 0);
  return s;
}

// Takes over `s` and frees it even when the conversion fails, so a render call can be passed
// straight in. Null goes through as null.
SDL_Surface* to_rgba(SDL_Surface* s) {
  if (!s) return nullptr;
  SDL_Surface* out = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  return out;
}

// Reads "#rrggbb" or "#rrggbbaa"; without the last pair alpha is 255. A failure returns the
// default colour, opaque black, so `ok` is what tells the two apart. "#ff8000" gives 1, about 0.5,
// and 0.
RGBA parse_hex(const std::string& s, bool& ok) {
  ok = false;
  if (s.size() != 7 && s.size() != 9) return {};
  if (s[0] != '#') return {};
  unsigned v[4] = {0, 0, 0, 255};
  // Three or four bytes, by the length checked above.
  for (std::size_t i = 0; i < (s.size() - 1) / 2; ++i) {
    unsigned byte = 0;
    for (int k = 0; k < 2; ++k) {
      char c = s[1 + i * 2 + k];
      int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
              : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
              : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                          : -1;
      if (d < 0) return {};
      byte = byte * 16 + static_cast<unsigned>(d);
    }
    v[i] = byte;
  }
  ok = true;
  return {v[0] / 255.f, v[1] / 255.f, v[2] / 255.f, v[3] / 255.f};
}

// A title-case label from a file-name word: "bet_max" -> "BET MAX".
std::string label_text(std::string s) {
  for (char& c : s) {
    if (c == '_' || c == '-') c = ' ';
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return s;
}

}  // namespace

// [SECTION] the kinds --------------------------------------------------------------------------

struct Painter::Fonts {
  TTF_Font* emoji = nullptr;
  // Set before the first attempt, so a failed opening is neither repeated nor logged for each
  // picture.
  bool tried = false;
  ~Fonts() {
    // After TTF_Quit the font must no longer be closed through the library, hence the check.
    if (emoji && TTF_WasInit()) TTF_CloseFont(emoji);
  }
  TTF_Font* emoji_font() {
    if (tried) return emoji;
    tried = true;
    // Starts the font library if nobody has yet.
    if (TTF_WasInit() == 0 && TTF_Init() != 0) return nullptr;
    emoji = TTF_OpenFont(kEmojiFont, kEmojiPixels);
    if (!emoji) spdlog::warn("emoji font {} missing: stand-ins draw without pictures", kEmojiFont);
    return emoji;
  }
};

namespace {

// Steps a wave shows on its way out (and again on its way back): about a pixel apart for a
// pulse of a symbol's size, however many frames the sheet has.
constexpr int kWaveSteps = 16;

// The frame of `n` whose picture frame `i` shows under the rule's animation: a wave (pulse,
// glow, spin) comes back the way it went in at most kWaveSteps + 1 steps, a blink has two
// looks. Frames with the same look are painted from the same step, so they share their pixels.
int frame_look(const Table& t, const Match& m, int i, int n) {
  // Applying this to its own result gives the same number, and it must stay so: paint_sheet passes
  // a look to Job::frame, which folds it once more.
  if (n <= 1) return 0;
  // A list of labels gives each frame its own picture, whatever "animate" says.
  if (t.param(m, "frame_labels").is_array()) return i;
  const std::string anim = t.text(m, "animate", "pulse");
  if (anim == "flip") return i;  // the face shows on the way back only
  if (anim == "blink") return i % 2;
  const int half = n / 2;
  // The way back mirrors the way out: of 8 frames, frame 6 looks like frame 2.
  const int step = std::min(i, n - i);
  if (half <= kWaveSteps) return step;
  // Snaps to one of the kWaveSteps + 1 steps and back to a frame number. With 60 frames, half is
  // 30; step 7 gives q = 4 and then frame 8, and step 8 also gives 8, so the two share a picture.
  const long q = std::lround(static_cast<double>(step) * kWaveSteps / half);
  return static_cast<int>(std::lround(static_cast<double>(q) * half / kWaveSteps));
}

// What one paint call needs: the table, the match and the fonts.
struct Job {
  // References only: everything passed in has to outlive the Job, which lives for one paint call.
  const Table& t;
  const Match& m;
  Painter::Fonts& fonts;
  Canvas& cv;
  int frame_index = 0;  // of a sheet whose frames show different cards

  std::string text(const char* key, const std::string& fallback = "") const {
    return t.text(m, key, fallback);
  }

  // Tries a hex value, then a name in the table. The fallback is for an empty name; an unknown one
  // gets its placeholder colour instead.
  RGBA colour(const std::string& name, RGBA fallback) const {
    bool ok = false;
    RGBA c = parse_hex(name, ok);
    if (ok) return c;
    std::string hex = Table::str(t.colours, lower(name));
    if (!hex.empty()) {
      c = parse_hex(hex, ok);
      if (ok) return c;
    }
    if (name.empty()) return fallback;
    Color pc = placeholder_color(name);
    return {pc.r, pc.g, pc.b, 1};
  }

  // A line of text fitted into `b` (centred), in white or the given colour.
  void line(const std::string& s, const Box& b, RGBA c, const char* font = kBold) {
    if (s.empty() || b.w < 2 || b.h < 2) return;
    // The font size follows the box height within 6 to 160, and fit() then scales the result, so
    // long text shrinks to the width.
    int px = std::clamp(static_cast<int>(b.h), 6, 160);
    // Rendered fully opaque; the colour's own alpha is applied once, in fit().
    SDL_Surface* surf =
        to_rgba(render_line(font, px, s, {to_byte(c.r), to_byte(c.g), to_byte(c.b), 255}));
    if (!surf) return;
    fit(surf, b, c.a);
    SDL_FreeSurface(surf);
  }
  // Text with a dark drop shadow, for reading on any colour.
  void shadowed(const std::string& s, const Box& b, RGBA c) {
    // The shadow is drawn first and shifted by an eighteenth of the height, at least one pixel.
    float off = std::max(1.f, b.h / 18);
    line(s, {b.x + off, b.y + off, b.w, b.h}, {0, 0, 0, 0.55f * c.a});
    line(s, b, c);
  }
  // An emoji (or any text of the emoji font) fitted into `b`; false when it cannot be drawn.
  bool emoji(const std::string& s, const Box& b) {
    TTF_Font* f = fonts.emoji_font();
    // False tells the caller to draw something else, such as a first letter.
    if (!f || s.empty()) return false;
    SDL_Surface* surf = to_rgba(TTF_RenderUTF8_Blended(f, s.c_str(), {255, 255, 255, 255}));
    if (!surf) return false;
    fit(surf, b, 1);
    SDL_FreeSurface(surf);
    return true;
  }
  void fit(SDL_Surface* surf, const Box& b, float alpha) {
    // The smaller ratio keeps the proportions and also enlarges: 200 by 50 in a 100 by 100 box
    // takes 0.5 and becomes 100 by 25, centred.
    float k = std::min(b.w / surf->w, b.h / surf->h);
    float w = surf->w * k, h = surf->h * k;
    cv.picture(surf, {b.cx() - w / 2, b.cy() - h / 2, w, h}, alpha);
  }

  // --- kinds

  void symbol(const Box& b) {
    std::string name = text("name");
    std::string key = lower(name);
    // The entry: the file name itself, else the longest entry name inside it.
    const json* entry = nullptr;
    std::size_t best = 0;
    for (auto it = t.symbols.begin(); it != t.symbols.end(); ++it) {
      if (!it->is_object()) continue;
      // An exact name ends the search. Otherwise length decides: with entries "bar" and
      // "triple_bar", the name "triple_bar_gold" takes "triple_bar".
      if (it.key() == key) {
        entry = &*it;
        break;
      }
      if (it.key().size() > best && key.find(it.key()) != std::string::npos) {
        best = it.key().size();
        entry = &*it;
      }
    }
    const std::string emoji_text = entry ? Table::str(*entry, "emoji") : "";
    const std::string big = entry ? Table::str(*entry, "text") : "";
    // Without an entry the name itself is looked up as a colour. An entry that has no colour gets
    // the grey fallback.
    RGBA base = colour(entry ? Table::str(*entry, "colour") : name, {0.4f, 0.4f, 0.5f, 1});
    float r = b.side() * 0.16f;
    cv.round_rect(b, r, shade(base, 1.35f), shade(base, 0.7f));
    cv.round_border(b, r, std::max(1.f, b.side() / 40), {1, 1, 1, 0.7f});
    Box pic{b.x + b.w * 0.1f, b.y + b.h * 0.06f, b.w * 0.8f, b.h * 0.68f};
    Box caption{b.x + b.w * 0.06f, b.y + b.h * 0.76f, b.w * 0.88f, b.h * 0.18f};
    // A "text" in the entry goes before its emoji, and the name's first letter is the last resort.
    if (!big.empty()) {
      shadowed(big, pic.inset(0, pic.h * 0.04f), {1, 1, 1, 1});
    } else if (emoji_text.empty() || !emoji(emoji_text, pic)) {
      shadowed(label_text(name.substr(0, 1)), pic, {1, 1, 1, 1});
    }
    shadowed(name, caption, {1, 1, 1, 1});
    // Comes last, so the plate, its border and the caption are smeared too. A box 140 high
    // averages 10 rows either way.
    if (t.flag(m, "blur")) cv.smear(b, std::max(1, static_cast<int>(b.h / 14)));
  }

  // The entry of a per-frame list parameter for this frame, "" when there is none.
  std::string frame_entry(const char* key, int i) const {
    // The list repeats when there are more frames than entries: frame 4 of a list of 3 reads entry
    // 1. `i` must not be negative, as it is cast to an unsigned index.
    const json& list = t.param(m, key);
    if (!list.is_array() || list.empty()) return "";
    const json& e = list[static_cast<std::size_t>(i) % list.size()];
    return e.is_string() ? e.get<std::string>() : "";
  }

  void card(const Box& b) {
    float r = b.side() * 0.09f;
    // A back's colour by frame ("frame_backs"), else the usual blue.
    const std::string back_colour = frame_entry("frame_backs", frame_index);
    // A colour for this frame is enough to make it a back, even without the "back" flag.
    if (t.flag(m, "back") || !back_colour.empty()) {
      RGBA ink = back_colour.empty() ? RGBA{0.15f, 0.3f, 0.75f, 1} : colour(back_colour, {});
      cv.round_rect(b, r, {0.95f, 0.95f, 0.97f, 1}, {0.88f, 0.88f, 0.92f, 1});
      // Both margins come from the width, so the white edge is equally wide on all sides.
      Box in = b.inset(b.w * 0.08f, b.w * 0.08f);
      cv.round_rect(in, r * 0.7f, shade(ink, 1.2f), shade(ink, 0.65f));
      cv.lattice(in, r * 0.7f, std::max(4.f, in.w / 7), {1, 1, 1, 0.35f});
      cv.round_border(b, r, std::max(1.f, b.side() / 60), {0.3f, 0.3f, 0.35f, 1});
      if (t.flag(m, "question")) shadowed("?", in.scaled(0.7f, 0.5f), {1, 0.85f, 0.2f, 1});
      return;
    }
    // A sheet of faces by frame: "frame_suits" in blocks of "frame_ranks" (without ranks, one
    // suit a frame, drawn without corners).
    std::string rank_key = text("rank"), suit_key = text("suit");
    if (t.has(m, "frame_suits")) {
      const json& ranks = t.param(m, "frame_ranks");
      // With 13 ranks, frame 27 reads suit 27 / 13 = 2 and rank 27 % 13 = 1, counted from 0.
      const int per_suit = ranks.is_array() && !ranks.empty() ? static_cast<int>(ranks.size()) : 1;
      suit_key = frame_entry("frame_suits", frame_index / per_suit);
      rank_key = frame_entry("frame_ranks", frame_index % per_suit);
    }
    // The tables turn the path's spelling into the printed rank and into a suit word, which is
    // compared with fixed names below.
    const std::string rank = Table::str(t.ranks, rank_key);
    const std::string suit = Table::str(t.suits, lower(suit_key));
    const bool red = suit == "heart" || suit == "diamond";
    const char* glyph = suit == "heart"     ? "♥"
                        : suit == "diamond" ? "♦"
                        : suit == "club"    ? "♣"
                                            : "♠";
    RGBA ink = red ? RGBA{0.8f, 0.1f, 0.12f, 1} : RGBA{0.08f, 0.08f, 0.1f, 1};
    cv.round_rect(b, r, {1, 1, 1, 1}, {0.94f, 0.94f, 0.92f, 1});
    cv.round_border(b, r, std::max(1.f, b.side() / 60), {0.45f, 0.45f, 0.5f, 1});
    // No rank to print: the suit alone fills the card, without corners.
    if (rank.empty()) {
      line(glyph, b.scaled(0.7f, 0.6f), ink, "DejaVuSans");
      return;
    }
    const float cw = b.w * 0.26f, chh = b.h * 0.17f;
    line(rank, {b.x + b.w * 0.05f, b.y + b.h * 0.04f, cw, chh}, ink);
    line(glyph, {b.x + b.w * 0.05f, b.y + b.h * 0.04f + chh, cw, chh * 0.8f}, ink, "DejaVuSans");
    // The lower right corner repeats rank over suit upright, measured back from 95 and 96 percent
    // of the card.
    line(rank, {b.x + b.w * 0.95f - cw, b.y + b.h * 0.96f - chh - chh * 0.8f, cw, chh}, ink);
    line(glyph, {b.x + b.w * 0.95f - cw, b.y + b.h * 0.96f - chh * 0.8f, cw, chh * 0.8f}, ink,
         "DejaVuSans");
    line(glyph, b.scaled(0.56f, 0.46f), ink, "DejaVuSans");
  }

  // A card's face without rank or suit (the far side of a turning card).
  void blank_face(const Box& b) {
    float r = b.side() * 0.09f;
    cv.round_rect(b, r, {1, 1, 1, 1}, {0.94f, 0.94f, 0.92f, 1});
    cv.round_border(b, r, std::max(1.f, b.side() / 60), {0.45f, 0.45f, 0.5f, 1});
  }

  RGBA state_colour(const std::string& state, const std::string& number) const {
    // The table maps a path's state words to four looks; a state it does not list is coloured by
    // number.
    std::string s = Table::str(t.states, lower(state));
    if (s == "picked") return {0.2f, 0.45f, 0.9f, 1};
    if (s == "hit") return {0.95f, 0.72f, 0.15f, 1};
    if (s == "missed") return {0.45f, 0.45f, 0.5f, 1};
    if (s == "special") return {0.6f, 0.25f, 0.85f, 1};
    // Open: numbered balls take a colour by their range of fifteen.
    static constexpr RGBA kBands[] = {{0.2f, 0.45f, 0.9f, 1},
                                      {0.85f, 0.2f, 0.2f, 1},
                                      {0.55f, 0.55f, 0.6f, 1},
                                      {0.2f, 0.65f, 0.3f, 1},
                                      {0.95f, 0.7f, 0.1f, 1}};
    // atoi gives 0 for text that is not a number, which leads to the next line's test failing and
    // the first character choosing a colour.
    int n = std::atoi(number.c_str());
    // 1 to 15 take the first colour, 16 to 30 the second, and 76 starts over with the first.
    if (n > 0) return kBands[((n - 1) / 15) % 5];
    if (!number.empty()) return kBands[static_cast<unsigned char>(number[0]) % 5];
    return {0.92f, 0.92f, 0.9f, 1};
  }

  void ball(const Box& b) {
    const std::string number = text("number");
    // Presence decides, so a rule with an empty "text" paints a ball without its number.
    std::string label = t.has(m, "text") ? text("text") : number;
    // "07" reads as 7 on a ball.
    if (!label.empty() && label.size() > 1 && label[0] == '0' &&
        std::isdigit(static_cast<unsigned char>(label[1])))
      label.erase(0, 1);
    const std::string state = text("state");
    const std::string shape = text("shape", "circle");
    if (shape == "plate") {
      // Lit when the table maps the state to "hit", or when the path has no state.
      const bool on = Table::str(t.states, lower(state)) == "hit" || state.empty();
      float r = b.side() * 0.18f;
      cv.round_rect(b, r, {0.12f, 0.1f, 0.1f, 1}, {0.05f, 0.04f, 0.04f, 1});
      RGBA ink = state_colour(state, "");
      // Plates that act as a display, with a single digit, a colon or an on/off state, use a lit
      // and an unlit red instead of the state's colour.
      if (state == "on" || state == "off" || number.size() == 1 || label == ":") {
        ink = on ? RGBA{1, 0.25f, 0.15f, 1} : RGBA{0.35f, 0.12f, 0.1f, 1};
      }
      // A plate without a label shows its colour as a filled block.
      if (label.empty()) {
        cv.round_rect(b.inset(b.w * 0.15f, b.h * 0.15f), r, ink, shade(ink, 0.7f));
      } else {
        line(label, b.inset(b.w * 0.08f, b.h * 0.1f), ink);
      }
      return;
    }
    // Half a pixel less than the box allows, so the softened rim stays inside it.
    const float rad = b.side() / 2 - 0.5f;
    RGBA c = state_colour(state, number);
    // A colour in the rule replaces the one chosen from state and number.
    if (t.has(m, "colour")) c = colour(text("colour"), c);
    if (shape == "chip") {
      // The number is tried as a colour name first, then with "chip" in front: 25 looks for "25"
      // and then "chip25".
      c = colour(Table::str(t.colours, number).empty() ? "chip" + number : number, c);
      cv.circle(b.cx(), b.cy(), rad, shade(c, 1.2f), shade(c, 0.8f));
      // Eight spots, 45 degrees apart, near the rim.
      for (int k = 0; k < 8; ++k) {
        float a = kPi * 2 * k / 8;
        cv.circle(b.cx() + std::cos(a) * rad * 0.82f, b.cy() + std::sin(a) * rad * 0.82f,
                  rad * 0.12f, {1, 1, 1, 0.9f}, {1, 1, 1, 0.9f});
      }
      cv.circle(b.cx(), b.cy(), rad * 0.6f, {1, 1, 1, 1}, {0.9f, 0.9f, 0.9f, 1});
      line(label, Box{b.cx() - rad * 0.45f, b.cy() - rad * 0.3f, rad * 0.9f, rad * 0.6f},
           {0.1f, 0.1f, 0.1f, 1});
      return;
    }
    cv.circle(b.cx(), b.cy(), rad, shade(c, 1.3f), shade(c, 0.65f));
    cv.ring(b.cx(), b.cy(), rad, std::max(1.f, rad / 14), shade(c, 0.5f));
    if (!label.empty()) {
      // A pale ball carries its dark label directly; others get a white disc underneath so that it
      // reads.
      const bool plain = luminance(c) > 0.75f;
      if (!plain) cv.circle(b.cx(), b.cy(), rad * 0.58f, {1, 1, 1, 1}, {0.9f, 0.9f, 0.9f, 1});
      Box lb{b.cx() - rad * 0.46f, b.cy() - rad * 0.34f, rad * 0.92f, rad * 0.68f};
      line(label, lb, {0.1f, 0.1f, 0.12f, 1});
    }
    // A highlight towards the top left.
    cv.circle(b.cx() - rad * 0.38f, b.cy() - rad * 0.42f, rad * 0.16f, {1, 1, 1, 0.55f},
              {1, 1, 1, 0.2f});
  }

  void button(const Box& full) {
    const std::string state = text("state", "default");
    RGBA c = colour(text("colour"), {0.3f, 0.45f, 0.8f, 1});
    // Leaves a small margin, at least one pixel, around the plate and its shadow.
    Box b = full.inset(std::max(1.f, full.w * 0.02f), std::max(1.f, full.h * 0.03f));
    float shift = 0;
    if (state == "disabled") c = grey_of(c);
    if (state == "pressed") {
      // A pressed button is darker, sits lower and has no shadow.
      c = shade(c, 0.62f);
      shift = std::max(1.f, b.h * 0.05f);
    }
    float r = std::min(b.side() * 0.28f, 28.f);
    // Shadow below the plate, then the plate with a glossy top half.
    Box shadow{b.x, b.y + b.h * 0.06f, b.w, b.h * 0.94f};
    if (state != "pressed") cv.round_rect(shadow, r, {0, 0, 0, 0.35f}, {0, 0, 0, 0.35f});
    // The plate takes 94 percent of the height, which leaves room for the shadow or the shift. At
    // height 100 the plate covers 0 to 94, the shadow 6 to 100, and a pressed plate 5 to 99.
    Box plate{b.x, b.y + shift, b.w, b.h * 0.94f};
    cv.round_rect(plate, r, shade(c, 1.3f), shade(c, 0.75f));
    Box gloss = plate.inset(plate.w * 0.04f, plate.h * 0.06f);
    // The gloss covers the upper part of the plate and fades downwards.
    gloss.h *= 0.45f;
    cv.round_rect(gloss, r * 0.8f, {1, 1, 1, 0.35f}, {1, 1, 1, 0.08f});
    cv.round_border(plate, r, std::max(1.f, b.side() / 30), shade(c, 0.55f));
    // A glyph wins over a label and is drawn as written, while a label goes through label_text.
    const std::string glyph = text("glyph");
    const std::string label = text("label");
    RGBA ink = state == "disabled" ? RGBA{0.85f, 0.85f, 0.85f, 1} : RGBA{1, 1, 1, 1};
    if (!glyph.empty())
      shadowed(glyph, plate.scaled(0.6f, 0.55f), ink);
    else if (!label.empty())
      shadowed(label_text(label), plate.scaled(0.8f, 0.4f), ink);
  }

  void flag(const Box& b) {
    const std::string code = Table::str(t.flags, lower(text("country")));
    std::string pair;
    // Each letter becomes a regional indicator symbol, and an emoji font shows a pair of them as a
    // flag. The codes must consist of ASCII letters, since 'A' is subtracted.
    for (char ch : code) {
      char32_t cp =
          0x1F1E6 + static_cast<char32_t>(std::toupper(static_cast<unsigned char>(ch)) - 'A');
      // The four bytes of a UTF-8 character above U+FFFF. 'F' is 0x1F1E6 + 5 = 0x1F1EB and becomes
      // F0 9F 87 AB.
      pair += static_cast<char>(0xF0 | (cp >> 18));
      pair += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      pair += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      pair += static_cast<char>(0x80 | (cp & 0x3F));
    }
    // If the emoji cannot be drawn, the code is written on a plain plate.
    if (!emoji(pair, b.inset(b.w * 0.04f, b.h * 0.04f))) {
      cv.round_rect(b, b.side() * 0.12f, {0.85f, 0.85f, 0.88f, 1}, {0.7f, 0.7f, 0.75f, 1});
      line(code, b.scaled(0.7f, 0.5f), {0.1f, 0.1f, 0.2f, 1});
    }
  }

  void icon(const Box& b) {
    const std::string name = text("icon");
    const std::string e = Table::str(t.icons, lower(name));
    if (t.has(m, "backdrop")) {  // a tile of a repeated background: the picture small and faint
      cv.round_rect(b, 0, colour(text("backdrop"), {0.1f, 0.12f, 0.3f, 1}),
                    colour(text("backdrop"), {0.1f, 0.12f, 0.3f, 1}));
      Box pic = b.scaled(0.4f, 0.4f);
      SDL_Surface* surf = nullptr;
      // Without the font or the emoji the tile keeps just its backdrop.
      if (TTF_Font* f = fonts.emoji_font())
        surf = to_rgba(TTF_RenderUTF8_Blended(f, e.c_str(), {255, 255, 255, 255}));
      if (surf) {
        fit(surf, pic, 0.25f);
        SDL_FreeSurface(surf);
      }
      return;
    }
    RGBA disc = colour(text("colour", "#ffffff"), {1, 1, 1, 1});
    disc.a = 0.3f;
    const float rad = b.side() / 2 - 0.5f;
    // Both ends are translucent, so what lies behind the icon shows through the disc.
    cv.circle(b.cx(), b.cy(), rad, {1, 1, 1, 0.45f},
              {disc.r * 0.6f, disc.g * 0.6f, disc.b * 0.7f, 0.35f});
    cv.ring(b.cx(), b.cy(), rad, std::max(1.f, rad / 16), {1, 1, 1, 0.6f});
    Box pic = b.scaled(0.72f, 0.72f);
    // An icon name missing from the table gives an empty emoji, and then the first letter is
    // drawn.
    if (!emoji(e, pic)) shadowed(label_text(name.substr(0, 1)), pic, {1, 1, 1, 1});
  }

  void background(const Box& b) {
    const json& cs = t.param(m, "colours");
    RGBA top{0.15f, 0.25f, 0.5f, 1}, bottom{0.04f, 0.07f, 0.18f, 1};
    // Anything but a list of exactly two strings keeps the blue defaults.
    if (cs.is_array() && cs.size() == 2 && cs[0].is_string() && cs[1].is_string()) {
      top = colour(cs[0].get<std::string>(), top);
      bottom = colour(cs[1].get<std::string>(), bottom);
    }
    const json& alpha = t.param(m, "alpha");
    // Scales both ends, so the gradient keeps its shape while it turns translucent.
    if (alpha.is_number()) top.a *= alpha.get<float>(), bottom.a *= alpha.get<float>();
    cv.round_rect(b, 0, top, bottom);
    // Soft light from the top centre, so a full screen is not one flat tone.
    cv.circle(b.cx(), b.y, std::max(b.w, b.h) * 0.55f, {1, 1, 1, 0.07f}, {1, 1, 1, 0});
  }

  void panel(const Box& b) {
    if (t.has(m, "strike")) strike(b);
    // Returns after the stroke, so a transparent panel can consist of the stroke alone, or of
    // nothing.
    if (t.flag(m, "transparent")) return;
    RGBA c = colour(text("colour"), {0.12f, 0.16f, 0.35f, 1});
    float r = std::min(b.side() * 0.18f, 24.f);
    cv.round_rect(b, r, shade(c, 1.15f), shade(c, 0.8f));
    // The border is on unless the rule has a "border" other than true.
    const bool border = !t.has(m, "border") || t.flag(m, "border");
    if (border && b.side() >= 6) {
      float th = std::clamp(b.side() / 30, 1.f, 5.f);
      // The border's alpha stays at 0.8 or more, so a faint panel still shows its outline.
      cv.round_border(b, r, th, {1, 0.85f, 0.4f, std::max(0.8f, c.a)});
    }
    const std::string label = text("label");
    const json& size = t.param(m, "label_size");  // height of the label, a fraction of the box
    // The fraction is held between 0.05 and 0.9, so the label neither vanishes nor fills the whole
    // height.
    const float k = size.is_number() ? std::clamp(size.get<float>(), 0.05f, 0.9f) : 0.5f;
    if (!label.empty()) shadowed(label_text(label), b.scaled(0.82f, k), {1, 1, 1, 1});
  }

  // A slanted stroke from the lower left to the upper right, leaving the rest of the box clear
  // so that what it crosses out still reads.
  void strike(const Box& b) {
    const RGBA c = colour(text("strike"), {0.82f, 0.23f, 0.23f, 1});
    // Starts at 4 percent across and 80 percent down and ends at 96 across and 20 down; dy is
    // negative because y grows downwards.
    const float x0 = b.x + b.w * 0.04f, y0 = b.y + b.h * 0.8f;
    const float dx = b.w * 0.92f, dy = -b.h * 0.6f;
    const float len2 = dx * dx + dy * dy, half = std::max(1.f, b.h * 0.07f);
    cv.each(b, [&](int x, int y, float px, float py) {
      // The position along the stroke of the point nearest to this pixel. Clamping it to 0 to 1
      // gives the stroke round ends.
      const float u = std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.f, 1.f);
      const float d = std::hypot(px - (x0 + u * dx), py - (y0 + u * dy));
      const float cover = clamp01(half + 0.5f - d);
      if (cover > 0) cv.blend(x, y, c, cover);
    });
  }

  void mask(const Box& b) {
    // A mask is opaque white on a clear surface. "rounded" takes 4 percent of the shorter side as
    // its radius, at most 16 pixels, and other words but "ellipse" give square corners.
    const std::string shape = text("shape", "rect");
    if (shape == "ellipse") {
      cv.circle(b.cx(), b.cy(), b.side() / 2, {1, 1, 1, 1}, {1, 1, 1, 1});
    } else {
      cv.round_rect(b, shape == "rounded" ? std::min(b.side() * 0.04f, 16.f) : 0, {1, 1, 1, 1},
                    {1, 1, 1, 1});
    }
  }

  // A prize wheel: `sectors` sectors in the `colours` in turn, sector 1 centred straight up and
  // the others following clockwise, inside a gold rim with a hub; numbered when `numbers` is
  // set (a scene that draws its own figures on the sectors leaves it off).
  void wheel(const Box& b) {
    const json& count = t.param(m, "sectors");
    // A count outside 2 to 60 is clamped; one that is missing or not a whole number becomes 10.
    const int n = count.is_number_integer() ? std::clamp(count.get<int>(), 2, 60) : 10;
    std::vector<RGBA> colours;
    const json& cs = t.param(m, "colours");
    if (cs.is_array())
      for (const json& c : cs)
        if (c.is_string()) colours.push_back(colour(c.get<std::string>(), {0.5f, 0.5f, 0.5f, 1}));
    if (colours.empty()) colours = {{0.82f, 0.23f, 0.23f, 1}, {0.18f, 0.44f, 0.84f, 1}};
    const float cx = b.cx(), cy = b.cy(), rad = b.side() / 2 - 0.5f;
    const float step = 360.f / static_cast<float>(n);
    cv.each(b, [&](int x, int y, float px, float py) {
      const float dx = px - cx, dy = py - cy;
      const float cover = clamp01(0.5f - (std::hypot(dx, dy) - rad));
      if (cover <= 0) return;
      // Degrees clockwise from straight up, shifted so that sector 1 is centred on 0.
      float deg = std::atan2(dx, -dy) * 180.f / kPi + step / 2;
      // Brings the angle into 0 to 360. With 10 sectors, step is 36: straight up gives 0 + 18 and
      // falls in index 0, and 36 degrees to the right gives 54 and index 1.
      deg = std::fmod(deg + 720.f, 360.f);
      // Rounding can carry the quotient up to n, which would be one index too far.
      const int sector = std::min(n - 1, static_cast<int>(deg / step));
      // Runs from 0 on the centre line to step / 2 at the sides, so the shade below goes from 1.1
      // to 0.975.
      const float edge = std::fabs(std::fmod(deg, step) - step / 2);  // from the centre line
      RGBA c = colours[static_cast<std::size_t>(sector) % colours.size()];
      c = shade(c, 1.1f - 0.25f * edge / step);
      cv.blend(x, y, c, cover);
    });
    for (int i = 0; i < n; ++i) {  // spokes on the sector ends
      // Moved back by half a step, as the sectors are centred on the multiples of step.
      const float a = (step * static_cast<float>(i) - step / 2) * kPi / 180.f;
      // Half-pixel steps leave no gaps along the spoke. It begins just outside the hub, whose
      // radius is 0.15.
      for (float r = rad * 0.16f; r < rad; r += 0.5f)
        cv.blend(static_cast<int>(cx + std::sin(a) * r), static_cast<int>(cy - std::cos(a) * r),
                 {1, 0.95f, 0.8f, 1}, 0.8f);
    }
    for (int i = 0; i < n && t.flag(m, "numbers"); ++i) {
      const float a = step * static_cast<float>(i) * kPi / 180.f;
      // Sine goes with x and minus cosine with y, because the angle runs clockwise from straight
      // up.
      const float lx = cx + std::sin(a) * rad * 0.72f, ly = cy - std::cos(a) * rad * 0.72f;
      const float side = rad * 0.26f;
      shadowed(std::to_string(i + 1), {lx - side / 2, ly - side / 2, side, side}, {1, 1, 1, 1});
    }
    // The rim and hub come last and cover the outer and inner ends of the spokes.
    cv.ring(cx, cy, rad, std::max(2.f, rad / 18), {0.95f, 0.78f, 0.25f, 1});
    cv.circle(cx, cy, rad * 0.15f, {1, 0.9f, 0.5f, 1}, {0.75f, 0.55f, 0.15f, 1});
  }

  // "inset": [x, y], fractions of the box left empty on each side.
  Box inset(const Box& whole) const {
    const json& in = t.param(m, "inset");
    // With [0.1, 0] a box 200 wide loses 20 on the left and 20 on the right. A malformed value
    // leaves the box whole.
    if (in.is_array() && in.size() == 2 && in[0].is_number() && in[1].is_number())
      return whole.inset(whole.w * in[0].get<float>(), whole.h * in[1].get<float>());
    return whole;
  }

  // A ring around the picture that brightens with `k` (0: none).
  void glow(const Box& b, float k, float width) {
    // Skips a ring too faint to see, such as at a wave's start.
    if (k <= 0.01f) return;
    RGBA c{1, 0.95f, 0.5f, k};
    // Icons and balls are round, so their glow follows a circle; the other kinds get a rounded
    // border.
    if (m.kind == Kind::Icon || m.kind == Kind::Ball) {
      cv.ring(b.cx(), b.cy(), b.side() / 2, width, c);
    } else {
      cv.round_border(b, std::min(b.side() * 0.18f, 24.f), width, c);
    }
  }

  // Draws the still picture of the kind; animation is added around it in frame().
  void paint(const Box& b) {
    switch (m.kind) {
      case Kind::Symbol:
        symbol(b);
        break;
      case Kind::Card:
        card(b);
        break;
      case Kind::Ball:
        ball(b);
        break;
      case Kind::Button:
        button(b);
        break;
      case Kind::Flag:
        flag(b);
        break;
      case Kind::Icon:
        icon(b);
        break;
      case Kind::Background:
        background(b);
        break;
      case Kind::Panel:
        panel(b);
        break;
      case Kind::Mask:
        mask(b);
        break;
      case Kind::Wheel:
        wheel(b);
        break;
      case Kind::Box:
        break;
    }
  }

  // [SECTION] sheets and frames ------------------------------------------------------------

  // Frame `i` of `n` in `b`: the kind's picture with the step shown by its animation.
  void frame(const Box& whole, int i, int n) {
    const Box b = inset(whole);
    // Kept from before the folding below, since card() picks its suit, rank or back by it.
    frame_index = i;
    // A sheet of different cards shows each still.
    if (n <= 1 || (m.kind == Kind::Card && (t.has(m, "frame_suits") || t.has(m, "frame_backs")))) {
      // A single frame is painted at full size with no animation applied.
      paint(b);
      return;
    }
    i = frame_look(t, m, i, n);
    const float t01 = static_cast<float>(i) / static_cast<float>(n);
    // Of 8 frames, frame 0 gives 0, frame 2 gives 0.5 and frame 4 gives 1.
    const float wave = 0.5f - 0.5f * std::cos(2 * kPi * t01);  // 0 -> 1 -> 0 over the pass
    std::string anim = text("animate", "pulse");
    const json& labels = t.param(m, "frame_labels");
    if (labels.is_array()) {  // one glyph per frame (an LED sheet)
      // Frames beyond the list, or with an entry that is not a string, get an empty label, which
      // ball_label shows unlit.
      const bool has = i < static_cast<int>(labels.size()) && labels[i].is_string();
      ball_label(b, has ? labels[i].get<std::string>() : "");
      return;
    }
    if (anim == "flip" || anim == "spin") {
      // Turning about the vertical axis: the whole picture squashed; a card shows its face
      // once past the edge.
      const float k = std::max(0.08f, std::fabs(std::cos(kPi * t01)));
      const int w = std::max(1, static_cast<int>(std::ceil(b.w)));
      const int h = std::max(1, static_cast<int>(std::ceil(b.h)));
      // Painted upright on its own surface first, because the finished picture, with its text, has
      // to be squashed as a whole.
      SDL_Surface* flat = new_surface(w, h);
      if (!flat) return;
      Canvas turned(flat);
      // The nested Job shares table, match and fonts and differs in its canvas.
      Job sub{t, m, fonts, turned};
      const Box local{0, 0, b.w, b.h};
      // Past the middle a flipping card shows its far side; a spin shows the same picture all the
      // way round.
      if (anim == "flip" && t01 > 0.5f)
        sub.blank_face(local);
      else
        sub.paint(local);
      cv.picture(flat, b.scaled(k, 1));
      SDL_FreeSurface(flat);
    } else if (anim == "blink") {
      paint(b);
      // frame_look has reduced a blink to 0 or 1, and look 1 is the dark one.
      if (i % 2 == 1) cv.dim(b, 0.55f);
    } else if (anim == "glow") {
      paint(b);
      glow(b, 0.9f * wave, std::max(2.f, b.side() / 14));
    } else {  // pulse
      // Grows from 86 percent to full size and back, with the glow strongest at full size.
      paint(b.scaled(0.86f + 0.14f * wave, 0.86f + 0.14f * wave));
      glow(b, 0.6f * wave, std::max(1.f, b.side() / 24));
    }
  }

  void ball_label(const Box& b, const std::string& label) {
    float r = b.side() * 0.18f;
    cv.round_rect(b, r, {0.12f, 0.1f, 0.1f, 1}, {0.05f, 0.04f, 0.04f, 1});
    if (label.empty()) {
      // An unlit digit: an 8 in dark red, which marks the place where a lit label would stand.
      line("8", b.inset(b.w * 0.08f, b.h * 0.1f), {0.35f, 0.12f, 0.1f, 1});
    } else {
      line(label, b.inset(b.w * 0.08f, b.h * 0.1f), {1, 0.25f, 0.15f, 1});
    }
  }
};

}  // namespace

// [SECTION] the painter --------------------------------------------------------------------------

Painter::Painter() : table_(std::make_unique<Table>()), fonts_(std::make_unique<Fonts>()) {}
// Defined here because destroying the two unique_ptr members needs the complete types Table and
// Fonts.
Painter::~Painter() = default;

// The new table replaces the old one even when loading fails, and then it is empty and matches
// nothing. Starting afresh also drops the old digests.
bool Painter::load(const std::string& file) {
  auto t = std::make_unique<Table>();
  bool ok = t->load(file);
  table_ = std::move(t);
  return ok;
}

Match Painter::match(const std::string& path) const {
  Match m;
  for (std::size_t i = 0; i < table_->rules.size(); ++i) {
    const Rule& r = table_->rules[i];
    // Drops the captures of a rule that matched and was then refused.
    m.fields.clear();
    // A leading "*/" also takes a path that starts with the next folder.
    const bool lead = r.pattern.rfind("*/", 0) == 0;
    if (!match_at(r.pattern, 0, path, 0, m.fields) &&
        !(lead && (m.fields.clear(), match_at(r.pattern, 2, path, 0, m.fields))))
      continue;
    // Kind and rule are set before accepts(), which reads the parameters through them.
    m.kind = r.kind;
    m.rule = static_cast<int>(i);
    if (table_->accepts(m)) return m;
  }
  // A fresh Match, so nothing of a refused rule reaches the caller.
  return Match{};
}

std::pair<int, int> Painter::natural_size(const Match& m) const {
  // A result of 0, 0 means that no size is given; a valid one is held within 1 to 4096 a side.
  if (m.rule < 0) return {0, 0};
  const json& s = table_->param(m, "size");
  if (s.is_array() && s.size() == 2 && s[0].is_number() && s[1].is_number()) {
    return {std::clamp(s[0].get<int>(), 1, 4096), std::clamp(s[1].get<int>(), 1, 4096)};
  }
  return {0, 0};
}

// The version goes into every key, so raising it leaves the pictures kept so far unused.
void Painter::keep_on_disk(std::filesystem::path folder, std::size_t budget_bytes, int version) {
  disk_.set_folder(std::move(folder), budget_bytes);
  version_ = version;
}

// Names what decides a picture besides its size and frame, which the callers append. The captures
// need no part of their own, since they follow from the path and the rule's pattern. A change in
// the drawing code shows in none of these, so it needs a new version number.
std::string Painter::cache_key(const Match& m, const std::string& path) const {
  const auto rule = static_cast<std::size_t>(m.rule);
  std::string key = "painter " + std::to_string(version_);
  key.append("|rule ").append(table_->rule_digest(rule));
  key.append("|tables ").append(table_->shared());
  key.append("|path ").append(path);
  return key;
}

SDL_Surface* Painter::paint(const std::string& path, int w, int h, int frame, int frames) {
  Match m = match(path);
  // Null means no picture: no rule takes the path, the size is not positive, or, further down, the
  // surface could not be made. A surface that is returned belongs to the caller.
  if (m.rule < 0 || w <= 0 || h <= 0) return nullptr;
  std::string key;
  if (disk_.enabled()) {
    key = cache_key(m, path);
    key.append("|size ").append(std::to_string(w)).append("x").append(std::to_string(h));
    key.append("|frame ").append(std::to_string(frame)).append("/").append(std::to_string(frames));
    // Found pictures skip the painting and are counted apart from painted ones.
    if (SDL_Surface* kept = disk_.read(key, w, h)) {
      ++read_back_;
      return kept;
    }
  }
  SDL_Surface* s = new_surface(w, h);
  if (!s) return nullptr;
  Canvas cv(s);
  Job job{*table_, m, *fonts_, cv};
  job.frame({0, 0, static_cast<float>(w), static_cast<float>(h)}, frame, frames);
  ++painted_;
  // The key is filled in only while the store is enabled, hence the same test again.
  if (disk_.enabled()) disk_.write(key, s);
  return s;
}

PaintedSheet Painter::paint_sheet(const std::string& path, const std::vector<FrameSize>& frames,
                                  float scale) {
  PaintedSheet out;
  Match m = match(path);
  // No pixels and no frames is the answer for a path without a rule.
  if (m.rule < 0 || frames.empty()) return out;
  // One cell per look and size, laid out in rows about as wide as the cells are tall together.
  const int n = static_cast<int>(frames.size());
  struct Cell {
    int look, w, h;
    SDL_Rect at;
  };
  std::vector<Cell> cells;
  // The cell of each frame, by index; several frames may share one.
  std::vector<std::size_t> cell_of(frames.size());
  double area = 0;
  int widest = 1;
  for (int i = 0; i < n; ++i) {
    const FrameSize& f = frames[static_cast<std::size_t>(i)];
    const int w = std::max(1, static_cast<int>(std::lround(f.w * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(f.h * scale)));
    // Eight pulse frames have the looks 0, 1, 2, 3, 4, 3, 2, 1, so at one size they need 5 cells.
    const int look = frame_look(*table_, m, i, n);
    std::size_t c = 0;
    while (c < cells.size() && !(cells[c].look == look && cells[c].w == w && cells[c].h == h)) ++c;
    if (c == cells.size()) {
      cells.push_back({look, w, h, {}});
      area += static_cast<double>(w) * h;
      widest = std::max(widest, w);
    }
    cell_of[static_cast<std::size_t>(i)] = c;
  }
  // Aims at a square: five cells of 100 by 100 have an area of 50000, whose root rounds up to 224,
  // so two fit in a row and the sheet becomes 200 by 300. A cell wider than 4096 raises the limit
  // to its own width.
  const int row_limit =
      std::max(widest, std::min(4096, static_cast<int>(std::ceil(std::sqrt(area)))));
  int x = 0, y = 0, row_h = 0, sheet_w = 1;
  for (Cell& c : cells) {
    // The x > 0 test keeps a row from being closed while it is still empty.
    if (x > 0 && x + c.w > row_limit) {
      x = 0;
      y += row_h;
      row_h = 0;
    }
    c.at = {x, y, c.w, c.h};
    x += c.w;
    // The tallest cell of a row decides where the next row starts.
    row_h = std::max(row_h, c.h);
    sheet_w = std::max(sheet_w, x);
  }
  const int sheet_h = std::max(1, y + row_h);
  out.frames.reserve(frames.size());
  // Frames with the same look and size receive the same rectangle.
  for (std::size_t c : cell_of) out.frames.push_back(cells[c].at);

  std::string key;
  if (disk_.enabled()) {
    key = cache_key(m, path);
    char head[96];
    // %a writes the scale exactly, in hexadecimal, so two nearly equal scales do not end up with
    // one key.
    std::snprintf(head, sizeof head, "|packed sheet %dx%d scale %a frames", sheet_w, sheet_h,
                  static_cast<double>(scale));
    key.append(head);
    // The layout follows from the frame sizes, so they belong in the key: kept pixels then fit the
    // rectangles just computed.
    for (const FrameSize& f : frames) {
      std::snprintf(head, sizeof head, " %dx%d", f.w, f.h);
      key.append(head);
    }
    if (SDL_Surface* kept = disk_.read(key, sheet_w, sheet_h)) {
      ++read_back_;
      out.pixels = kept;
      return out;
    }
  }
  SDL_Surface* s = new_surface(sheet_w, sheet_h);
  if (!s) {
    // Rectangles without pixels would mislead the caller, so both stay empty.
    out.frames.clear();
    return out;
  }
  Canvas cv(s);
  Job job{*table_, m, *fonts_, cv};
  for (const Cell& c : cells) {
    const Box b{static_cast<float>(c.at.x), static_cast<float>(c.at.y), static_cast<float>(c.w),
                static_cast<float>(c.h)};
    // Passes the look in place of the frame number but the full count n, from which frame() works
    // out the step of the animation.
    job.frame(b, c.look, n);
  }
  ++painted_;
  if (disk_.enabled()) disk_.write(key, s);
  out.pixels = s;
  return out;
}

std::vector<Example> Painter::examples() const {
  std::vector<Example> out;
  for (const Rule& r : table_->rules) {
    auto it = r.params.find("example");
    // Rules without an example path are left out, so the list can be shorter than the table.
    if (it == r.params.end() || !it->is_string()) continue;
    out.push_back({it->get<std::string>(), r.kind,
                   r.params.contains("animate") || r.params.contains("frame_labels")});
  }
  return out;
}

// The public face: kinds, pixels and the contact sheet ------------------------------------------

Kind kind_of(const std::string& path) {
  return standin_painter().match(path).kind;
}

std::vector<std::uint8_t> paint_pixels(const std::string& path, int w, int h, int frame,
                                       int frames) {
  std::vector<std::uint8_t> out;
  SDL_Surface* s = standin_painter().paint(path, w, h, frame, frames);
  if (!s) return out;
  // Tightly packed rows of w * 4 bytes; an empty vector means that nothing was painted.
  out.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  // Copied row by row because a surface's pitch may be larger than w * 4.
  for (int y = 0; y < h; ++y) {
    const auto* row =
        static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
    std::copy(row, row + w * 4, out.begin() + static_cast<std::ptrdiff_t>(y) * w * 4);
  }
  SDL_FreeSurface(s);
  return out;
}

bool write_png(const std::string& path, int w, int h, const std::string& png_path) {
  SDL_Surface* s = standin_painter().paint(path, w, h);
  if (!s) return false;
  // IMG_SavePNG returns 0 on success. The surface is freed either way.
  const bool ok = IMG_SavePNG(s, png_path.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

namespace {

// Draws a small label centred at the top of `b`.
void caption(Canvas& cv, const std::string& text, const Box& b) {
  SDL_Surface* label = to_rgba(render_line("DejaVuSans", 11, text, {230, 230, 235, 255}));
  if (!label) return;
  // Shrinks a long name to the width less 6 pixels, but does not enlarge a short one.
  float k = std::min(1.f, (b.w - 6.f) / static_cast<float>(label->w));
  float lw = label->w * k, lh = label->h * k;
  cv.picture(label, {b.cx() - lw / 2, b.y, lw, lh});
  SDL_FreeSurface(label);
}

// The box an example is shown in, by its kind.
std::pair<int, int> example_size(Kind kind) {
  switch (kind) {
    case Kind::Card:
      return {76, 116};
    case Kind::Button:
      return {150, 70};
    case Kind::Background:
      return {150, 100};
    case Kind::Panel:
      return {150, 80};
    case Kind::Flag:
      return {116, 90};
    default:
      return {116, 116};
  }
}

// Frees `pic` after drawing it. A picture that failed to paint comes in as null and leaves its
// place empty.
void blit(SDL_Surface* pic, SDL_Surface* onto, int x, int y) {
  if (!pic) return;
  SDL_Rect dst{x, y, pic->w, pic->h};
  // Blending lets the sheet's background show through the transparent corners.
  SDL_SetSurfaceBlendMode(pic, SDL_BLENDMODE_BLEND);
  SDL_BlitSurface(pic, nullptr, onto, &dst);
  SDL_FreeSurface(pic);
}

}  // namespace

bool write_contact_sheet(const std::string& png_path) {
  Painter& painter = standin_painter();
  const auto examples = painter.examples();
  if (examples.empty()) return false;
  // Cells of 168 x 150: the example in a 150 x 116 box at a shape its kind suits, and its
  // file name below. Then the sheets: eight frames of each animated rule in a strip.
  constexpr int kCellW = 168, kCellH = 150, kCols = 12;
  // A strip is 8 * 64 + 24 = 536 pixels wide, so the 2016 pixels of a full row hold three of them.
  constexpr int kFrames = 8, kFrame = 60, kStripW = kFrames * (kFrame + 4) + 24, kStripH = 84;
  constexpr int kStrips = kCellW * kCols / kStripW;
  // Rounds up: 13 examples need 2 rows of 12.
  const int rows = (static_cast<int>(examples.size()) + kCols - 1) / kCols;
  int animated = 0;
  for (const auto& e : examples) animated += e.animated;
  const int strip_rows = (animated + kStrips - 1) / kStrips;
  SDL_Surface* sheet = new_surface(kCellW * kCols, kCellH * rows + kStripH * strip_rows);
  if (!sheet) return false;
  SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 40, 42, 50, 255));
  Canvas cv(sheet);
  int strip = 0;
  for (std::size_t i = 0; i < examples.size(); ++i) {
    const Example& e = examples[i];
    const int cx = static_cast<int>(i % kCols) * kCellW, cy = static_cast<int>(i / kCols) * kCellH;
    auto [w, h] = example_size(e.kind);
    // Centred across the cell and within the 116 pixels of picture height, 6 below the cell's top.
    blit(painter.paint(e.path, w, h, 0, 1), sheet, cx + (kCellW - w) / 2, cy + 6 + (116 - h) / 2);
    caption(cv, base_name(e.path), Box{static_cast<float>(cx), cy + 126.f, kCellW, 20});
    if (!e.animated) continue;
    // Strips are counted separately from the examples, as only animated ones have a strip, and
    // they start below the last row of cells.
    const int sx = (strip % kStrips) * kStripW + 12;
    const int sy = kCellH * rows + (strip / kStrips) * kStripH;
    ++strip;
    // Fits the longer side into 60 pixels without enlarging: a card of 76 by 116 comes out at
    // about 39 by 60.
    const float k = std::min(1.f, static_cast<float>(kFrame) / static_cast<float>(std::max(w, h)));
    const int fw = std::max(1, static_cast<int>(w * k)), fh = std::max(1, static_cast<int>(h * k));
    for (int f = 0; f < kFrames; ++f) {
      blit(painter.paint(e.path, fw, fh, f, kFrames), sheet,
           sx + f * (kFrame + 4) + (kFrame - fw) / 2, sy + 4 + (kFrame - fh) / 2);
    }
    caption(cv, base_name(e.path) + ", frames 1-8",
            Box{static_cast<float>(sx), sy + kFrame + 6.f, kStripW - 24.f, 16});
  }
  int rc = IMG_SavePNG(sheet, png_path.c_str());
  SDL_FreeSurface(sheet);
  return rc == 0;
}

}  // namespace platform::standin
