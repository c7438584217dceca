// The asset host: every catalogue title's bundle and its digest, placeholder icons, and each
// fault the control API scripts for an asset path.

#include "devserver/assets.hpp"

#include <sys/stat.h>
#include <zip.h>

#include <cstdlib>
#include <fstream>

#include "devserver/catalogue.hpp"
#include "devserver/crypto.hpp"
#include "fixture.hpp"

namespace devserver::test {
namespace {

// One entry of a zip as its directory tells it.
struct Listed {
  // Kept as libzip reports it, without tidying: the hostile cases look for "..", backslashes and
  // leading slashes in it.
  std::string name;
  // The unpacked size the directory claims, which is no proof that the data is there; list_zip
  // compares it with the bytes read when read_all is set.
  std::uint64_t size = 0;
  unsigned mode = 0;  // the Unix file type and permissions, 0 when not recorded
};

// The entries of a zip held in memory; nullopt when it is no zip, or when `read_all` and some
// entry's data fails its check.
std::optional<std::vector<Listed>> list_zip(const std::string& bytes, bool read_all = false) {
  zip_error_t error;
  zip_error_init(&error);
  // The source points into bytes without copying, and the 0 tells libzip not to free them. The
  // string must therefore outlive the archive, which it does because the archive is discarded
  // before returning.
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  // ZIP_CHECKCONS makes the open fail when the archive's headers disagree with each other. A
  // successful open takes ownership of the source.
  zip_t* za = src ? zip_open_from_source(src, ZIP_CHECKCONS | ZIP_RDONLY, &error) : nullptr;
  zip_error_fini(&error);
  if (!za) {
    // After a failed open the source still belongs to this function and has to be freed here;
    // after a successful one zip_discard releases it.
    if (src) zip_source_free(src);
    return std::nullopt;
  }
  std::vector<Listed> out;
  bool ok = true;
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(za, static_cast<zip_uint64_t>(i), 0, &opsys, &attributes);
    // Archives made on Unix keep the file mode in the upper 16 bits. For example, 0xA1FF0000
    // shifted by 16 gives 0xA1FF, octal 0120777, a symbolic link. For other systems the bits mean
    // something else, so the mode stays 0.
    out.push_back({st.name, st.size, opsys == ZIP_OPSYS_UNIX ? attributes >> 16 : 0});
    if (read_all && st.size > 0) {
      zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
      // Read to the end, where the entry's check is made.
      std::string buf(4096, '\0');
      zip_uint64_t got = 0;
      zip_int64_t n = 0;
      while (f && (n = zip_fread(f, buf.data(), buf.size())) > 0)
        got += static_cast<zip_uint64_t>(n);
      // Three things fail an entry: it cannot be opened, a read reports an error (a wrong checksum
      // shows up this way), or the byte count differs from the directory's. The loop goes on so
      // that the handles are still closed.
      if (!f || n < 0 || got != st.size) ok = false;
      if (f) zip_fclose(f);
    }
  }
  // Closes the archive without writing anything back, which suits one opened only for reading.
  zip_discard(za);
  if (!ok) return std::nullopt;
  return out;
}

// An absent header reads as empty text. The lookup ignores case, as httplib's header map does.
std::string header(const httplib::Headers& headers, const std::string& name) {
  auto it = headers.find(name);
  return it == headers.end() ? "" : it->second;
}

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, so
// callers comparing two files should also check that one is not empty.
std::string read(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Every title of the catalogue as "<index>-<version>.zip" with its index.
std::vector<std::pair<std::string, std::string>> titles() {
  std::vector<std::pair<std::string, std::string>> out;
  // The game list groups its games by type; the type is not needed here. A game with index
  // "bayrunner" and version "1.0" becomes "bayrunner-1.0.zip" paired with "bayrunner".
  for (const auto& [type, games] : Catalogue::builtin().game_list().items())
    for (const json& g : games)
      out.emplace_back(g.value("index", "") + "-" + g.value("version", "") + ".zip",
                       g.value("index", ""));
  return out;
}

// Adds fault scripting and a download that keeps partial data, so that broken transfers can be
// examined as well as whole ones.
class AssetsTest : public ServerTest {
 protected:
  // A script given without a count covers a single request, which the fault test relies on when it
  // sets one after another.
  void fault(const json& body) { call("/_control/asset", body); }
  // What a GET of the path brought before it ended, and whether it ended well.
  struct Fetched {
    bool complete = false;
    int status = 0;
    std::string body;
    httplib::Headers headers;
  };
  // The body is gathered in the receiver as it arrives, because a failed httplib result carries no
  // response to read it from. After a failure, status stays 0 and headers stay empty while body
  // holds what came through.
  Fetched fetch(const std::string& path) {
    Fetched f;
    auto cli = client();
    auto result = cli.Get(path.c_str(), [&](const char* data, std::size_t n) {
      f.body.append(data, n);
      return true;
    });
    f.complete = static_cast<bool>(result);
    if (result) {
      f.status = result->status;
      f.headers = result->headers;
    }
    return f;
  }
  const std::string bundle_path_ = "/assets/game/bayrunner-1.0.zip";
};

TEST_F(AssetsTest, EveryCatalogueTitleIsServedWithItsDigestListed) {
  const json hashes = get("/hash_list").data;
  ASSERT_TRUE(hashes.is_object());
  EXPECT_EQ(hashes.value("code", ""), "success");
  const auto all = titles();
  // Fixes the size of the built-in catalogue, so adding or removing a title means changing this
  // number.
  ASSERT_EQ(all.size(), 13u);
  EXPECT_EQ(hashes.size(), all.size() + 1);  // and "code"
  for (const auto& [name, index] : all) {
    SCOPED_TRACE(name);
    const Fetched f = fetch("/assets/game/" + name);
    ASSERT_TRUE(f.complete);
    EXPECT_EQ(f.status, 200);
    EXPECT_EQ(header(f.headers, "Content-Type"), "application/zip");
    // The digest is computed from the bytes that arrived, tying the list to what is really served.
    EXPECT_EQ(hashes.value(name, ""), sha256_hex(f.body));
    auto entries = list_zip(f.body, true);
    ASSERT_TRUE(entries);
    ASSERT_FALSE(entries->empty());
    bool readme = false;
    for (const Listed& e : *entries) {
      // Searching backwards from position 0 can only match at the start, so this is a prefix test:
      // every entry must lie in the title's own folder.
      EXPECT_EQ(e.name.rfind(index + "/", 0), 0u) << e.name;
      readme = readme || e.name == index + "/README.txt";
    }
    EXPECT_TRUE(readme);
  }
}

TEST_F(AssetsTest, BundlesAreTheSameByteForByteOnEveryBuild) {
  const std::string manifest = std::string(BRIMVALE_BUNDLE_MANIFESTS) + "/orbitkeno-1.0.txt";
  // Two builds of one manifest go to different output names, so a build time or output path stored
  // in the archive would show up as a difference.
  for (const char* out : {"a.zip", "b.zip"}) {
    const std::string command =
        std::string(BRIMVALE_BUNDLE_TOOL) + " " + manifest + " " + dir_.file(out);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  const std::string a = read(dir_.file("a.zip"));
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, read(dir_.file("b.zip")));
  // The served bundle must equal a fresh build too, not just the two builds each other.
  EXPECT_EQ(a, fetch("/assets/game/orbitkeno-1.0.zip").body);
}

TEST_F(AssetsTest, BundleToolRefusesManifestsThatLeaveTheTitlesFolder) {
  // Four ways out of the folder: climbing with "..", naming another folder, an absolute path, and
  // a backslash as separator.
  for (const char* line : {"bayrunner/../escaped.txt", "other/a.txt", "/abs.txt", "bayrunner\\a"}) {
    SCOPED_TRACE(line);
    // The unnamed stream closes at the end of this statement, so the manifest is fully written
    // before the tool reads it.
    std::ofstream(dir_.file("bayrunner-9.txt")) << "bayrunner/\n" << line << "\n";
    const std::string command = std::string(BRIMVALE_BUNDLE_TOOL) + " " +
                                dir_.file("bayrunner-9.txt") + " " + dir_.file("out.zip") +
                                " 2>/dev/null";
    EXPECT_NE(std::system(command.c_str()), 0);
    // A refusal must leave no output behind, not even a partial archive.
    EXPECT_FALSE(std::filesystem::exists(dir_.file("out.zip")));
  }
}

TEST_F(AssetsTest, IconsArePicturesAndUnknownAssetsAreNotFound) {
  const Fetched icon = fetch("/assets/icon/level-up.png");
  EXPECT_EQ(icon.status, 200);
  // The length is given for both strings so that exactly the eight bytes of the PNG signature are
  // compared.
  EXPECT_EQ(icon.body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  // Covers an unknown title, an unknown version of a known title, an icon name with a capital, one
  // made of dots, a path outside both folders and a wrong extension.
  for (const char* path :
       {"/assets/game/nosuch-1.0.zip", "/assets/game/bayrunner-9.9.zip", "/assets/icon/Level.png",
        "/assets/icon/..png", "/assets/other.txt", "/assets/icon/level-up.gif"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(get(path).status, 404);
  }
  // The bundle path exists but does not accept POST, hence 405 and not 404.
  EXPECT_EQ(post(bundle_path_, json::object()).status, 405);
}

TEST_F(AssetsTest, AssetRequestsAreRecorded) {
  fetch(bundle_path_);
  fetch("/assets/icon/level-up.png");
  const json log = call("/_control/requests", json::object())["requests"];
  std::vector<std::string> paths;
  for (const json& r : log) paths.push_back(r.value("path", ""));
  // Only presence is checked, so other requests in the log do not matter.
  EXPECT_NE(std::find(paths.begin(), paths.end(), bundle_path_), paths.end());
  EXPECT_NE(std::find(paths.begin(), paths.end(), "/assets/icon/level-up.png"), paths.end());
}

// The steps depend on each other: each script must be used up by its own fetches, or it would
// spoil the next step.
TEST_F(AssetsTest, FaultsChangeTheReplyForTheirCountThenItIsWholeAgain) {
  const std::string whole = fetch(bundle_path_).body;
  ASSERT_TRUE(list_zip(whole, true));

  // A count of 2 covers exactly the two fetches in the loop; they arrive late but unchanged.
  fault({{"path", bundle_path_}, {"fault", "slow"}, {"delay_ms", 20}, {"count", 2}});
  for (int i = 0; i < 2; ++i) {
    const Fetched slow = fetch(bundle_path_);
    EXPECT_TRUE(slow.complete);
    EXPECT_EQ(slow.body, whole);
    EXPECT_EQ(header(slow.headers, "Content-Length"), std::to_string(whole.size()));
  }

  fault({{"path", bundle_path_}, {"fault", "cut_off"}, {"bytes", 100}});
  const Fetched cut = fetch(bundle_path_);
  // The client reports a failure, yet the first 100 bytes were delivered and match the start of
  // the real bundle.
  EXPECT_FALSE(cut.complete);
  EXPECT_EQ(cut.body, whole.substr(0, 100));

  fault({{"path", bundle_path_}, {"fault", "no_length"}});
  const Fetched chunked = fetch(bundle_path_);
  EXPECT_TRUE(chunked.complete);
  EXPECT_EQ(chunked.body, whole);
  // Without a length the client cannot know the size beforehand, though the body still arrives
  // whole.
  EXPECT_FALSE(chunked.headers.count("Content-Length"));

  fault({{"path", bundle_path_}, {"fault", "corrupt"}});
  const Fetched corrupt = fetch(bundle_path_);
  // The size is unchanged, so a length check would miss this damage; reading the entries finds it.
  EXPECT_EQ(corrupt.body.size(), whole.size());
  EXPECT_NE(corrupt.body, whole);
  EXPECT_FALSE(list_zip(corrupt.body, true));

  fault({{"path", bundle_path_}, {"fault", "not_zip"}});
  const Fetched page = fetch(bundle_path_);
  // The status is still 200, so only the content shows that this is no bundle.
  EXPECT_EQ(page.status, 200);
  EXPECT_FALSE(list_zip(page.body));

  EXPECT_EQ(fetch(bundle_path_).body, whole);  // every script used up
}

TEST_F(AssetsTest, HostileBundlesCarryTheEntryOfTheirKind) {
  struct Case {
    const char* kind;
    std::function<bool(const std::vector<Listed>&)> carries;
  };
  // Turns a test of one entry into a test of the whole list. The predicate is captured by value
  // because the returned function outlives this call. The "entries" case does without it, as it
  // counts the list itself.
  const auto any = [](auto pred) {
    return
        [pred](const std::vector<Listed>& es) { return std::any_of(es.begin(), es.end(), pred); };
  };
  const std::vector<Case> cases = {
      {"..", any([](const Listed& e) { return e.name.find("/../") != std::string::npos; })},
      {"absolute", any([](const Listed& e) { return e.name.front() == '/'; })},
      {"backslash", any([](const Listed& e) { return e.name.find('\\') != std::string::npos; })},
      {"drive", any([](const Listed& e) { return e.name.rfind("C:", 0) == 0; })},
      {"link", any([](const Listed& e) { return (e.mode & S_IFMT) == S_IFLNK; })},
      {"device", any([](const Listed& e) { return (e.mode & S_IFMT) == S_IFCHR; })},
      {"outside", any([](const Listed& e) { return e.name.rfind("bayrunner/", 0) != 0; })},
      {"entries", [](const std::vector<Listed>& es) { return es.size() > 10000; }},
      {"size", any([](const Listed& e) { return e.size > (512ull << 20); })},
  };
  // Fails when the server gains a hostile kind that has no case here.
  ASSERT_EQ(cases.size(), hostile_kinds().size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    fault({{"path", bundle_path_}, {"fault", "hostile"}, {"kind", c.kind}});
    // Only the directory is read, so the "size" case, which claims over 512 MiB (536870912 bytes),
    // is not unpacked.
    auto entries = list_zip(fetch(bundle_path_).body);
    ASSERT_TRUE(entries);
    EXPECT_TRUE(c.carries(*entries));
  }
  // Without a kind, the entry climbs out with "..".
  fault({{"path", bundle_path_}, {"fault", "hostile"}});
  auto entries = list_zip(fetch(bundle_path_).body);
  ASSERT_TRUE(entries);
  // Relies on ".." staying the first case in the table.
  EXPECT_TRUE(cases[0].carries(*entries));
}

TEST_F(AssetsTest, BadFaultRequestsAreRefusedAndResetForgetsFaults) {
  // In order: an unknown fault, a path that is no asset, a cut-off without its byte count, an
  // unknown hostile kind, and a count of zero.
  for (const json& body :
       {json{{"path", bundle_path_}, {"fault", "melt"}}, json{{"path", "/ping"}, {"fault", "slow"}},
        json{{"path", bundle_path_}, {"fault", "cut_off"}},
        json{{"path", bundle_path_}, {"fault", "hostile"}, {"kind", "../x"}},
        json{{"path", bundle_path_}, {"fault", "slow"}, {"count", 0}}}) {
    SCOPED_TRACE(body.dump());
    EXPECT_EQ(post("/_control/asset", body).status, 400);
  }
  const std::string whole = fetch(bundle_path_).body;
  fault({{"path", bundle_path_}, {"fault", "not_zip"}});
  // The reset comes while the script is still waiting for its first fetch, so a whole bundle
  // afterwards shows that it was dropped, not used up.
  call("/_control/reset", json::object());
  EXPECT_EQ(fetch(bundle_path_).body, whole);
}

// Uses the host directly, without a server, since an empty bundle folder is needed.
TEST(AssetHostAlone, BundlesMissingFromTheFolderAreNeitherServedNorListed) {
  TempDir empty;
  AssetHost host(empty.path().string(), Catalogue::builtin());
  // A title without a file is left out of the list altogether, not given an empty digest. The
  // "code" seen in the /hash_list reply is not part of this object.
  EXPECT_EQ(host.hash_list(), json::object());
  EXPECT_EQ(host.missing().size(), titles().size());
  httplib::Response res;
  const auto never = [](std::int64_t) { return false; };
  // The title is in the catalogue, so it is the absent file, not an unknown name, that leads to
  // the error.
  EXPECT_THROW(host.serve("/assets/game/bayrunner-1.0.zip", res, never), RequestError);
}

}  // namespace
}  // namespace devserver::test
