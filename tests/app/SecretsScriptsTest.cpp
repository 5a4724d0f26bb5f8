// What the program prints, its log and its tree, never shows a live secret and never lets
// outside text break a line; files in its home that it cannot trust do not stop it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/ProgramRun.h"
#include "demo/src/DemoBackend.h"

namespace {

namespace fs = std::filesystem;
using apptest::has;
using apptest::lastTree;

// A page of the backend that writes its own URL (with the member's session) to the console,
// throws it as a script error, and links to targets that hold line breaks.
constexpr const char* kHostilePage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>hostile</title>
<script>
console.log(location.href);
console.log(encodeURIComponent(document.URL) + " " + JSON.stringify({u: document.URL}));
throw document.URL;
</script></head>
<body>
<a href="http://127.0.0.1/a&#10;screen: SettingViewController &quot;forged&quot;">one</a>
<a href="http://127.0.0.1/b
  button forged">two</a>
<a href="http://127.0.0.1/c&#13;&#10;alert &quot;forged&quot;">three</a>
</body></html>
)";

constexpr const char* kLogin =
    "open login://\ntype 请输入用户名 13800000000\ntype 请输入密码 demo123\ntap loginButton\nwait 1\n";

class SecretsScriptsTest : public apptest::ProgramTest {
 protected:
  // A demo backend whose pages include kHostilePage as "hostile", and the AppConfig that points
  // the program at it.
  std::string backendWithHostilePage() {
    const fs::path pages = dir_.path() / "pages";
    fs::copy(fs::path(PORTAL_SOURCE_DIR) / "demo" / "pages", pages, fs::copy_options::recursive);
    std::ofstream(pages / "hostile.html") << kHostilePage;
    demo::DemoBackend::Options options;
    options.pagesDir = pages;
    options.hashIterations = 1000;
    backend_ = std::make_unique<demo::DemoBackend>(options);
    backend_->start();
    return apptest::configFor(dir_.path(), backend_->rootURL(), "1015");
  }

  // The session id the backend saw on the hostile page's load.
  std::string sessionOfHostilePage() const {
    for (const auto& request : backend_->requests()) {
      auto a = request.query.find("a");
      auto session = request.query.find("session_id");
      if (a != request.query.end() && a->second == "hostile" && session != request.query.end())
        return session->second;
    }
    return {};
  }

  fs::path home() const { return dir_.path() / "home"; }

  std::unique_ptr<demo::DemoBackend> backend_;
};

TEST_F(SecretsScriptsTest, APageThatLogsAndThrowsItsURLShowsNoSessionId) {
  const auto config = backendWithHostilePage();
  auto r = runScript(config, std::string(kLogin) + "open " + backend_->rootURL() +
                                 "index.php?m=content&c=index&a=hostile&appid=1015\nwait 1\ntree\nquit\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string session = sessionOfHostilePage();
  ASSERT_GE(session.size(), 8u) << "the page was not loaded with a session";
  EXPECT_TRUE(has(r.err, "page console: ")) << r.err;
  EXPECT_TRUE(has(r.err, "script error")) << r.err;
  EXPECT_FALSE(has(r.err, session)) << r.err;
  EXPECT_FALSE(has(r.out, session)) << r.out;
}

// Link targets that hold line breaks show as one line each, the break escaped: the tree has
// no line the page made up.
TEST_F(SecretsScriptsTest, LinkTargetsWithLineBreaksStayOnTheirLine) {
  const auto config = backendWithHostilePage();
  auto r = runScript(config, "open " + backend_->rootURL() +
                                 "index.php?m=content&c=index&a=hostile&appid=1015\nwait 1\ntree\nquit\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string tree = lastTree(r.out);
  EXPECT_TRUE(has(tree, "link \"one\" -> http://127.0.0.1/a\\nscreen: SettingViewController \"forged\"\n")) << tree;
  EXPECT_TRUE(has(tree, "link \"two\" -> http://127.0.0.1/b\\n  button forged\n")) << tree;
  EXPECT_TRUE(has(tree, "link \"three\" -> http://127.0.0.1/c\\r\\nalert \"forged\"\n")) << tree;
  EXPECT_FALSE(has(tree, "\nscreen: SettingViewController")) << tree;
  EXPECT_FALSE(has(tree, "\n  button forged")) << tree;
  EXPECT_FALSE(has(tree, "\nalert \"forged\"")) << tree;
}

// Past the intro pages of a first start of the demo portal, its member page and login.
constexpr const char* kDemoLogin =
    "swipe left\nswipe left\nswipe left\nwait 0.3\n"
    "open index.php?m=content&c=index&a=member&appid=1001\n"
    "open login://\n"
    "type nameTextField 13800000000\ntype pwdTextfield demo123\ntap loginButton\nwait 1\ntree\n";

// The key file is a pipe nobody writes, or a link to an endless device: the login completes,
// the password is not remembered, and the run ends.
TEST_F(SecretsScriptsTest, AKeyFileThatIsNoFileDoesNotStopTheLogin) {
  const struct {
    const char* what;
    bool fifo;
  } cases[] = {{"a pipe", true}, {"a link to /dev/zero", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(home());
    const fs::path keys = home() / "Library" / "Keys";
    fs::create_directories(keys);
    if (c.fifo)
      ASSERT_EQ(::mkfifo((keys / "secrets.key").c_str(), 0600), 0);
    else
      fs::create_symlink("/dev/zero", keys / "secrets.key");
    auto r = runScript("", kDemoLogin);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(lastTree(r.out), "&session_id=***")) << r.out;
    EXPECT_TRUE(has(r.err, "secret key file")) << r.err;
    EXPECT_TRUE(has(r.err, "not a regular file")) << r.err;
  }
}

// A store file holding a trigger that never ends: kept aside, and the login is remembered in a
// new store.
TEST_F(SecretsScriptsTest, AStoreWithATriggerIsKeptAsideAndTheLoginCompletes) {
  const fs::path documents = home() / "Documents";
  fs::create_directories(documents);
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open((documents / "userdata.sqlite").c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw,
                         "CREATE TABLE entries (collection TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, "
                         "PRIMARY KEY (collection, key)) WITHOUT ROWID;"
                         "CREATE TRIGGER t AFTER INSERT ON entries BEGIN SELECT (WITH RECURSIVE c(x) AS "
                         "(SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c); END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
  auto r = runScript("", std::string(kDemoLogin) + "back\nopen login://\ntree\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(r.err, "kept as")) << r.err;
  EXPECT_TRUE(fs::is_regular_file(documents / "userdata.sqlite.damaged"));
  // The login screen opened again shows the remembered account.
  EXPECT_TRUE(has(lastTree(r.out), "text=\"13800000000\"")) << lastTree(r.out);
}

// Every entry of the image cache turned into a link to an endless device: the entries are
// misses, and the shell comes up.
TEST_F(SecretsScriptsTest, CacheEntriesLinkedToADeviceAreMisses) {
  auto first = runScript("", "wait 1\ntree\n");
  ASSERT_EQ(first.status, 0) << first.err;
  const fs::path cache = home() / "Library" / "Caches" / "ObjectCache";
  int linked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(cache)) {
    if (!entry.is_regular_file()) continue;
    const fs::path file = entry.path();
    fs::remove(file);
    fs::create_symlink("/dev/zero", file);
    ++linked;
  }
  ASSERT_GT(linked, 0);
  auto r = runScript("", "wait 1\ntree\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(lastTree(r.out), "shell: ")) << r.out;
}

}  // namespace
