/*
 * Checks the bonus wheel from its arithmetic up to whole rounds played in the overlay. The first
 * tests call the round check, the win, the stopping angle, the slice lookup and the roll-up step
 * directly. The later ones use a fixture that opens the overlay on a simulated clock, presses
 * SPIN, advances time and reads the results from the scene tree, the audio log and the completion
 * events. A round passes through opening fade, idle turn, pull-back, spin, highlight, roll-up and
 * exit delay, and many waits below are sums of those stages. Hiding the overlay early hands over
 * an award that is still owed.
 */
#include "engine/nuv-wheel/lib/wheelbonus.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "app/app_fixture.hpp"
#include "engine/nuv-wheel/basicwheel/config.hpp"
#include "globals.hpp"
#include "locale/locale.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"
#include "platform/widgets.hpp"
#include "util/functions.hpp"

namespace {

namespace wb = app::engine::nuv_wheel::lib::wheelbonus;
namespace audio = platform::audio;
namespace http = platform::http;
using nlohmann::json;
using platform::DisplayObject;

constexpr double kFrame = platform::Runtime::kFrameMs;

// A round as the server sends it: ten credit slices worth 10, 20, ... except the winner.
json round_of(int slice_index, std::int64_t award, double next_poll = 3600) {
  // With slice_index 3 and award 100 the values read 10, 20, 30, 100, 50 and so on up to 100. An
  // index outside 0 to 9 leaves the plain series, with no winner in it.
  json table = json::array();
  for (int i = 0; i < 10; ++i)
    table.push_back(
        {{"award_type", "credits"}, {"award_value", i == slice_index ? award : 10 * (i + 1)}});
  return {{"offer_round", true}, {"server_token", "abc"},
          {"round_index", 12},   {"multiplier", 1},
          {"win_level", 1},      {"slice_count", 10},
          {"table", table},      {"slice_index", slice_index},
          {"next_round", false}, {"next_poll_time", next_poll}};
}

// [SECTION] the round check and the spin's numbers -----------------------------------------------

TEST(WheelRound, PlayableRoundsAreTheOnesTheWheelCanStage) {
  // One change to a playable round and whether the result may still be staged. Playable means a
  // whole slice_index from 0 to 9, a slice_count of 10, at least ten table entries and whole
  // awards from 0 to kMaxAward.
  struct Case {
    const char* what;
    std::function<void(json&)> change;
    bool playable;
  };
  const std::vector<Case> cases = {
      {"as sent", [](json&) {}, true},
      {"slice_index 0", [](json& r) { r["slice_index"] = 0; }, true},
      {"slice_index 9", [](json& r) { r["slice_index"] = 9; }, true},
      {"a whole float index", [](json& r) { r["slice_index"] = 3.0; }, true},
      {"award 0", [](json& r) { r["table"][0]["award_value"] = 0; }, true},
      {"eleven entries",
       [](json& r) {
         // An eleventh entry, even one without award_type, does no harm: the table may be longer
         // than the wheel, but not shorter.
         r["table"].push_back({{"award_value", 1}});
       },
       true},
      {"slice_index 10", [](json& r) { r["slice_index"] = 10; }, false},
      {"slice_index -1", [](json& r) { r["slice_index"] = -1; }, false},
      {"slice_index 2.5", [](json& r) { r["slice_index"] = 2.5; }, false},
      {"slice_index text", [](json& r) { r["slice_index"] = "3"; }, false},
      {"no slice_index", [](json& r) { r.erase("slice_index"); }, false},
      {"slice_count 9", [](json& r) { r["slice_count"] = 9; }, false},
      {"slice_count 12", [](json& r) { r["slice_count"] = 12; }, false},
      {"slice_count text", [](json& r) { r["slice_count"] = "10"; }, false},
      {"no slice_count", [](json& r) { r.erase("slice_count"); }, false},
      {"nine entries", [](json& r) { r["table"].erase(9); }, false},
      {"table not a list", [](json& r) { r["table"] = json::object(); }, false},
      {"an entry not a record", [](json& r) { r["table"][4] = 5; }, false},
      {"award -1", [](json& r) { r["table"][2]["award_value"] = -1; }, false},
      {"award 2.5", [](json& r) { r["table"][2]["award_value"] = 2.5; }, false},
      {"award text", [](json& r) { r["table"][2]["award_value"] = "100"; }, false},
      {"award null", [](json& r) { r["table"][2]["award_value"] = nullptr; }, false},
      {"no award", [](json& r) { r["table"][2].erase("award_value"); }, false},
      {"award absurd", [](json& r) { r["table"][2]["award_value"] = 1e300; }, false},
      {"award unsigned", [](json& r) { r["table"][2]["award_value"] = 7u; }, true},
      {"index unsigned", [](json& r) { r["slice_index"] = 9u; }, true},
      {"index unsigned 10", [](json& r) { r["slice_index"] = 10u; }, false},
      {"from text", [](json& r) { r = json::parse(r.dump()); }, true},
      {"not a record", [](json& r) { r = json::array(); }, false},
      {"award the largest amount", [](json& r) { r["table"][3]["award_value"] = wb::kMaxAward; },
       true},
      {"award beyond the largest amount",
       [](json& r) { r["table"][3]["award_value"] = wb::kMaxAward + 1; }, false},
      {"a losing award beyond the largest amount",
       [](json& r) { r["table"][7]["award_value"] = std::int64_t{1} << 53; }, false},
      {"no multiplier", [](json& r) { r.erase("multiplier"); }, true},
      {"multiplier null", [](json& r) { r["multiplier"] = nullptr; }, true},
      {"multiplier 3", [](json& r) { r["multiplier"] = 3; }, true},
      {"multiplier 0", [](json& r) { r["multiplier"] = 0; }, false},
      {"multiplier -2", [](json& r) { r["multiplier"] = -2; }, false},
      {"multiplier 1.5", [](json& r) { r["multiplier"] = 1.5; }, false},
      {"multiplier text", [](json& r) { r["multiplier"] = "2"; }, false},
      {"multiplied beyond the largest amount",
       [](json& r) {
         // Half the largest amount passes by itself, but three times that is one and a half times
         // the limit, so the product has to be checked as well as the award.
         r["table"][3]["award_value"] = wb::kMaxAward / 2;
         r["multiplier"] = 3;
       },
       false},
  };
  for (const auto& c : cases) {
    // Each case changes a new round, so no change carries over into the next case.
    json r = round_of(3, 100);
    c.change(r);
    EXPECT_EQ(wb::round_playable(r), c.playable) << c.what;
  }
}

TEST(WheelRound, TheWinIsTheWinningAwardTimesTheMultiplier) {
  // The winner is table entry 3, worth 100, so a multiplier of 4 gives 400. A missing multiplier
  // counts as 1.
  json r = round_of(3, 100);
  EXPECT_EQ(wb::round_win(r), 100);
  r["multiplier"] = 4;
  EXPECT_EQ(wb::round_win(r), 400);
  r.erase("multiplier");
  EXPECT_EQ(wb::round_win(r), 100);
  r["multiplier"] = 0;
  EXPECT_EQ(wb::round_win(r), 0);  // unusable: wins nothing
}

TEST(WheelSpin, FinalRotationStopsTheWinnerUnderThePointer) {
  struct Case {
    double rotation;
    int winner;
    double final;
  };
  // A slice spans 36 degrees and winners count from 1, so the stop plus 36 * (winner - 1) must be
  // a whole number of turns. For winner 4 from 100 degrees that is 1332 + 108 = 1440, four turns;
  // for winner 2 from 200 it is 1044 + 36 = 1080, three turns.
  for (const Case& c : {Case{100, 4, 1332}, Case{200, 2, 1044}, Case{-30, 1, 1080},
                        Case{0, 1, 1440}, Case{720, 1, 2160}})
    EXPECT_DOUBLE_EQ(wb::final_rotation(c.rotation, 10, c.winner), c.final)
        << c.rotation << " " << c.winner;
  // Whatever the start, the stop lies 1.1 to 4 turns further on and the winner points up.
  for (double r = -90; r < 1100; r += 7.3) {
    for (int w = 1; w <= 10; ++w) {
      const double f = wb::final_rotation(r, 10, w);
      // 1.1 turns less one slice is 360 degrees, so even the shortest spin makes more than one
      // full turn.
      EXPECT_GT(f - r, 360 * 1.1 - 36) << r << " " << w;
      EXPECT_LE(f - r, 360 * 4) << r << " " << w;
      EXPECT_NEAR(std::fmod(f + 36 * (w - 1), 360), 0, 1e-9) << r << " " << w;
    }
  }
}

TEST(WheelSpin, SectorEndsBelongToTheFirstSliceInOrder) {
  struct Case {
    double angle;
    int slice;
  };
  // Slices are centred on multiples of 36 degrees, so slice 1 runs from 342 through 0 to 18. A
  // shared edge goes to the lower-numbered slice: 18 to slice 1, 54 to slice 2, and 342, shared by
  // 10 and 1, to slice 1.
  for (const Case& c :
       {Case{0, 1}, Case{18, 1}, Case{18.001, 2}, Case{36, 2}, Case{54, 2}, Case{54.001, 3},
        Case{180, 6}, Case{341.999, 10}, Case{342, 1}, Case{359.999, 1}})
    EXPECT_EQ(wb::slice_index(c.angle, 10), c.slice) << c.angle;
}

TEST(WheelSpin, RollUpStepGrowsWithTheAward) {
  struct Case {
    std::int64_t award;
    int step;
  };
  // The step is what one frame adds to the shown win: 1 up to 100, 2 up to 200, 5 up to 500 and 10
  // beyond. At 60 frames a second an award of 300 therefore takes 60 frames, or one second.
  for (const Case& c : {Case{0, 1}, Case{100, 1}, Case{101, 2}, Case{200, 2}, Case{201, 5},
                        Case{500, 5}, Case{501, 10}, Case{5000, 10}})
    EXPECT_EQ(wb::rollup_step(c.award), c.step) << c.award;
}

// [SECTION] the overlay ------------------------------------------------------------------------

class WheelOverlayTest : public app_test::AppTest {
 protected:
  // The recording backend logs sound calls with their times, which is what plays_of reads. The
  // scene has to be registered before open can show it, and the player's id is what the round
  // request must carry.
  void SetUp() override {
    ASSERT_TRUE(audio::init(audio::Backend::Recording));
    data = &app().make_data();
    data->player.id = "p-77";
    wb::register_scene();
  }
  // Scenes go first, while the audio is still up, so a scene being dropped can still reach it.
  void TearDown() override {
    platform::scenes().drop_all();
    audio::quit();
  }

