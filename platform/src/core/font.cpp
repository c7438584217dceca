// Font names to TTF files, with per-glyph fallback to DejaVu and Droid Sans Fallback.

#include <SDL_ttf.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string_view>

#include "core/render_internal.hpp"
#include "platform_parts.hpp"

namespace platform {

namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* kDroid = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

// The app's font names and the files that stand in for them, best first.
struct FontEntry {
  std::string_view name;
  std::array<std::string_view, 3> files;
};
constexpr FontEntry kFontTable[] = {
    {"SignPainterNoOS",
     {"DejaVuSansCondensed-BoldOblique.ttf", "DejaVuSans-BoldOblique.ttf", "DejaVuSans-Bold.ttf"}},
    {"GothamBookCondensed", {"DejaVuSansCondensed.ttf", "DejaVuSans.ttf", ""}},
    {"GothamBoldCondensed", {"DejaVuSansCondensed-Bold.ttf", "DejaVuSans-Bold.ttf", ""}},
    {"GothamBook", {"DejaVuSans.ttf", "", ""}},
    {"GothamBold", {"DejaVuSans-Bold.ttf", "", ""}},
    {"CharlemagneStd-Bold", {"DejaVuSerifCondensed-Bold.ttf", "DejaVuSerif-Bold.ttf", ""}},
    {"HappySans", {"DejaVuSans-BoldOblique.ttf", "DejaVuSans-Bold.ttf", ""}},
    {"GrimDisplay", {"DejaVuSerif-Bold.ttf", "", ""}},
    {"GrimBody", {"DejaVuSans.ttf", "", ""}},
};

bool contains_nocase(std::string_view hay, std::string_view needle) {
  auto it = std::search(hay.begin(), hay.end(), needle.begin(), needle.end(),
                        [](char a, char b) { return std::tolower(a) == std::tolower(b); });
  return it != hay.end();
}

bool file_exists(const std::string& path) {
  SDL_RWops* f = SDL_RWFromFile(path.c_str(), "rb");
  if (!f) return false;
  SDL_RWclose(f);
  return true;
}

// How many (font, point size) pairs stay open at once; the longest unused one closes first.
// Texts that grow or shrink in steps pass through many sizes, and each open size holds its
// faces' tables and glyph caches.
constexpr std::size_t kOpenSizes = 24;

// The faces of a chain at one point size, parallel to the chain's files. A fallback face is
// opened only when a glyph is not in the faces before it.
struct SizedFaces {
  std::vector<TTF_Font*> faces;
  std::vector<char> tried;  // whether faces[k] was opened (it may have failed)
  std::uint64_t used = 0;   // when last asked for
};

// The font chain of a name: its own file, then plain DejaVu, then Droid Sans Fallback.
struct FontChain {
  std::vector<std::string> files;
  // Opened faces by point size.
  std::unordered_map<int, SizedFaces> by_size;
};

std::string pick_file(const std::string& name) {
  std::vector<std::string_view> wanted;
  for (const auto& e : kFontTable) {
    if (e.name == name) {
      for (auto f : e.files)
        if (!f.empty()) wanted.push_back(f);
    }
  }
  if (wanted.empty()) {
    // Any other name (system or code fonts): pick by the style its name spells.
    bool bold = contains_nocase(name, "bold");
    if (contains_nocase(name, "mono") || contains_nocase(name, "courier"))
      wanted.push_back(bold ? "DejaVuSansMono-Bold.ttf" : "DejaVuSansMono.ttf");
    if (contains_nocase(name, "condensed"))
      wanted.push_back(bold ? "DejaVuSansCondensed-Bold.ttf" : "DejaVuSansCondensed.ttf");
    wanted.push_back(bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
  }
  for (auto f : wanted) {
    std::string path = std::string(kDejaVu) + std::string(f);
    if (file_exists(path)) return path;
  }
  return std::string(kDejaVu) + "DejaVuSans.ttf";
}

// A stretch of a line drawn in one face of the chain.
struct Run {
  int face = 0;
  std::string text;
};

void close_faces(SizedFaces& sized) {
  for (TTF_Font* f : sized.faces)
    if (f) TTF_CloseFont(f);
}

}  // namespace

// The open fonts, by name and size, and a scratch list of runs.
struct detail::Fonts {
  std::unordered_map<std::string, FontChain> chains;
  std::vector<Run> runs;
  std::uint64_t clock = 0;  // counts requests, for the least recently used size
  std::size_t open_sizes = 0;
  ~Fonts() {
    for (auto& [name, chain] : chains)
      for (auto& [size, sized] : chain.by_size) close_faces(sized);
  }
};

detail::Fonts* detail::make_fonts() {
  if (TTF_WasInit() == 0 && TTF_Init() != 0) spdlog::error("TTF_Init: {}", TTF_GetError());
  return new Fonts;
}
void detail::destroy(Fonts* p) {
  delete p;
}

namespace {

detail::Fonts& fonts() {
  return detail::need(Platform::current().parts().fonts, "fonts");
}

FontChain& chain_for(const std::string& name) {
  auto& chains = fonts().chains;
  auto it = chains.find(name);
  if (it != chains.end()) return it->second;
  FontChain chain;
  std::string primary = pick_file(name);
  chain.files.push_back(primary);
  std::string plain = std::string(kDejaVu) + "DejaVuSans.ttf";
  if (plain != primary && file_exists(plain)) chain.files.push_back(plain);
  if (file_exists(kDroid)) chain.files.push_back(kDroid);
  return chains.emplace(name, std::move(chain)).first->second;
}

// Closes the longest unused open size other than `keep`.
void close_least_used(detail::Fonts& all, const SizedFaces* keep) {
  FontChain* owner = nullptr;
  int size = 0;
  std::uint64_t oldest = UINT64_MAX;
  for (auto& [name, chain] : all.chains)
    for (auto& [ptsize, sized] : chain.by_size)
      if (&sized != keep && sized.used < oldest) {
        oldest = sized.used;
        owner = &chain;
        size = ptsize;
      }
  if (!owner) return;
  close_faces(owner->by_size[size]);
  owner->by_size.erase(size);
  --all.open_sizes;
}

// The faces of a chain at a size, the primary one opened; the others open when asked for.
SizedFaces& faces(const std::string& name, int ptsize) {
  ptsize = std::clamp(ptsize, 1, kMaxFontPixels);
  detail::Fonts& all = fonts();
  FontChain& chain = chain_for(name);
  auto [it, added] = chain.by_size.try_emplace(ptsize);
  SizedFaces& sized = it->second;
  sized.used = ++all.clock;
  if (!added) return sized;
  sized.faces.assign(chain.files.size(), nullptr);
  sized.tried.assign(chain.files.size(), 0);
  if (++all.open_sizes > kOpenSizes) close_least_used(all, &sized);
  return sized;
}

// Face k of a chain at a size, opened on first use; null when its file does not open.
TTF_Font* face_at(const FontChain& chain, SizedFaces& sized, std::size_t k, int ptsize) {
  if (!sized.tried[k]) {
    sized.tried[k] = 1;
    sized.faces[k] = TTF_OpenFont(chain.files[k].c_str(), std::clamp(ptsize, 1, kMaxFontPixels));
    if (!sized.faces[k]) spdlog::warn("font {} failed: {}", chain.files[k], TTF_GetError());
  }
  return sized.faces[k];
}

// The faces of a font at a size, for measuring and drawing a line.
struct LineFaces {
  const FontChain& chain;
  SizedFaces& sized;
  int ptsize;
  TTF_Font* at(std::size_t k) const { return face_at(chain, sized, k, ptsize); }
  std::size_t size() const { return chain.files.size(); }
};

LineFaces line_faces(const std::string& name, int ptsize) {
  SizedFaces& sized = faces(name, ptsize);
  return {chain_for(name), sized, ptsize};
}

// Splits a line into runs by the first face of the chain that has each glyph.
void split_runs(const LineFaces& chain, const std::string& text, std::vector<Run>& out) {
  out.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t start = i;
    char32_t cp = next_code_point(text, i);
    int face = -1;
    for (std::size_t k = 0; k < chain.size(); ++k) {
      TTF_Font* f = chain.at(k);
      if (f && TTF_GlyphIsProvided32(f, cp)) {
        face = static_cast<int>(k);
        break;
      }
    }
    if (face < 0) {  // nobody has it: the first face draws its missing-glyph box
      face = 0;
      while (face < static_cast<int>(chain.size()) && !chain.at(face)) ++face;
      if (face == static_cast<int>(chain.size())) return;
    }
    if (out.empty() || out.back().face != face) out.push_back({face, {}});
    out.back().text.append(text, start, i - start);
  }
}

}  // namespace

