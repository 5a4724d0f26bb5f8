// The program listens while the client works: a page that trickles for a long time does not
// hold back `tree`, `back` or `quit` typed meanwhile, while a script's lines keep their order.
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/ProgramRun.h"
#include "support/TestHttpServer.h"

namespace {

using apptest::LiveProgram;
using apptest::runProgram;

// An answer that sends one byte now and then for `kTrickle` unless told to stop; it records
// whether it has sent all of it and whether the client went away.
class Trickle {
 public:
  // Long enough that a loaded machine still acts while it trickles, short enough that the
  // page's load (60 s) could still complete.
  static constexpr auto kTrickle = std::chrono::seconds(50);

  explicit Trickle(testsupport::TestHttpServer& server) : state_(std::make_shared<State>()) {
    server.on("GET", "/slow", [state = state_](const httplib::Request&, httplib::Response& res) {
      state->started = true;
      const auto end = std::chrono::steady_clock::now() + kTrickle;
      res.set_chunked_content_provider("text/html", [state, end](std::size_t offset, httplib::DataSink& sink) {
        const char* text = offset == 0 ? "<html><head><title>Slow</title></head><body>" : " ";
        if (!sink.write(text, std::strlen(text))) {
          state->clientLeft = true;
          return false;
        }
        std::unique_lock lock(state->mutex);
        if (state->cv.wait_for(lock, std::chrono::milliseconds(200), [&] { return state->stopping; }) ||
            std::chrono::steady_clock::now() >= end) {
          state->finished = true;
          sink.done();
        }
        return true;
      });
    });
  }
  ~Trickle() {
    {
      std::lock_guard lock(state_->mutex);
      state_->stopping = true;
    }
    state_->cv.notify_all();
  }
  bool started() const { return state_->started; }
  // The whole answer was sent: a page load could have finished.
  bool finished() const { return state_->finished; }
  // The client hung up before the end of the answer.
  bool clientLeft() const { return state_->clientLeft; }