  // Without a round, round_data stays unset and the overlay has to request one itself. The handler
  // appends to events and captures the fixture, so events must be cleared between rounds that one
  // test plays in a row.
  void open(std::optional<json> round) {
    wb::Params p;
    if (round) p.round_data = app::JsonValue(*round);
    p.client_data = data;
    p.complete_handler = [this](const json& e) { events.push_back(e); };
    ASSERT_TRUE(wb::open(std::move(p)));
  }

  // Opens with a round and runs until SPIN is offered.
  void open_until_spin(const json& round) {
    open(round);
    // The fade has to finish first; the extra 400 ms leave time for the wheel to start its round
    // and offer SPIN.
    advance(wb::kOpenFadeMs + 400);
    ASSERT_TRUE(spin_button() && spin_button()->visible) << dump();
  }

  // Searches hidden objects too, because many tests check that the button exists but is not
  // visible. Gives null when there is no such button. The pointer is not owning, so look it up
  // again after the overlay has been hidden or reopened.
  platform::Button* spin_button() const {
    auto o = find_if(
        [](const DisplayObject& d) {
          auto* b = dynamic_cast<const platform::Button*>(&d);
          return b && b->id == "spin_button";
        },
        test_support::Visibility::Any);
    return dynamic_cast<platform::Button*>(o.get());
  }

