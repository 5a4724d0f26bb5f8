#include "app/CommandRunner.h"

#include <chrono>
#include <sstream>

#include "app/CommandGroups.h"
#include "app/PageLinks.h"
#include "app/ShellReport.h"
#include "foundation/AppDelegate.h"
#include "platform/base/Log.h"
#include "platform/base/MainLoop.h"
#include "platform/ui/TreeDump.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"

namespace app {

namespace {

// Bounds on how long one command may keep the loop busy in real time.
constexpr double kSettleLimit = 30;
constexpr double kShortTimers = 0.5;
// How often a wait looks at the input, and after how long a terminal hears what it is for.
constexpr double kInputSlice = 0.05;
constexpr double kAnnounceAfter = 1.0;

double realNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

CommandRunner::CommandRunner(Settings settings, std::ostream& out, std::ostream& err)
    : CommandRunner(settings, command_groups::standardTable(), out, err) {}

CommandRunner::CommandRunner(Settings settings, CommandTable table, std::ostream& out, std::ostream& err)
    : settings_(settings), table_(std::move(table)), out_(out), err_(err) {}

std::shared_ptr<ui::Window> CommandRunner::window() const {
  if (settings_.window) return settings_.window();
  auto delegate = foundation::AppDelegate::shared();
  return delegate ? delegate->window() : nullptr;
}

void CommandRunner::fail(const CommandTable::Arguments& arguments, const std::string& message) {
  // A refusal quotes what the screen shows (labels, link targets): masked as in tree, and
  // line breaks become blanks so that the message stays one line.
  std::string line = base::log::masked(message);
  for (auto& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  err_ << arguments.command() << ": " << line << "\n" << std::flush;
}

void CommandRunner::settle() {
  auto& loop = base::MainLoop::main();
  // Lines that are there already when the wait begins are a script's next steps: they wait
  // their turn. Only what a person types during the wait may come first.
  const bool mayGiveWay = input_ && !input_->hasLine() && !input_->readableNow();
  const double start = realNow();
  announced_ = false;
  unsettled_ = false;
  if (!runUntilIdle(kSettleLimit, mayGiveWay, start)) return;
  if (settings_.virtualTime) {
    // As in real time, only short timers (animations) run out: a toast is still up after the
    // command that showed it, and `wait` lets longer delays pass.
    loop.advance(base::Seconds(kShortTimers));
  } else {
    loop.runUntil({}, base::Seconds(kShortTimers));
  }
  runUntilIdle(kSettleLimit, mayGiveWay, start);
}

bool CommandRunner::runUntilIdle(double limit, bool mayGiveWay, double startedAt) {
  auto& loop = base::MainLoop::main();
  const double deadline = realNow() + limit;
  while (true) {
    if (loop.runUntilIdle(base::Seconds(kInputSlice))) return true;
    const double now = realNow();
    if (now >= deadline) return true;  // given up on, as a person would stop waiting
    if (settings_.prompt && !announced_ && now - startedAt >= kAnnounceAfter) {
      out_ << "waiting for " << busyWith() << " (tree, back, help and quit are taken meanwhile)\n" << std::flush;
      announced_ = true;
    }
    if (!mayGiveWay) continue;
    input_->pump();
    if (!input_->error().empty()) {
      unsettled_ = true;
      return false;
    }
    if (!input_->hasLine()) continue;
    const auto* next = table_.find(input_->peekCommand());
    if (next && next->whileBusy) {
      unsettled_ = true;
      return false;
    }
    // A line that needs the screen idle waits behind the work, and so does all after it.
    mayGiveWay = false;
  }
}

std::string CommandRunner::busyWith() const {
  auto w = window();
  if (auto web = currentWebView(w); web && web->isLoading()) {
    const auto& request = web->request();
    return "the page " + base::log::redactQuery(request ? request->url : web->currentURL()) + " to load";
  }
  const int requests = base::MainLoop::main().backgroundWork();
  if (requests > 0) return std::to_string(requests) + (requests == 1 ? " request" : " requests") + " in flight";
  return "the application's work";
}

void CommandRunner::wait(double seconds) {
  auto& loop = base::MainLoop::main();
  if (settings_.virtualTime) {
    loop.runUntilIdle(base::Seconds(kSettleLimit));
    loop.advance(base::Seconds(seconds));
    loop.runUntilIdle(base::Seconds(kSettleLimit));
  } else {
    loop.runUntil([] { return false; }, base::Seconds(seconds));
  }
}

void CommandRunner::printTree() {
  auto w = window();
  out_ << shellReport(w);
  out_ << ui::ViewQuery(w, pageLinks()).describe();
  out_ << "---\n";
  if (w) out_ << ui::dumpTree(w);
  out_ << std::flush;
}

bool CommandRunner::run(CommandInput& in, bool treeFirst) {
  input_ = &in;
  if (treeFirst) {
    settle();
    printTree();
  }
  while (!stopped_) {
    auto line = nextLine();
    if (!line || !execute(*line)) break;
  }
  input_ = nullptr;
  if (!in.error().empty()) {
    err_ << "portal-client: " << in.error() << "; the run stops\n" << std::flush;
    return false;
  }
  return true;
}

std::optional<std::string> CommandRunner::nextLine() {
  bool prompted = false;
  while (true) {
    input_->pump();
    if (input_->hasLine()) return input_->takeLine();
    if (input_->atEnd()) {
      // The end of input quits once the last command's work is done.
      if (unsettled_ && input_->error().empty()) settle();
      return std::nullopt;
    }
    if (settings_.prompt && !prompted) {
      out_ << "> " << std::flush;
      prompted = true;
    }
    // The application goes on (a page loads) while nobody types; the clock is not moved.
    base::MainLoop::main().runUntil([this] { return input_->readableNow(); }, base::Seconds(kInputSlice));
  }
}

bool CommandRunner::execute(const std::string& rawLine) {
  std::istringstream words(rawLine);
  std::string name;
  if (!(words >> name) || name[0] == '#') return true;
  std::string rest;
  std::getline(words, rest);
  CommandTable::Arguments arguments(name, rest);

  const auto* command = table_.find(name);
  if (!command) {
    err_ << "unknown command \"" << name << "\" (try help)\n" << std::flush;
    return true;
  }
  if (arguments.malformed()) {
    fail(arguments, "a quote is not closed in \"" + arguments.text() + "\"");
    return true;
  }
  // A command that needs the screen idle waits for the work an earlier one left going; what
  // runs while busy and comes during that wait runs first.
  while (!command->whileBusy && unsettled_) {
    settle();
    if (!unsettled_) break;
    if (!input_ || !input_->hasLine()) return false;  // the input failed meanwhile
    if (!execute(*input_->takeLine()) || stopped_) return false;
  }
  command->handler(*this, arguments);
  out_ << std::flush;
  return !stopped_;
}

}  // namespace app
