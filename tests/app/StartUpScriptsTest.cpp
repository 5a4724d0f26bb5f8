// How the program starts, as a person meets it: settings files it cannot use, a home left
// pointing elsewhere by the environment screen, two runs on one home, scripts it cannot read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ProgramRun.h"
#include "platform/base/PropertyList.h"
#include "support/TestHttpServer.h"

namespace {

namespace fs = std::filesystem;
using apptest::has;
using apptest::quoted;

class StartUpScriptsTest : public apptest::ProgramTest {
 protected:
  std::string write(const std::string& name, const std::string& text) const {
    const auto file = dir_.path() / name;
    std::ofstream(file) << text;
    return file.string();
  }
  std::string buildConfig(const std::string& name, const std::string& entries) const {
    return write(name, "<plist><dict>" + entries + "</dict></plist>");
  }
  // Nothing of the application started: no demo backend, no window.
  static void expectNothingStarted(const apptest::ProgramRun& r) {
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(has(r.err, "demo backend at")) << r.err;
  }
};

// A 300 MB settings file took 1.9 GB and most of a minute before the start, /dev/zero ran out
// of memory, and a key code key of another length than DES's 8 bytes failed every request.
TEST_F(StartUpScriptsTest, SettingsFilesItCannotUseStopTheStartNamingTheFile) {
  const std::string huge = (dir_.path() / "huge.plist").string();
  {
    const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{300} << 20), 0);  // sparse: no room taken
    ::close(fd);
  }
  struct Case {
    std::string arguments;
    std::vector<std::string> said;
  };
  const std::vector<Case> cases = {
      {"--config /dev/zero", {"the configuration /dev/zero cannot be used: it is not a regular file"}},
      {"--build-config /dev/zero", {"the build configuration /dev/zero cannot be read: it is not a regular file"}},
      {"--config " + quoted(huge), {"huge.plist cannot be used: it is larger than 4 MB"}},
      {"--build-config " + quoted(huge), {"huge.plist cannot be read: it is larger than 4 MB"}},
      {"--build-config " + quoted(buildConfig("k7.plist", "<key>keycodeKey</key><string>1234567</string>")),
       {"\"keycodeKey\" must be 8 bytes long (a DES key), not 7", "k7.plist"}},
      {"--build-config " + quoted(buildConfig("k9.plist", "<key>keycodeKey</key><integer>123456789</integer>")),
       {"\"keycodeKey\" must be 8 bytes long (a DES key), not 9", "k9.plist"}},
      {"--build-config " + quoted(buildConfig("k0.plist", "<key>keycodeKey</key><string></string>")),
       {"\"keycodeKey\" must be 8 bytes long (a DES key), not 0", "k0.plist"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    auto r = runScript(c.arguments, "quit\n");
    EXPECT_EQ(r.status, 1);
    for (const auto& text : c.said) EXPECT_TRUE(has(r.err, text)) << text << "\n" << r.err;
    expectNothingStarted(r);
  }
  // An 8-byte key is a key.
  auto r = runScript("--build-config " + quoted(buildConfig("k8.plist", "<key>keycodeKey</key><string>19990101</string>")),
                     "quit\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(has(r.err, "DES")) << r.err;
}

// A resource folder without a file the run needs: the error names the folder, not only the file.
TEST_F(StartUpScriptsTest, ABundleFolderThatLacksAFileIsNamed) {
  const auto bundle = dir_.path() / "bundle";
  std::filesystem::create_directories(bundle);
  const struct {
    const char* present;
    const char* missing;
  } cases[] = {{nullptr, "AppConfig.plist"}, {"AppConfig.plist", "BuildConfig.plist"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.missing);
    if (c.present)
      std::filesystem::copy_file(std::filesystem::path(PORTAL_RESOURCES_DIR) / c.present, bundle / c.present,
                                 std::filesystem::copy_options::overwrite_existing);
    auto r = runScript("--bundle " + quoted(bundle.string()), "quit\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, std::string("the resource ") + c.missing + " cannot be read from the resource folder " +
                               bundle.string() + ": it is missing"))
        << r.err;
    expectNothingStarted(r);
  }
}

TEST_F(StartUpScriptsTest, AScriptItCannotReadStopsTheRunBeforeTheLaunch) {
  const struct {
    std::string file;
    std::string said;
  } cases[] = {
      {(dir_.path() / "missing.txt").string(), "No such file or directory"},
      {dir_.path().string(), "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto r = run("--virtual-time --script " + quoted(c.file));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, "portal-client: cannot read the script " + c.file + ": " + c.said)) << r.err;
    expectNothingStarted(r);
  }
}

// Once the environment screen kept another backend root, every later start on that home went
// to it and failed with no word of why.
TEST_F(StartUpScriptsTest, AStartThatFailsOnTheEnvironmentScreensChoiceSaysSoAndHowToUndoIt) {
  const std::string root = "http://127.0.0.1:" + std::to_string(testsupport::TestHttpServer::unusedPort()) + "/";
  const std::string config = buildConfig(
      "roots.plist", "<key>environmentRoots</key><array><string>" + root + "</string><string>" + root +
                         "</string><string>" + root + "</string></array>");
  auto chosen = runScript("--environment-button --build-config " + quoted(config),
                          "swipe left\nswipe left\nswipe left\nwait 0.3\n"
                          "open index.php?m=content&c=index&a=member&appid=1001\n"
                          "open login://\n"
                          "tap testSetting\ntap 线下:8900\ntype appid 2002\ntap 完成\nalert 确定\n");
  ASSERT_EQ(chosen.status, 0) << chosen.err;
  ASSERT_EQ(apptest::commandErrors(chosen.err), "");

  auto failed = runScript("", "quit\n");
  EXPECT_EQ(failed.status, 1);
  EXPECT_TRUE(has(failed.err, "the shell did not come up")) << failed.err;
  EXPECT_TRUE(has(failed.err, "this home uses the backend root " + root + " and application id \"2002\" that the "
                              "environment screen kept (in " +
                              (dir_.path() / "home" / "Library" / "Preferences" / "defaults.json").string() +
                              "); --reset-environment goes back to the configured ones"))
      << failed.err;

  auto undone = runScript("--reset-environment", "quit\n");
  EXPECT_EQ(undone.status, 0) << undone.err;
  EXPECT_TRUE(has(undone.out, "shell: tab bar")) << undone.out;
  auto later = runScript("", "quit\n");
  EXPECT_EQ(later.status, 0) << later.err;
  EXPECT_FALSE(has(later.err, "environment screen")) << later.err;
}

// A run of the program with its standard input and error streams in the test's hands.
class RunningProgram {
 public:
  explicit RunningProgram(const fs::path& dir) {
    int in[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
    const std::string home = (dir / "home").string(), out = (dir / "first-out.txt").string();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], STDIN_FILENO);
      ::dup2(err[1], STDERR_FILENO);
      const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(fd, STDOUT_FILENO);
      ::execl(PORTAL_CLIENT_BINARY, PORTAL_CLIENT_BINARY, "--home", home.c_str(), "--virtual-time", "--script", "-",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(err[1]);
    in_ = in[1];
    err_ = err[0];
  }
  ~RunningProgram() {
    if (in_ >= 0) ::close(in_);
    if (err_ >= 0) ::close(err_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  // What it wrote to its error stream until `text` (or its end); waits as long as it takes.
  std::string errorsUntil(const std::string& text) {
    while (!has(err_text_, text) && readMore()) {
    }
    return err_text_;
  }
  // The rest of the error line that begins with `start`; empty when the stream ended first.
  std::string lineAfter(const std::string& start) {
    const auto at = errorsUntil(start).find(start);
    if (at == std::string::npos) return {};
    const auto from = at + start.size();
    while (err_text_.find('\n', from) == std::string::npos && readMore()) {
    }
    const auto end = err_text_.find('\n', from);
    return end == std::string::npos ? std::string() : err_text_.substr(from, end - from);
  }
  // Gives it the rest of its input and waits for its exit status.
  int finish(const std::string& input) {
    if (::write(in_, input.data(), input.size()) != static_cast<ssize_t>(input.size())) return -1;
    ::close(in_);
    in_ = -1;
    errorsUntil("\x01never\x01");
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  pid_t pid() const { return pid_; }

 private:
  // One more piece of its error stream; false at its end.
  bool readMore() {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(err_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      err_text_.append(buffer, static_cast<std::size_t>(n));
      return true;
    }
  }

  pid_t pid_ = -1;
  int in_ = -1, err_ = -1;
  std::string err_text_;
};

// Two runs on one home rewrote each other's generated configuration, and one loaded its pages
// from the other's demo server.
TEST_F(StartUpScriptsTest, ASecondRunOnAHomeInUseStopsAndLeavesTheFirstAlone) {
  RunningProgram first(dir_.path());
  ASSERT_GT(first.pid(), 0);
  const std::string marker = "demo backend at ";
  const std::string firstRoot = first.lineAfter(marker);
  ASSERT_FALSE(firstRoot.empty()) << first.errorsUntil("");
  const std::string firstPid = std::to_string(first.pid());

  auto second = run("--virtual-time --script -", "tree\nquit\n");
  EXPECT_EQ(second.status, 1);
  EXPECT_TRUE(has(second.err, "the home folder \"" + (dir_.path() / "home").string() +
                                  "\" cannot be used: it is in use by another run (process " + firstPid +
                                  "); give this run another --home"))
      << second.err;
  EXPECT_EQ(second.out, "");
  EXPECT_FALSE(has(second.err, marker)) << second.err;

  // The first run's configuration still names its own server, and its pages come from there.
  auto config = base::plist::readFile(dir_.path() / "home" / "config" / "AppConfig.plist");
  ASSERT_TRUE(config);
  EXPECT_EQ((*config)["host"], firstRoot);
  EXPECT_EQ(first.finish("tree\nquit\n"), 0);
  const std::string out = apptest::readAll(dir_.path() / "first-out.txt");
  EXPECT_TRUE(has(apptest::lastTree(out), "page: RootWebViewController url=" + firstRoot)) << out;

  // Once it has ended, the home is free again.
  EXPECT_EQ(run("--virtual-time --script -", "quit\n").status, 0);
}

}  // namespace
