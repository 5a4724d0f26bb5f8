#include "app/CommandRunner.h"

#include <sstream>

#include "app/CommandGroups.h"
#include "app/PageLinks.h"
#include "app/ShellReport.h"
#include "foundation/AppDelegate.h"
#include "platform/base/MainLoop.h"
#include "platform/ui/TreeDump.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/Window.h"

namespace app {

namespace {

// Bounds on how long one command may keep the loop busy in real time.
constexpr double kSettleLimit = 30;
constexpr double kShortTimers = 0.5;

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
  std::string line = message;
  for (auto& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  err_ << arguments.command() << ": " << line << "\n" << std::flush;
}

void CommandRunner::settle() {
  auto& loop = base::MainLoop::main();
  if (settings_.virtualTime) {
    // As in real time, only short timers (animations) run out: a toast is still up after the
    // command that showed it, and `wait` lets longer delays pass.
    loop.runUntilIdle(base::Seconds(kSettleLimit));
    loop.advance(base::Seconds(kShortTimers));
    loop.runUntilIdle(base::Seconds(kSettleLimit));
    return;
  }
  loop.runUntilIdle(base::Seconds(kSettleLimit));
  loop.runUntil({}, base::Seconds(kShortTimers));
  loop.runUntilIdle(base::Seconds(kSettleLimit));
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

void CommandRunner::run(std::istream& in) {
  std::string line;
  while (true) {
    if (settings_.prompt) out_ << "> " << std::flush;
    if (!std::getline(in, line)) break;
    if (!execute(line)) break;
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
  command->handler(*this, arguments);
  out_ << std::flush;
  return !stopped_;
}

}  // namespace app