  // The wheel's turning group: the parent of the base picture.
  platform::Group* wheel() const {
    auto base =
        find_source("assets/bonus/basicwheel/wheel_base.png", test_support::Visibility::Any);
    return base ? base->parent() : nullptr;
  }

  // Reads the message line by exclusion: a text directly inside a container that is not one of the
  // slices' award figures. Gives an empty string when none is found, so a comparison fails instead
  // of crashing.
  std::string prompt() const {
    auto t = find_if(
        [](const DisplayObject& d) {
          return d.kind() == std::string("text") && d.name != "slice_award" && d.parent() &&
                 d.parent()->kind() == std::string("container");
        },
        test_support::Visibility::Any);
    return t ? static_cast<const platform::Text&>(*t).text() : "";
  }

  // Times at which sounds ending in this file name were started, in log order. Matching the end
  // lets callers leave out the folder. The log runs on through a test unless it is cleared, so
  // counts include earlier rounds.
  std::vector<double> plays_of(const std::string& file) const {
    std::vector<double> at;
    for (const auto& r : audio::log())
      if (r.call == "play" && r.sound.ends_with(file)) at.push_back(r.time);
    return at;
  }

  void press_spin() {
    ASSERT_NE(spin_button(), nullptr);
    tap(*spin_button());
  }

