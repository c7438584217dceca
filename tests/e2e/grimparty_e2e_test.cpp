// grimparty in the real client against an in-process dev server over HTTP, with the intro
// ticked off beforehand: the visit starts on the slot screen, and 200 automatic spins from a
// held SPIN, one /slot_play at a time, end on the server's credits.

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <mutex>

#include "app.hpp"
#include "assets/gui.hpp"
#include "data.hpp"
#include "e2e/e2e.hpp"
#include "e2e/in_process_server.hpp"
#include "engine/wistrel-slot/grimparty/lib/console.hpp"
#include "engine/wistrel-slot/main.hpp"
#include "platform/prefs.hpp"
#include "platform/scene.hpp"
#include "util/game_process.hpp"

namespace {

using nlohmann::json;
namespace ws = app::engine::wistrel_slot;
namespace gp = app::util::game_process;

constexpr int kAutoSpins = 200;

// Counts the client's spins as it logs them: sent, and ended either way.
class SpinSink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  int sent = 0, ended = 0, most_out = 0;

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    const std::string_view line(msg.payload.data(), msg.payload.size());
    if (line.starts_with("spin sent")) ++sent;
    if (line.starts_with("spin done") || line.starts_with("spin failed")) ++ended;
    most_out = std::max(most_out, sent - ended);
  }
  void flush_() override {}
};

class GrimpartyEndToEnd : public e2e::InProcessServerTest {
 protected:
  void SetUp() override {
    start_server("grimparty", 27);
    sink_ = std::make_shared<SpinSink>();
    spdlog::default_logger()->sinks().push_back(sink_);
  }
  void TearDown() override {
    std::erase(spdlog::default_logger()->sinks(), sink_);
    InProcessServerTest::TearDown();
  }

  ws::main::MainObject* slot() const { return ws::main::running(); }
  ws::grimparty::lib::console::Console& console() const {
    return dynamic_cast<ws::grimparty::lib::console::Console&>(*slot()->console);
  }
  void wait_ms(double ms) {
    const double until = now() + ms;
    run_until([&] { return now() >= until; });
  }
  bool settled() const {
    for (const auto& c : platform::stage().top_layer()->children())
      if (!c->removed() && c->name.starts_with("game_event.")) return false;
    return !slot()->playing && !slot()->auto_delay && gp::queue_size() == 0 &&
           !slot()->reel_list[4]->motion.active;
  }
  // Closes what a player closes once it has been up for a moment: the banners' buttons and the
  // award dialogs by their close buttons.
  void close_dialogs() {
    const auto& layer = platform::stage().top_layer()->children();
    for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
      const auto& d = *it;
      if (d->removed()) continue;
      const std::string& name = d->name;
      const bool award = name == "rate_app" || name == "level_up" || name == "gem_result" ||
                         name == "boost_result" || name == "email_award";
      const bool share = name == "game_event.freespin_share_end";
      if (name != "game_event.bigwin" && !share && !award) continue;
      if (!opened_at_.count(d.get())) opened_at_[d.get()] = now();
      if (now() - opened_at_[d.get()] < 500) return;
      opened_at_[d.get()] = now();
      if (name == "game_event.bigwin") {
        if (auto t = find_text("COLLECT")) tap(*t);
      } else if (share) {
        if (auto t = find_text(app::text_entry("CLOSE_BUTTON").text)) tap(*t);
      } else {
        platform::Button* x = nullptr;
        platform::display::walk(*d, [&](const platform::DisplayObject& o, int) {
          if (auto* f = dynamic_cast<const app::assets::gui::Frame*>(&o); f && f->button && !x)
            x = f->button.get();
        });
        if (x) tap(*x);
      }
      return;
    }
  }

  std::shared_ptr<SpinSink> sink_;
  std::map<const platform::DisplayObject*, double> opened_at_;
};

TEST_F(GrimpartyEndToEnd, WithTheIntroTickedOffTwoHundredAutomaticSpinsEndOnTheServersCredits) {
  ASSERT_TRUE(platform::prefs::save({{"grimparty.intro_show", false}}));
  open_title("slot", "grimparty", 5'000'000, std::string(ws::main::kSceneName));
  if (HasFatalFailure()) return;
  app::Data* data = app::data();
  on_step = [&] { close_dialogs(); };
  wait_ms(1500);
  on_step = nullptr;
  EXPECT_FALSE(find_text("FEATURE PREVIEW")) << "the intro stays away";

  const int start = sink_->sent;
  const int touch = press(*console().play_button->view);
  wait_ms(1300);
  release(touch);
  ASSERT_TRUE(console().play_auto());
  int last = sink_->sent, idle = 0;
  on_step = [&] {
    idle = sink_->sent == last ? idle + 1 : 0;
    last = sink_->sent;
    close_dialogs();
  };
  ASSERT_TRUE(
      run_until([&] { return sink_->sent - start >= kAutoSpins || idle > 20000; }, 4'000'000));
  ASSERT_GE(sink_->sent - start, kAutoSpins) << "automatic play stalled: " << dump();
  on_step = nullptr;
  tap(*console().auto_button->view);
  on_step = [&] { close_dialogs(); };
  ASSERT_TRUE(run_until([&] { return !slot()->freespin_look && settled(); }, 400000));
  on_step = nullptr;
  EXPECT_EQ(sink_->most_out, 1) << "one /slot_play at a time";
  EXPECT_EQ(data->player.credits, server_credits());
  EXPECT_FALSE(console().play_auto());
}

}  // namespace
