#include "app/CommandRunner.h"

#include <cstdlib>
#include <sstream>

#include "app/ShellReport.h"
#include "app/SwipeCommand.h"
#include "foundation/AppDelegate.h"
#include "platform/base/MainLoop.h"
#include "platform/ui/AlertRegistry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SideMenuContainer.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TreeDump.h"
#include "platform/ui/Window.h"
#include "shell/shell/LeftTableViewController.h"
#include "shell/web/UIWebViewController.h"

namespace app {

namespace {

// Bounds on how long one command may keep the loop busy in real time.
constexpr double kSettleLimit = 30;
constexpr double kShortTimers = 0.5;

std::optional<long> parseInteger(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0') return std::nullopt;
  return value;
}

std::optional<double> parseSeconds(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (*end != '\0' || !(value >= 0) || value > 86400) return std::nullopt;
  return value;
}

}  // namespace

CommandRunner::CommandRunner(Settings settings, std::ostream& out, std::ostream& err)
    : settings_(settings), out_(out), err_(err) {}

std::shared_ptr<ui::Window> CommandRunner::window() const {
  auto delegate = foundation::AppDelegate::shared();
  return delegate ? delegate->window() : nullptr;
}

void CommandRunner::settle() {
  auto& loop = base::MainLoop::main();
  if (settings_.virtualTime) {
    loop.runUntilIdle(base::Seconds(kSettleLimit), true);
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
  std::string command;
  if (!(words >> command) || command[0] == '#') return true;
  std::string argument;
  std::getline(words >> std::ws, argument);
  while (!argument.empty() && (argument.back() == ' ' || argument.back() == '\r')) argument.pop_back();

  auto w = window();
  if (command == "quit" || command == "exit") return false;
  if (command == "tree") {
    printTree();
  } else if (command == "tap-tab") {
    auto index = parseInteger(argument);
    if (!index) {
      err_ << "tap-tab: expected a tab number, got \"" << argument << "\"\n";
      return true;
    }
    auto root = w ? w->rootViewController() : nullptr;
    if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(root)) {
      if (*index < 0 || *index >= static_cast<long>(tabs->viewControllers().size())) {
        err_ << "tap-tab: no tab " << *index << "\n";
        return true;
      }
      if (!ui::Driver::tapTab(*tabs, static_cast<int>(*index))) err_ << "tap-tab: " << ui::Driver::lastRefusal() << "\n";
    } else if (auto container = std::dynamic_pointer_cast<ui::SideMenuContainer>(root)) {
      // In the side-menu shell a "tab" is a menu row: the row's page becomes the content.
      auto menu = std::dynamic_pointer_cast<shell::LeftTableViewController>(container->leftMenuViewController());
      if (!menu || *index < 0 || *index >= static_cast<long>(menu->viewControllers().size())) {
        err_ << "tap-tab: no menu row " << *index << "\n";
        return true;
      }
      container->hideMenuViewController();
      container->setContentViewController(menu->viewControllers()[static_cast<std::size_t>(*index)]);
    } else {
      err_ << "tap-tab: the shell is not up\n";
      return true;
    }
    settle();
  } else if (command == "open") {
    auto page = currentWebPage(w);
    if (argument.empty()) {
      err_ << "open: expected a URL\n";
      return true;
    }
    if (!page) {
      err_ << "open: no web page is showing\n";
      return true;
    }
    page->webView()->followLink(argument);
    settle();
  } else if (command == "back") {
    auto nav = currentNavigationController(w);
    if (!nav || nav->viewControllers().size() < 2 || !ui::Driver::tapBack(*nav)) {
      err_ << "back: nothing to go back to\n";
      return true;
    }
    settle();
  } else if (command == "press") {
    auto index = parseInteger(argument);
    if (!index) {
      err_ << "press: expected a button number, got \"" << argument << "\"\n";
      return true;
    }
    if (!ui::Driver::pressAlertButton(static_cast<int>(*index))) {
      err_ << "press: no alert button " << *index << "\n";
      return true;
    }
    settle();
  } else if (command == "swipe") {
    if (runSwipeCommand(argument, err_)) settle();
  } else if (command == "wait") {
    auto seconds = parseSeconds(argument);
    if (!seconds) {
      err_ << "wait: expected seconds, got \"" << argument << "\"\n";
      return true;
    }
    wait(*seconds);
  } else if (command == "url") {
    if (argument.empty()) {
      err_ << "url: expected a URL\n";
      return true;
    }
    bool taken = ui::Application::shared().openURLFromSystem(argument);
    out_ << "url " << (taken ? "taken" : "not taken") << "\n";
    settle();
  } else if (command == "token") {
    if (argument.empty() || argument.size() % 2 != 0 ||
        argument.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
      err_ << "token: expected an even number of hexadecimal digits\n";
      return true;
    }
    std::string bytes;
    for (std::size_t i = 0; i < argument.size(); i += 2)
      bytes.push_back(static_cast<char>(std::strtol(argument.substr(i, 2).c_str(), nullptr, 16)));
    ui::Application::shared().deliverDeviceToken(bytes);
    settle();
  } else if (command == "help") {
    out_ << "commands: tree | tap-tab N | open URL | back | press N | swipe left|right | wait SECONDS | url URL | token HEX | quit\n";
  } else {
    err_ << "unknown command \"" << command << "\" (try help)\n";
  }
  return true;
}

}  // namespace app