char32_t next_code_point(const std::string& s, std::size_t& i) {
  auto c = static_cast<unsigned char>(s[i]);
  int extra = 0;
  char32_t cp = 0;
  if (c < 0x80) {
    ++i;
    return c;
  } else if ((c & 0xE0) == 0xC0) {
    extra = 1, cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2, cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3, cp = c & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  if (i + extra >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    auto cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  i += static_cast<std::size_t>(extra) + 1;
  return cp;
}

int measure_line(const std::string& font, int ptsize, const std::string& text) {
  if (text.empty()) return 0;
  const LineFaces chain = line_faces(font, ptsize);
  auto& runs = fonts().runs;
  split_runs(chain, text, runs);
  int total = 0;
  for (const auto& r : runs) {
    int w = 0, h = 0;
    if (TTF_SizeUTF8(chain.at(r.face), r.text.c_str(), &w, &h) == 0) total += w;
  }
  return total;
}

int line_skip(const std::string& font, int ptsize) {
  const LineFaces chain = line_faces(font, ptsize);
  for (std::size_t k = 0; k < chain.size(); ++k)
    if (TTF_Font* f = chain.at(k)) return TTF_FontLineSkip(f);
  return ptsize;
}

SDL_Surface* render_line(const std::string& font, int ptsize, const std::string& text,
                         SDL_Color color) {
  if (text.empty()) return nullptr;
  const LineFaces chain = line_faces(font, ptsize);
  std::vector<Run> runs;
  split_runs(chain, text, runs);
  if (runs.empty()) return nullptr;
  // Runs share a baseline: the line is as tall as the tallest ascent plus deepest descent.
  int ascent = 0, descent = 0, width = 0;
  std::vector<SDL_Surface*> parts;
  for (const auto& r : runs) {
    TTF_Font* f = chain.at(r.face);
    ascent = std::max(ascent, TTF_FontAscent(f));
    descent = std::max(descent, -TTF_FontDescent(f));
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, r.text.c_str(), color);
    parts.push_back(s);
    if (s) width += s->w;
  }
  int height = std::max(1, ascent + descent);
  SDL_Surface* line = nullptr;
  if (width > 0)
    line = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (line) {
    SDL_FillRect(line, nullptr, SDL_MapRGBA(line->format, color.r, color.g, color.b, 0));
    int x = 0;
    for (std::size_t k = 0; k < runs.size(); ++k) {
      SDL_Surface* s = parts[k];
      if (!s) continue;
      SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
      SDL_Rect dst{x, ascent - TTF_FontAscent(chain.at(runs[k].face)), s->w, s->h};
      SDL_BlitSurface(s, nullptr, line, &dst);
      x += s->w;
    }
  }
  for (SDL_Surface* s : parts)
    if (s) SDL_FreeSurface(s);
  return line;
}

}  // namespace platform