 private:
  struct State {
    std::atomic<bool> started{false}, finished{false}, clientLeft{false};
    std::mutex mutex;
    std::condition_variable cv;
    bool stopping = false;
  };
  std::shared_ptr<State> state_;
};

bool waitFor(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The report of the tree printed after output offset `from`, without the window dump.
std::string treeAfter(const std::string& out, std::size_t from) {
  const auto start = out.find("shell: ", from);
  if (start == std::string::npos) return {};
  return out.substr(start, out.find("\n---\n", start) - start);
}

class BusyCommandsScriptsTest : public apptest::ProgramTest {
 protected:
  // The program of template 2 with its shell up, opening the trickling page.
  std::unique_ptr<LiveProgram> openingTheTrickle(const Trickle& trickle) {
    auto program = std::make_unique<LiveProgram>(dir_.path(), "--template 2");
    EXPECT_TRUE(program->started());
    // The shell is up once the first tree is printed.
    EXPECT_TRUE(program->readUntil("\n---\n")) << program->output();
    program->send("open " + server_.url("/slow") + "\n");
    EXPECT_TRUE(waitFor([&] { return trickle.started(); }));
    return program;
  }

  testsupport::TestHttpServer server_;
};

TEST_F(BusyCommandsScriptsTest, TreeAndBackAreTakenWhileAPageTrickles) {
  Trickle trickle(server_);
  auto running = openingTheTrickle(trickle);
  ASSERT_FALSE(HasFailure());
  LiveProgram& program = *running;

  std::size_t mark = program.output().size();
  program.send("tree\n");
  ASSERT_TRUE(program.readUntil("\n---\n", std::chrono::seconds(120), mark)) << program.output();
  std::string tree = treeAfter(program.output(), mark);
  EXPECT_FALSE(trickle.finished());
  EXPECT_NE(tree.find("page: LevelOneViewController url=" + server_.url("/slow")), std::string::npos) << tree;
  EXPECT_NE(tree.find(" loading"), std::string::npos) << tree;

  mark = program.output().size();
  program.send("back\ntree\n");
  ASSERT_TRUE(program.readUntil("\n---\n", std::chrono::seconds(120), mark)) << program.output();
  tree = treeAfter(program.output(), mark);
  // Back came while the answer was still being sent: the previous page is back on screen.
  EXPECT_FALSE(trickle.finished());
  EXPECT_NE(tree.find("page: RootWebViewController"), std::string::npos) << tree;
  EXPECT_EQ(tree.find("LevelOneViewController"), std::string::npos) << tree;
  // The load was cancelled: the client hangs up on the trickle.
  EXPECT_TRUE(waitFor([&] { return trickle.clientLeft(); }, std::chrono::seconds(30)));

  program.send("quit\n");
  auto r = program.finish();
  EXPECT_EQ(r.status, 0) << r.err;
  apptest::expectNoRefusal(r);
}

TEST_F(BusyCommandsScriptsTest, QuitEndsTheRunWhileAPageTrickles) {
  Trickle trickle(server_);
  auto running = openingTheTrickle(trickle);
  ASSERT_FALSE(HasFailure());
  LiveProgram& program = *running;
  program.send("quit\n");
  // The input stays open: only the command ends the run, long before the answer would.
  ASSERT_TRUE(program.waitForEnd(std::chrono::seconds(60)));
  EXPECT_FALSE(trickle.finished());
  auto r = program.finish();
  EXPECT_EQ(r.status, 0) << r.err;
}

// Lines that are there when a command starts are a script's: the next one waits its turn
// until the page has loaded, however long that takes.
TEST_F(BusyCommandsScriptsTest, AScriptsTreeWaitsForThePageItsOpenStarted) {
  server_.stall("GET", "/held");  // answers "late" once released
  LiveProgram program(dir_.path(), "--template 2");
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.readUntil("\n---\n")) << program.output();
  const std::size_t mark = program.output().size();
  program.send("open " + server_.url("/held") + "\ntree\n");
  ASSERT_TRUE(waitFor([&] { return server_.requestCount() == 1; }));
  server_.release();
  ASSERT_TRUE(program.readUntil("\n---\n", std::chrono::seconds(120), mark)) << program.output();
  const std::string tree = treeAfter(program.output(), mark);
  EXPECT_NE(tree.find("url=" + server_.url("/held") + " title=\"\""), std::string::npos) << tree;
  EXPECT_EQ(tree.find(" loading"), std::string::npos) << tree;
  auto r = program.finish();
  EXPECT_EQ(r.status, 0) << r.err;
}

// At a terminal, a wait of more than a second says what it waits for; the person can quit.
TEST_F(BusyCommandsScriptsTest, ATerminalHearsWhatALongWaitIsFor) {
  Trickle trickle(server_);
  int terminal = -1;
  const std::string home = (dir_.path() / "home").string();
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl(PORTAL_CLIENT_BINARY, PORTAL_CLIENT_BINARY, "--home", home.c_str(), "--virtual-time", "--template", "2",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string seen;
  auto readSome = [&] {
    pollfd p{terminal, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) return true;
    char buffer[4096];
    const ssize_t n = read(terminal, buffer, sizeof buffer);
    if (n > 0) seen.append(buffer, static_cast<std::size_t>(n));
    return n > 0;
  };
  auto readUntil = [&](const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (seen.find(text) == std::string::npos && std::chrono::steady_clock::now() < end && readSome()) {
    }
    return seen.find(text) != std::string::npos;
  };
  auto type = [&](const std::string& line) { ASSERT_EQ(write(terminal, line.data(), line.size()), ssize_t(line.size())); };
  ASSERT_TRUE(readUntil("\n> ")) << seen;
  type("open " + server_.url("/slow") + "\n");
  EXPECT_TRUE(readUntil("waiting for the page " + server_.url("/slow") + " to load")) << seen;
  EXPECT_FALSE(trickle.finished());
  type("quit\n");
  int status = -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (waitpid(pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < end)
    if (!readSome()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(WIFEXITED(status)) << seen;
  if (!WIFEXITED(status)) kill(pid, SIGKILL), waitpid(pid, &status, 0);
  close(terminal);
}

// A script of one endless line: stopped with an error before anything starts.
TEST_F(BusyCommandsScriptsTest, AnEndlessScriptLineStopsTheRunBeforeTheLaunch) {
  auto r = runProgram(dir_.path(), "--virtual-time --template 2 --script /dev/zero");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("portal-client: line 1 of /dev/zero is longer than 65536 bytes; the run stops"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.out.find("shell: "), std::string::npos) << r.out;
}

}  // namespace
