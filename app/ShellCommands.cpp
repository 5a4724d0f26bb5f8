/*
 * Carries out the commands that act on the application as a whole: the tree, tabs and side-menu
 * rows, swipes, links, the back button, waiting, system URLs, device tokens, help and quit. Each
 * handler checks its argument, acts through the Driver, the Application or the current web view,
 * and either fails with a reason or lets the application settle. The tree, help and quit handlers
 * only print or stop, and wait runs the clock instead of settling. registerCommands adds each
 * handler to the CommandTable under its name, its argument form and its help line.
 */
#include "app/ShellCommands.h"

#include <cstdlib>

#include "app/CommandRunner.h"
#include "app/OverflowTaps.h"
#include "app/ScreenCommands.h"
#include "app/ShellReport.h"
#include "platform/services/WeChatClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SideMenuContainer.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "shell/shell/LeftTableViewController.h"
#include "shell/web/UIWebViewController.h"

namespace app::shell_commands {

namespace {

using Arguments = CommandTable::Arguments;

void tree(CommandRunner& runner, const Arguments&) { runner.printTree(); }

void swipe(CommandRunner& runner, const Arguments& args) {
  ui::SwipeDirection direction;
  // The whole text must be exactly "left" or "right". There is no other direction and no trimming.
  if (args.text() == "left") {
    direction = ui::SwipeDirection::Left;
  } else if (args.text() == "right") {
    direction = ui::SwipeDirection::Right;
  } else {
    runner.fail(args, "expected left or right, got \"" + args.text() + "\"");
    return;
  }
  if (!ui::Driver::swipe(direction)) {
    runner.fail(args, ui::Driver::lastRefusal());
    return;
  }
  runner.settle();
}

void tapTab(CommandRunner& runner, const Arguments& args) {
  auto index = parseInteger(args.text());
  if (!index) {
    runner.fail(args, "expected a tab number, got \"" + args.text() + "\"");
    return;
  }
  auto w = runner.window();
  auto root = w ? w->rootViewController() : nullptr;
  // Which shell is up decides what a tab is: a controller of the tab bar, or a row of the side
  // menu. A root that is neither means the shell has not been built.
  if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(root)) {
    if (*index < 0 || *index >= static_cast<long>(tabs->viewControllers().size())) {
      runner.fail(args, "no tab " + std::to_string(*index));
      return;
    }
    // The overlay state is taken before the tap, so a refused tab tap that toggled the overflow
    // overlay still counts as done. Otherwise the failure adds what is tappable when something
    // covers the tab bar.
    const auto overlayBefore = overflow_taps::overlayShowing(w);
    if (!ui::Driver::tapTab(*tabs, static_cast<int>(*index)) && !overflow_taps::tapToggledOverlay(w, overlayBefore)) {
      runner.fail(args, ui::Driver::lastRefusal() + screen_commands::tappableInstead(w, *tabs->tabBar()));
      return;
    }
  } else if (auto container = std::dynamic_pointer_cast<ui::SideMenuContainer>(root)) {
    // In the side-menu shell a "tab" is a menu row, chosen as the menu chooses it (the dial
    // row offers to dial instead of showing a page).
    auto menu = std::dynamic_pointer_cast<shell::LeftTableViewController>(container->leftMenuViewController());
    // A left menu of another type counts as having no rows, so any index fails.
    if (!menu || *index < 0 || *index >= static_cast<long>(menu->viewControllers().size())) {
      runner.fail(args, "no menu row " + std::to_string(*index));
      return;
    }
    // The row is chosen in section 0 through the menu's own path, not by showing the row's
    // controller directly.
    if (!ui::Driver::chooseMenuRow(*container, ui::IndexPath::forRow(static_cast<int>(*index), 0))) {
      runner.fail(args, "menu row " + std::to_string(*index) + " " + ui::Driver::lastRefusal() +
                            screen_commands::tappableInstead(w, *container->view()));
      return;
    }
  } else {
    runner.fail(args, "the shell is not up");
    return;
  }
  runner.settle();
}

void open(CommandRunner& runner, const Arguments& args) {
  if (args.empty()) {
    runner.fail(args, "expected a URL");
    return;
  }
  // currentWebView covers web pages and native pages that show a web view, so open works on
  // either.
  auto web = currentWebView(runner.window());
  if (!web) {
    runner.fail(args, "no web page is showing");
    return;
  }
  web->followLink(args.text());
  runner.settle();
}

void back(CommandRunner& runner, const Arguments& args) {
  auto nav = currentNavigationController(runner.window());
  // The root page of a navigation stack has no back button, so a stack of fewer than two pages
  // fails before any tap.
  if (!nav || nav->viewControllers().size() < 2) {
    runner.fail(args, "nothing to go back to");
    return;
  }
  if (!ui::Driver::tapBack(*nav)) {
    runner.fail(args, "the back button " + ui::Driver::lastRefusal() +
                          screen_commands::tappableInstead(runner.window(), *nav->navigationBar()));
    return;
  }
  runner.settle();
}

void wait(CommandRunner& runner, const Arguments& args) {
  auto seconds = parseSeconds(args.text());
  if (!seconds) {
    runner.fail(args, "expected seconds, got \"" + args.text() + "\"");
    return;
  }
  // Unlike the other commands this does not settle. It lets the application run for exactly the
  // time given.
  runner.wait(*seconds);
}

void url(CommandRunner& runner, const Arguments& args) {
  if (args.empty()) {
    runner.fail(args, "expected a URL");
    return;
  }
  // openURLFromSystem answers whether any handler took the URL. Either way the application settles
  // afterwards.
  bool taken = ui::Application::shared().openURLFromSystem(args.text());
  if (taken) {
    runner.out() << "url taken\n";
  } else {
    // What would have been taken: the WeChat stand-in's returns under the registered id (the
    // build's WeChat id, not the pay request's appid), and Alipay results, which it reads first.
    const std::string id = services::WeChatClient::shared().registeredAppId();
    runner.out() << "url not taken: handled are " << (id.empty() ? std::string("no WeChat id") : "\"" + id + "://\"")
                 << " (WeChat returns: pay, oauth; the id is the build's wechatAppId) and a \"safepay\" host of "
                    "any scheme (Alipay results, read whatever the answer)\n";
  }
  runner.settle();
}

void token(CommandRunner& runner, const Arguments& args) {
  const std::string& hex = args.text();
  // Empty input, an odd number of digits or any non-hex character fails, so every pair below
  // converts fully.
  if (hex.empty() || hex.size() % 2 != 0 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    runner.fail(args, "expected an even number of hexadecimal digits");
    return;
  }
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16)));
  ui::Application::shared().deliverDeviceToken(bytes);
  runner.settle();
}

void quit(CommandRunner& runner, const Arguments&) { runner.stop(); }

void help(CommandRunner& runner, const Arguments&) { runner.out() << "commands:\n" << runner.table().helpText(); }

}  // namespace

void registerCommands(CommandTable& table) {
  table.add({"tree", "", "what the window shows; tappable elements are numbered #N", tree, true});
  table.add({"tap-tab", "N", "the tab N (from 0), or in the side-menu shell the menu row N", tapTab});
  table.add({"swipe", "left|right", "a swipe across the intro pages", swipe});
  table.add({"open", "URL", "a link followed by the current web page", open});
  table.add({"back", "", "the back button of the current page (a page still loading stops loading)", back, true});
  table.add({"wait", "SECONDS", "let the application run for that long", wait});
  table.add({"url", "URL", "a URL the system opens the application with", url});
  table.add({"token", "HEX", "a push device token arrives", token});
  table.add({"help", "", "this list", help, true});
  table.add({"quit", "", "end the run (so does the end of input)", quit, true});
  // A second name for quit, with the same handler.
  table.add({"exit", "", "the same as quit", quit, true});
}

}  // namespace app::shell_commands
