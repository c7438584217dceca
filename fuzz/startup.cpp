// Start-up on the in-process network with fuzzed replies: the start scene, its `/client` and
// every later request of the lobby loading and the lobby are answered, in order, by the parts
// of the input. Nothing a reply holds may crash the client or throw out of a callback.
//
// Input: parts separated by NUL bytes (JSON never holds one). A part answers one request:
// "!t" times it out, "!r" refuses the connection, "!5" answers status 500 with the rest, and
// anything else is the body of a 200 reply. Requests after the last part are refused.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "app.hpp"
#include "fuzz_support.hpp"
#include "locale/locale.hpp"
#include "platform/files.hpp"
#include "platform/net.hpp"
#include "platform/platform.hpp"
#include "platform/prefs.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"
#include "support/harness.hpp"

namespace {

namespace http = platform::http;

// The input's replies, handed out one per request.
class Replies {
 public:
  explicit Replies(std::string_view input) {
    std::size_t start = 0;
    while (start <= input.size()) {
      std::size_t end = input.find('\0', start);
      if (end == std::string_view::npos) end = input.size();
      parts_.emplace_back(input.substr(start, end - start));
      start = end + 1;
    }
  }
  http::Reply next() {
    if (next_ >= parts_.size()) return http::Reply::refuse();
    const std::string& part = parts_[next_++];
    if (part.rfind("!t", 0) == 0) return http::Reply::time_out();
    if (part.rfind("!r", 0) == 0) return http::Reply::refuse();
    if (part.rfind("!5", 0) == 0) return http::Reply::answer(part.substr(2), 500);
    return http::Reply::answer(part);
  }

 private:
  std::vector<std::string> parts_;
  std::size_t next_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  fuzz_support::quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Replies replies(std::string_view(reinterpret_cast<const char*>(data), size));
  platform::Platform running(platform::PlatformOptions{platform::Clock::Virtual});
  platform::files::FolderOptions folders;
  folders.documents = fuzz_support::scratch() / "documents";
  folders.temporary = fuzz_support::scratch() / "tmp";
  platform::files::configure(folders);
  platform::prefs::use_folder(folders.documents);
  test_support::Harness h;
  app::App app;
  auto& p = app.parameter();
  p.url = "http://127.0.0.1:9";
  p.device_id = "fuzz-device";
  p.product = "brimvalecasino";  // asks the server at once, without the country picker
  p.store = "amazon";
  p.country = "us";
  p.language = "english";
  p.locale = &app::locale::table("english");
  h.net().route_any([&replies](const http::RecordedRequest&) { return replies.next(); });

  app::start();
  // No reply may throw out of a callback: here that is a finding, not the app's last error.
  platform::runtime().set_error_handler([](const std::exception& e) {
    std::fprintf(stderr, "fuzz: exception out of a callback: %s\n", e.what());
    std::abort();
  });
  // Three seconds at most; half a second of the lobby once it is up.
  for (int i = 0, lobby = 0; i < 30 && lobby < 5; ++i) {
    h.advance(100);
    if (platform::scenes().current_scene_name() == "scene.lobby") ++lobby;
  }
  app::remove_app_listeners();
  return 0;
}