  // Points at the data made in SetUp and is not owned here.
  app::Data* data = nullptr;
  // Completion events in the order they arrived.
  std::vector<json> events;
};

TEST_F(WheelOverlayTest, AGivenRoundIsPlayedWithoutAskingTheServer) {
  open_until_spin(round_of(3, 100));
  EXPECT_TRUE(net().requests_to("/wheel_round").empty());
  EXPECT_EQ(prompt(), "PRESS SPIN TO WIN!");
  EXPECT_FALSE(find_source("assets/bonus/basicwheel/spin_disabled.png"));
  // One celebration as the round began.
  EXPECT_EQ(plays_of("celebration.wav").size(), 1u);
}

// The painted base has no figures, so each slice shows its award, turned with the wheel.
TEST_F(WheelOverlayTest, SlicesOfAPaintedBaseShowTheirAwards) {
  // An award of 2500 on the fourth slice also shows the thousands separator, as "2,500".
  open_until_spin(round_of(3, 2500));
  std::vector<std::string> figures;
  for (const auto& child : wheel()->children()) {
    const auto* holder = dynamic_cast<const platform::Group*>(child.get());
    // Children of the wheel that are not groups, such as the base picture, hold no figures.
    if (!holder) continue;
    for (const auto& o : holder->children())
      if (o->name == "slice_award")
        figures.push_back(static_cast<const platform::Text&>(*o).text());
  }
  EXPECT_EQ(figures, (std::vector<std::string>{"10", "20", "30", "2,500", "50", "60", "70", "80",
                                               "90", "100"}));
}

TEST_F(WheelOverlayTest, WithoutARoundItAsksTheServerWithThePlayersId) {
  net().route("POST", "/wheel_round", [](const http::RecordedRequest&) {
    // The reply needs a code next to the round's fields to count as a success. It comes 300 ms
    // after the request, which leaves a gap in which SPIN must still be hidden.
    json r = round_of(0, 50);
    r["code"] = "success";
    return http::Reply::answer(r.dump()).after(300);
  });
  open(std::nullopt);
  advance(wb::kOpenFadeMs + 100);
  ASSERT_EQ(net().requests_to("/wheel_round").size(), 1u);
  EXPECT_EQ(json::parse(net().requests_to("/wheel_round")[0].body)["id"], "p-77");
  EXPECT_FALSE(spin_button()->visible);
  // Twice the reply's delay, so the round has arrived and SPIN is offered.
  advance(600);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(spin_button()->visible);
  EXPECT_EQ(prompt(), "PRESS SPIN TO WIN!");
}

// The wheel's whole round at 60 frames per second: idle turn, pull-back, spin onto the winner
// with a tick per slice boundary, blink, roll-up and the event 2500 ms after it.
TEST_F(WheelOverlayTest, ARoundAtSixtyFramesASecond) {
  const int slice_index = 3;  // the fourth slice, 108 degrees round
  open_until_spin(round_of(slice_index, 100, 3600));
  platform::Group& w = *wheel();

  // Idle: 60 degrees a second clockwise.
  const float idle_start = w.rotation;
  advance(1000);
  EXPECT_NEAR(w.rotation - idle_start, 60, 1.5);

  // Every frame from here on: the rotation after the overlay's update.
  std::vector<std::pair<double, double>> frames_seen;
  // Declared after frames_seen, so it is destroyed before the vector that the listener writes to.
  platform::Lifetime probe;
  platform::runtime().add_frame_listener([&](double t) { frames_seen.emplace_back(t, w.rotation); },
                                         &probe);

  press_spin();
  frames(1);
  EXPECT_EQ(prompt(), "GOOD LUCK!");
  EXPECT_FALSE(spin_button()->visible);
  EXPECT_TRUE(find_source("assets/bonus/basicwheel/spin_disabled.png"));
  // The pull-back turns the wheel the other way at 90 degrees a second, so 400 ms take it about 36
  // degrees back from here.
  const float cocked_from = w.rotation;
  advance(400);
  EXPECT_NEAR(cocked_from - w.rotation, 90 * 0.4, 2);  // turning back
  advance(150);

  // The spin began at the frame of the largest rotation's low point.
  std::size_t spin_start = 0;
  // The recorded rotation falls during the pull-back and rises once the spin begins, so the frame
  // before the first rise is the low point the spin starts from. If it never rises, spin_start
  // stays 0 and the check below fails.
  for (std::size_t i = 1; i < frames_seen.size(); ++i)
    if (frames_seen[i].second > frames_seen[i - 1].second) {
      spin_start = i - 1;
      break;
    }
  ASSERT_GT(spin_start, 0u);
  const double start_rotation = frames_seen[spin_start].second;
  // The server counts slices from 0 and final_rotation from 1, hence the + 1.
  const double target = wb::final_rotation(start_rotation, 10, slice_index + 1);
  const double spin_t0 = frames_seen[spin_start].first;

  advance(4900);  // to just before the highlight
  const auto ticks = plays_of("blop.wav");
  ASSERT_FALSE(ticks.empty());
  // One tick on the spin's first frame, then one at each slice boundary passed.
  std::vector<double> expected{spin_t0};
  for (std::size_t i = spin_start + 1; i < frames_seen.size(); ++i) {
    auto slice_at = [&](std::size_t k) {
      // fmod keeps the sign of its argument, so a negative rotation needs a turn added: -30
      // becomes 330, which lies in slice 10.
      double a = std::fmod(frames_seen[k].second, 360);
      return wb::slice_index(a < 0 ? a + 360 : a, 10);
    };
    if (slice_at(i) != slice_at(i - 1)) expected.push_back(frames_seen[i].first);
  }
  // Compared exactly, since both lists hold frame times from the same clock.
  EXPECT_EQ(ticks, expected);
  EXPECT_GT(ticks.size(), 20u);  // over a turn and a half

  // Highlight five seconds into the spin, with a celebration; ticks stop.
  advance(spin_t0 + 5000 + 2 * kFrame - now());
  // The first came as the round began, the second with the highlight.
  EXPECT_EQ(plays_of("celebration.wav").size(), 2u);
  auto highlight = find_source("assets/bonus/basicwheel/slice_highlight.png");
  ASSERT_TRUE(highlight) << dump();
  const std::size_t ticks_then = plays_of("blop.wav").size();
  advance(500);
  EXPECT_EQ(plays_of("blop.wav").size(), ticks_then);
  // The winner's holder blinks between 0.1 and 1.
  float low = 1, high = 0;
  for (int i = 0; i < 30; ++i) {
    frames(1);
    low = std::min(low, highlight->parent()->alpha);
    high = std::max(high, highlight->parent()->alpha);
  }
  EXPECT_LT(low, 0.5f);
  EXPECT_GT(high, 0.9f);

  // The spin ends six seconds in, the winner up.
  advance(spin_t0 + 6000 + kFrame - now());
  // The rotation is stored as a float, so it is compared within a small tolerance.
  EXPECT_NEAR(w.rotation, target, 1e-3);
  EXPECT_NEAR(std::fmod(w.rotation + 36 * slice_index, 360), 0, 1e-3);

  // Steady three seconds after the highlight, roll-up from then on, by 1 a frame.
  advance(spin_t0 + 5000 + 3000 + 3 * kFrame - now());
  EXPECT_FLOAT_EQ(highlight->parent()->alpha, 1);
  ASSERT_EQ(plays_of("rollup.wav").size(), 1u);
  const std::string early = prompt();
  ASSERT_TRUE(early.starts_with("YOU WIN ")) << early;
  // "YOU WIN " is eight characters long, so the number starts at position 8. Three frames into the
  // roll-up, at 1 a frame, it can have reached 3 at most.
  const int shown = std::stoi(early.substr(8));
  EXPECT_GE(shown, 1);
  EXPECT_LE(shown, 3);
  frames(1);
  EXPECT_EQ(prompt(), "YOU WIN " + std::to_string(shown + 1));
  // More frames than the 100 steps of this award still need; the count must stop at the award and
  // not run past it.
  frames(100);
  EXPECT_EQ(prompt(), "YOU WIN 100");
  // The loop stops as the roll-up ends; the last celebration plays.
  bool stopped = false;
  // The log can show the end of the loop in two ways, as a stop call or as the roll-up sound
  // completing.
  for (const auto& r : audio::log())
    if (r.call == "stop" || (r.call == "complete" && r.sound.ends_with("rollup.wav")))
      stopped = true;
  EXPECT_TRUE(stopped);
  EXPECT_EQ(plays_of("celebration.wav").size(), 3u);

  // The event 2500 ms after the roll-up ended.
  const double ended = plays_of("celebration.wav").back();
  advance(ended + 2500 - 1 - now());
  EXPECT_TRUE(events.empty());
  advance(2);
  ASSERT_EQ(events.size(), 1u);
  // The round's next_poll_time of 3600 seconds comes out as 3600000 milliseconds.
  EXPECT_EQ(events[0], (json{{"name", "bonusRoundComplete"},
                             {"type", "success"},
                             {"nextPoll", 3600000.0},
                             {"awardType", "credits"},
                             {"awardValue", 100}}));
  // It never closes itself.
  advance(5000);
  EXPECT_EQ(platform::scenes().overlay_name(), std::string(wb::kSceneName));
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(WheelOverlayTest, SliceZeroStopsAtAWholeTurn) {
  open_until_spin(round_of(0, 20));
  press_spin();
  // About 500 ms of pull-back and 6000 ms of spin, with some room to spare. For slice 0 the offset
  // is 36 * 0, so the wheel rests on a multiple of 360.
  advance(7000);
  EXPECT_NEAR(std::fmod(wheel()->rotation, 360), 0, 1e-3);
}

TEST_F(WheelOverlayTest, ALargeAwardRollsUpForThreeSecondsAtMost) {
  open_until_spin(round_of(5, 5000));
  press_spin();
  advance(500 + 8000 + 100);  // pull-back, spin to the highlight, three seconds of blink
  const std::string first = prompt();
  ASSERT_TRUE(first.starts_with("YOU WIN ")) << first;
  // 100 ms are about six frames, and at 10 a frame the count is near 60.
  EXPECT_LE(std::stoi(first.substr(8)), 100);
  advance(2800);
  // The separator has to go first: stoi stops at the comma and would read "1,740" as 1.
  const int before_end = std::stoi(app::util::functions::unCommaValue(prompt().substr(8)));
  // By now about 2.9 seconds have passed, near 1,740 at 10 a frame. All 5000 would take 500
  // frames, over eight seconds, so the three-second limit makes the count jump to the full award.
  EXPECT_LT(before_end, 5000);
  EXPECT_EQ(before_end % 10, 0);
  advance(300);
  EXPECT_EQ(prompt(), "YOU WIN 5,000");
  // Covers the 2500 ms exit delay, which starts when the roll-up is cut short.
  advance(2600);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["awardValue"], 5000);
}

TEST_F(WheelOverlayTest, TheWinReadsInThePlayersLanguageWithSeparatedThousands) {
  struct Case {
    const char* language;
    std::int64_t award;
    const char* shown;
  };
  const Case cases[] = {
      {"english", 1'234'567, "YOU WIN 1,234,567"},
      {"german", 1'234'567, "SIE GEWINNEN 1,234,567"},
      {"spanish", 1'234'567, "GANAS 1,234,567"},
      {"portuguese", 1'234'567, "VOCÊ GANHA 1,234,567"},
      {"japanese", 1'234'567, "1,234,567 獲得！"},
      {"english", 999, "YOU WIN 999"},
      {"german", wb::kMaxAward, "SIE GEWINNEN 1,000,000,000,000,000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.shown);
    // The language and its text table are set together, before the overlay opens and builds its
    // texts.
    app::parameter().language = c.language;
    app::parameter().locale = &app::locale::table(c.language);
    events.clear();
    open_until_spin(round_of(4, c.award));
    press_spin();
    // Longer than the longest round: about 8.5 seconds to the roll-up, at most 3 of counting and
    // 2.5 of exit delay make 14.
    advance(20000);
    EXPECT_EQ(prompt(), c.shown);
    // The line stays inside its 401-wide box, shrunk when it needs to be.
    auto line = find_text(c.shown, test_support::Visibility::Any);
    ASSERT_TRUE(line);
    EXPECT_LE(static_cast<const platform::Text&>(*line).drawn_width(), 401.f);
    ASSERT_EQ(events.size(), 1u);
    // The win has already been handed over, so hiding adds no event; the short wait lets the scene
    // go before the next language opens.
    platform::scenes().hide_overlay();
    advance(100);
  }
}

TEST_F(WheelOverlayTest, ThePromptsReadInThePlayersLanguage) {
  struct Case {
    const char* language;
    const char* ready;  // while SPIN waits
    const char* spinning;
  };
  const Case cases[] = {
      {"english", "PRESS SPIN TO WIN!", "GOOD LUCK!"},
      {"german", "DREHEN SIE UND GEWINNEN SIE!", "VIEL GLÜCK!"},
      {"spanish", "¡PULSA GIRAR Y GANA!", "¡BUENA SUERTE!"},
      {"portuguese", "APERTE GIRAR E GANHE!", "BOA SORTE!"},
      {"japanese", "スピンを押して賞品をゲット！", "グッドラック！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    app::parameter().language = c.language;
    app::parameter().locale = &app::locale::table(c.language);
    open_until_spin(round_of(4, 100));
    EXPECT_EQ(prompt(), c.ready);
    press_spin();
    // The prompt changes on the frame after the press, so one frame is enough.
    frames(1);
    EXPECT_EQ(prompt(), c.spinning);
    advance(20000);
    platform::scenes().hide_overlay();
    advance(100);
  }
}

TEST_F(WheelOverlayTest, ItsOwnBadOrFailedRoundEndsWithAnError) {
  struct Case {
    const char* what;
    std::optional<json> given;
    std::optional<json> reply;  // of its own request; none: the request fails
  };
  json bad = round_of(3, 100);
  // Index 12 does not exist on a wheel of ten slices, so the round fails the playable check. The
  // fetched variant carries a success code and fails for the same reason, not as a refused
  // request.
  bad["slice_index"] = 12;
  json bad_reply = bad;
  bad_reply["code"] = "success";
  const std::vector<Case> cases = {
      {"a bad round given", bad, std::nullopt},
      {"a bad round fetched", std::nullopt, bad_reply},
      {"a failed request", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    events.clear();
    // The case is captured by value, because the route stays installed after this pass of the
    // loop.
    net().route("POST", "/wheel_round", [c](const http::RecordedRequest&) {
      return c.reply ? http::Reply::answer(c.reply->dump()) : http::Reply::answer("{}", 500);
    });
    open(c.given);
    // A full minute, so that a second event would show up in the count as well.
    advance(60000);
    ASSERT_EQ(events.size(), 1u) << c.what;
    EXPECT_EQ(events[0]["type"], "error") << c.what;
    EXPECT_EQ(events[0]["name"], "bonusRoundComplete") << c.what;
    // An error carries no next poll time, so the owner cannot rely on the field being there.
    EXPECT_FALSE(events[0].contains("nextPoll")) << c.what;
    EXPECT_FALSE(spin_button()->visible) << c.what;
    platform::scenes().hide_overlay();
    advance(100);
    // The error has settled the round; hiding must not report it a second time.
    EXPECT_EQ(events.size(), 1u) << c.what;
  }
}

TEST_F(WheelOverlayTest, AnAwardStillOwedAtHideIsHandedOverAtOnce) {
  struct Case {
    const char* what;
    // Negative means SPIN is never pressed.
    double run_ms;  // after SPIN
  };
  // Counted from SPIN, the pull-back lasts about 500 ms, the highlight comes near 5500 and the
  // roll-up starts near 8500. An award of 300 counts up in one second, at 5 a frame, and the exit
  // delay then runs from about 9500 to 12000, so 10500 falls inside it.
  for (const Case& c : {Case{"before SPIN", -1}, Case{"while spinning", 2000},
                        Case{"while rolling up", 8600}, Case{"in the exit delay", 10500}}) {
    events.clear();
    open_until_spin(round_of(2, 300));
    if (c.run_ms >= 0) {
      press_spin();
      advance(c.run_ms);
    }
    ASSERT_TRUE(events.empty()) << c.what;
    // With a fade of 500 ms the award must be handed over by the time the fade has run, not at the
    // end of the interrupted round.
    platform::scenes().hide_overlay(platform::SceneEffect::Fade, 500);
    advance(500);
    ASSERT_EQ(events.size(), 1u) << c.what;
    EXPECT_EQ(events[0]["type"], "success") << c.what;
    EXPECT_EQ(events[0]["awardValue"], 300) << c.what;
    // Nothing of the overlay runs on.
    advance(20000);
    EXPECT_EQ(events.size(), 1u) << c.what;
    // A listener left behind would go on turning a wheel that is no longer shown.
    EXPECT_EQ(platform::runtime().frame_listener_count(), 0u) << c.what;
  }
}

TEST_F(WheelOverlayTest, AMultipliedRoundCountsUpAndHandsOverTheMultipliedWin) {
  json round = round_of(2, 300);
  round["multiplier"] = 3;
  open_until_spin(round);
  press_spin();
  advance(20000);
  // The prompt and the event both use 300 * 3, not the bare table value.
  EXPECT_EQ(prompt(), "YOU WIN 900");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["awardValue"], 900);
}

TEST_F(WheelOverlayTest, HiddenBeforeItsRoundCameItOwesNothing) {
  net().route("POST", "/wheel_round", [](const http::RecordedRequest&) {
    json r = round_of(0, 50);
    r["code"] = "success";
    // The reply would arrive well after the overlay is hidden at 1000 ms; the long wait below runs
    // past that moment to show that a late round creates no award.
    return http::Reply::answer(r.dump()).after(5000);
  });
  open(std::nullopt);
  advance(1000);
  platform::scenes().hide_overlay();
  advance(10000);
  EXPECT_TRUE(events.empty());
}

TEST_F(WheelOverlayTest, TheOwnerClosingOnTheEventEndsTheRoundOnce) {
  open_until_spin(round_of(1, 40));
  events.clear();
  wb::Params p;
  // Reopen with an owner that hides the overlay in answer, as the lobby does.
  platform::scenes().hide_overlay();
  advance(10);
  events.clear();
  p.round_data = app::JsonValue(round_of(1, 40));
  p.client_data = data;
  // Hides the overlay from inside its own completion call. The award must already count as settled
  // by then, or the hide would hand it over again and events would hold two entries.
  p.complete_handler = [this](const json& e) {
    events.push_back(e);
    platform::scenes().hide_overlay(platform::SceneEffect::Fade, 500);
  };
  ASSERT_TRUE(wb::open(std::move(p)));
  // Waits out the fade by time, since open_until_spin would open the overlay with the fixture's
  // own handler.
  advance(1000);
  press_spin();
  advance(15000);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["type"], "success");
  EXPECT_EQ(platform::scenes().overlay_name(), "");
}

TEST_F(WheelOverlayTest, ASecondOpeningStartsAfreshOnTheSameConfiguration) {
  open_until_spin(round_of(4, 100));
  // Keeps the address, so the second opening can show that load gives back the same object and
  // does not build another.
  auto* config = &app::engine::nuv_wheel::basicwheel::config::load();
  EXPECT_EQ(app::globals().config.get(), config);
  EXPECT_EQ(config->title, "basicwheel");
  press_spin();
  advance(3000);
  platform::scenes().hide_overlay();
  advance(10);
  // The spin was cut off after three seconds, so the hide handed over the award of 100.
  ASSERT_EQ(events.size(), 1u);

  // A game cleared the running configuration meanwhile: the wheel does not install it again.
  app::globals().config.reset();
  events.clear();
  // Without this the celebration from the first opening would be counted with the new one.
  audio::clear_log();
  open_until_spin(round_of(7, 60));
  EXPECT_EQ(&app::engine::nuv_wheel::basicwheel::config::load(), config);
  EXPECT_EQ(app::globals().config, nullptr);
  EXPECT_EQ(plays_of("celebration.wav").size(), 1u);
  // At 60 degrees a second the short idle turn stays below 60, whereas a wheel kept from the
  // interrupted spin could be several turns on.
  EXPECT_LT(std::abs(wheel()->rotation), 60.f);  // a fresh wheel, turning from 0
  EXPECT_FALSE(find_source("assets/bonus/basicwheel/slice_highlight.png"));
  press_spin();
  advance(15000);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["awardValue"], 60);
}

}  // namespace

