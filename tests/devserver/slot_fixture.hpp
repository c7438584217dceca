#pragma once

// A dev server for the slot plays: a spin, a forced round and the credits a round's awards add.

#include <string>

#include "fixture.hpp"

namespace devserver::test {

// The titles' game ids.
constexpr std::int64_t kBayrunner = 1;
constexpr std::int64_t kPelmora = 2;

class SlotPlayTest : public ServerTest {
 protected:
  json spin(const std::string& device, std::int64_t line_bet = 1, std::int64_t lines = 25,
            std::int64_t id_game = kBayrunner) {
    return call("/slot_play",
                {{"id", device}, {"id_game", id_game}, {"line_bet", line_bet}, {"lines", lines}});
  }
  void force(const std::string& device, const json& outcome) {
    call("/_control/force", {{"id", device}, {"path", "/slot_play"}, {"outcome", outcome}});
  }
  // The credits of the round's "level" awards.
  static std::int64_t level_credits(const json& results) {
    std::int64_t credits = 0;
    for (const auto& award : results["awards"])
      if (award["name"] == "level") credits += award["credits"].get<std::int64_t>();
    return credits;
  }
  // The gems of the round's awards of one name.
  static std::int64_t award_gems(const json& results, const char* name) {
    std::int64_t gems = 0;
    for (const auto& award : results["awards"])
      if (award["name"] == name) gems += award["gems"].get<std::int64_t>();
    return gems;
  }
};

}  // namespace devserver::test
