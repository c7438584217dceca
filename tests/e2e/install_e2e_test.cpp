// The shipped program installed in a folder of its own and started from another working
// folder: it finds its resources beside itself, and a sound file there is played.

#include <unistd.h>

#include <cstdint>
#include <fstream>

#include "e2e/e2e.hpp"

namespace {

using namespace e2e;

// A short tone as a WAV file: the mixer knows a sound by its content, not its name.
void write_tone(const fs::path& file) {
  const std::uint32_t rate = 8000, samples = 1600;
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + samples);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  u32(rate);  // bytes per second
  u16(1);     // block align
  u16(8);     // bits per sample
  out.write("data", 4);
  u32(samples);
  for (std::uint32_t i = 0; i < samples; ++i) out.put(static_cast<char>((i / 8) % 2 ? 200 : 56));
}

TEST(Installed, PlaysASoundOfItsResourceFolderFromAnotherWorkingFolder) {
  if (!fs::exists(BRIMVALE_DEVSERVER_BINARY) || !fs::exists(BRIMVALE_CLIENT_BINARY))
    GTEST_SKIP() << "programs not built";
  test_support::TestFolder folder("bv-e2e-install");
  DevServer server(folder.path());
  ASSERT_GT(server.port, 0);

  const fs::path install = folder.path() / "install";
  fs::create_directories(install / "bin");
  fs::copy_file(BRIMVALE_CLIENT_BINARY, install / "bin" / "brimvale");
  fs::copy(BRIMVALE_SOURCE_ASSETS, install / "assets", fs::copy_options::recursive);
  const std::string sound = "assets/general/casino_ambiance.mp3";
  fs::create_directories((install / sound).parent_path());
  write_tone(install / sound);
  const fs::path elsewhere = folder.path() / "elsewhere";
  fs::create_directories(elsewhere);
  // A first start asks for the language; the lobby loops its ambiance once it shows.
  const fs::path script = folder.path() / "script.txt";
  std::ofstream(script) << "wait 800\ntap_source flag-germany.png\nwait 3500\n";

  Program client(
      {(install / "bin" / "brimvale").string(), "--headless", "--run-ms", "6000", "--server",
       server.url(), "--documents", (folder.path() / "docs").string(), "--device-id",
       "e2e-install-" + std::to_string(::getpid()), "--script", script.string()},
      {Program::Stderr::Capture, {"SPDLOG_LEVEL=debug", "SDL_AUDIODRIVER=dummy"}, elsewhere});
  EXPECT_EQ(client.wait(60000), 0);
  const std::string& out = client.output();
  EXPECT_NE(out.find("sound " + sound + " plays on channel"), std::string::npos) << out;
  EXPECT_EQ(out.find("sound " + sound + " is silent"), std::string::npos) << out;
  EXPECT_EQ(out.find("audio off"), std::string::npos) << out;
}

}  // namespace