namespace {

// Pictures of the wheel for review: written only when BRIMVALE_SHOTS_DIR names a folder.
class WheelShots : public WheelOverlayTest {
 protected:
  // The skip returns from SetUp before the fixture's own part runs, so neither the overlay nor the
  // audio is set up. An empty variable counts as unset. googletest still calls TearDown after a
  // skip.
  void SetUp() override {
    const char* dir = std::getenv("BRIMVALE_SHOTS_DIR");
    if (!dir || !*dir) GTEST_SKIP() << "BRIMVALE_SHOTS_DIR not set";
    dir_ = dir;
    WheelOverlayTest::SetUp();
  }
  // Draws the stage as it stands at this moment and saves it. A picture that cannot be written
  // fails the test but does not stop the later ones.
  void shot(const std::string& name) {
    auto& r = renderer();
    r.draw(platform::stage());
    EXPECT_TRUE(r.save_png(dir_ + "/" + name + ".png")) << name;
  }
  std::string dir_;
};

TEST_F(WheelShots, SpinningAndYouWin) {
  open_until_spin(round_of(6, 250));
  shot("wheel_press_spin");
  press_spin();
  // 500 ms of pull-back and then 1200 ms into the spin, while the wheel is still moving.
  advance(500 + 1200);
  shot("wheel_spinning");
  // Reaches 11.7 seconds after SPIN. The count to 250 takes 50 frames from about 8.5 seconds, so
  // the full win has been on show for a while.
  advance(10000);
  shot("wheel_you_win");
}

}  // namespace
