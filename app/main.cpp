// portal-client: the portal client, headless, against the built-in demo portal or a real backend.
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "app/CommandGroups.h"
#include "app/CommandInput.h"
#include "app/CommandRunner.h"
#include "app/Registrations.h"
#include "demo/src/DemoBackend.h"
#include "demo/src/PayRoutes.h"
#include "foundation/AppDelegate.h"
#include "foundation/AppHTTPManager.h"
#include "foundation/BuildSettings.h"
#include "foundation/Config.h"
#include "member/login/UserLoginViewController.h"
#include "platform/base/Bundle.h"
#include "platform/base/Clock.h"
#include "platform/base/Directories.h"
#include "platform/base/FolderLock.h"
#include "platform/base/Log.h"
#include "platform/net/HttpRequest.h"
#include "platform/base/MainLoop.h"
#include "platform/base/PropertyList.h"
#include "platform/base/UserDefaults.h"
#include "platform/services/AlipayClient.h"
#include "platform/services/QQClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "shell/shell/AppViewModel.h"

namespace fs = std::filesystem;

namespace {

constexpr double kLaunchLimit = 60;
// Under virtual time, how long a built shell waits for its pages' requests before its
// hand-over (a clock matter only) goes ahead without them.
constexpr double kPagesGrace = 5;

fs::path defaultHome() {
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache) return fs::path(cache) / "portal-client";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".cache" / "portal-client";
  return fs::temp_directory_path() / "portal-client";
}

// Writes a changed copy of a bundle property list into the home folder and makes the bundle
// use it, so the shipped resources are never touched.
bool overridePropertyList(const std::string& name, const fs::path& folder,
                          const std::function<void(nlohmann::json&)>& change) {
  auto path = base::Bundle::main().pathForResource(name, "plist");
  std::string why = "it is missing";
  auto list = path ? base::plist::readFile(*path, &why) : std::nullopt;
  if (list && !list->is_object()) why = "it is not a dictionary";
  if (!list || !list->is_object()) {
    std::cerr << "portal-client: the resource " << name << ".plist cannot be read from the resource folder "
              << base::Bundle::main().resourcePath().string() << ": " << why << "\n";
    return false;
  }
  change(*list);
  const fs::path file = folder / (name + ".plist");
  if (!base::writeFileAtomically(file, base::plist::write(*list))) {
    std::cerr << "portal-client: cannot write " << file << "\n";
    return false;
  }
  base::Bundle::main().overrideResource(name, "plist", file);
  return true;
}

std::string withoutTrailingSlash(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

int serveDemo(demo::DemoBackend::Options options) {
  // Signals are taken by sigwait on this thread; the server threads inherit the mask.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  try {
    demo::DemoBackend backend(options);
    backend.start();
    std::cout << backend.rootURL() << std::endl;
    int received = 0;
    sigwait(&signals, &received);
    backend.stop();
  } catch (const std::exception& e) {
    std::cerr << "portal-client: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{
      "portal-client: the portal client, headless. Without options it starts the demo portal backend on "
      "127.0.0.1, launches the application against it, prints the window's tree once the shell is up, "
      "and then takes commands from standard input (the end of input quits)."};
  cli.footer("Commands (one per line; \"double quotes\" keep blanks in one word):\n" +
             app::command_groups::standardTable().helpText());
  std::string home, configFile, buildConfigFile, bundleDir, script;
  int templateNumber = 0;
  bool serveDemoOnly = false, virtualTime = false, qqInstalled = false, environmentButton = false,
       resetEnvironment = false;
  std::string systemVersion;
  double requestTimeout = 0;
  cli.add_option("--home", home, "Folder for every file of the run (default: $XDG_CACHE_HOME/portal-client or ~/.cache/portal-client)");
  cli.add_option("--config", configFile, "Another AppConfig property list: talk to the backend it names instead of the demo")
      ->check(CLI::ExistingFile);
  cli.add_option("--build-config", buildConfigFile, "Another BuildConfig property list (keys, ids, hosts of the build)")
      ->check(CLI::ExistingFile);
  cli.add_option("--bundle", bundleDir, "Another resource folder (AppConfig, BuildConfig, Info, images)")
      ->check(CLI::ExistingDirectory);
  cli.add_option("--template", templateNumber, "Serve the demo portal of this template (1-7)")->check(CLI::Range(1, 7));
  cli.add_flag("--serve-demo", serveDemoOnly, "Only run the demo backend, print its root URL, stop on SIGINT/SIGTERM");
  cli.add_option("--script", script, "Read commands from this file ('-' for standard input)");
  cli.add_flag("--virtual-time", virtualTime,
               "Run on a manual clock that jumps ahead whenever the application is idle (fast, repeatable)");
  cli.add_option("--system-version", systemVersion, "The system version the device reports (default: a current one)");
  cli.add_flag("--qq-installed", qqInstalled, "The QQ client is installed and supports sharing");
  cli.add_flag("--environment-button", environmentButton,
               "A tester's build: the login screen has the button (testSetting) that opens the environment screen");
  cli.add_option("--request-timeout", requestTimeout,
                 "Seconds a request (backend request or page load) may take, the wait for its answer included (default: 60)")
      ->check(CLI::Range(0.1, 3600.0));
  cli.add_flag("--reset-environment", resetEnvironment,
               "Forget the backend root and application id that the environment screen kept in the home folder");
  CLI11_PARSE(cli, argc, argv);
  // A script that cannot be read stops the run before anything starts.
  std::unique_ptr<app::CommandInput> input;
  if (!script.empty() && script != "-") {
    std::string why;
    input = app::CommandInput::openFile(script, &why);
    if (!input) {
      std::cerr << "portal-client: cannot read the script " << script << ": " << why << "\n";
      return 1;
    }
  } else {
    input = std::make_unique<app::CommandInput>(STDIN_FILENO, false, "standard input");
  }
  // What is there already is read now: a first line past the bound stops the run here.
  input->pump();
  if (!input->error().empty()) {
    std::cerr << "portal-client: " << input->error() << "; the run stops\n";
    return 1;
  }
  if (!systemVersion.empty()) ui::Device::currentDevice().setSystemVersion(systemVersion);
  services::QQClient::shared().setQQInstalled(qqInstalled);
  services::QQClient::shared().setQQSupportApi(qqInstalled);
  member::UserLoginViewController::setShowsTestSetting(environmentButton);

  const fs::path homePath = home.empty() ? defaultHome() : fs::path(home);
  std::error_code ec;
  fs::create_directories(homePath, ec);
  if (ec) {
    std::cerr << "portal-client: cannot use the home folder " << homePath << ": " << ec.message() << "\n";
    return 1;
  }
  base::Directories::setHome(homePath);
  base::Bundle::main().setResourcePath(bundleDir.empty() ? fs::path(PORTAL_RESOURCES_DIR) : fs::path(bundleDir));
  if (!buildConfigFile.empty()) base::Bundle::main().overrideResource("BuildConfig", "plist", buildConfigFile);
  // A build setting that cannot be used stops the start; the demo values never stand in.
  if (auto problem = foundation::BuildSettings::problem()) {
    std::cerr << "portal-client: " << *problem << "\n";
    return 1;
  }
  if (!configFile.empty()) {
    std::string why;
    auto config = base::plist::readFile(configFile, &why);
    if (config && !config->is_object()) why = "it is not a dictionary";
    if (!config || !config->is_object()) {
      std::cerr << "portal-client: the configuration " << configFile << " cannot be used: " << why << "\n";
      return 1;
    }
  }

  demo::DemoBackend::Options demoOptions;
  demoOptions.templateOverride = templateNumber;
  demoOptions.dataDir = homePath / "demo";
  demoOptions.keycodeKey = foundation::BuildSettings::keycodeKey();
  if (serveDemoOnly) return serveDemo(demoOptions);

  // One run to a home: its user defaults, store and generated demo configuration are the run's
  // own, and a second run would rewrite them (and point the first at its demo server).
  std::string lockProblem;
  const auto homeLock = base::FolderLock::claim(homePath, &lockProblem);
  if (!homeLock) {
    std::cerr << "portal-client: the home folder " << homePath << " cannot be used: " << lockProblem
              << "; give this run another --home\n";
    return 1;
  }
  if (resetEnvironment) foundation::Config::removeCachedConfig();

  base::MainLoop::main().reset(virtualTime ? std::shared_ptr<base::Clock>(std::make_shared<base::ManualClock>())
                                           : std::shared_ptr<base::Clock>(std::make_shared<base::SteadyClock>()));

  std::unique_ptr<demo::DemoBackend> backend;
  if (configFile.empty()) {
    try {
      backend = std::make_unique<demo::DemoBackend>(demoOptions);
      backend->start();
    } catch (const std::exception& e) {
      std::cerr << "portal-client: the demo backend did not start: " << e.what() << "\n";
      return 1;
    }
    const std::string root = backend->rootURL();
    const fs::path folder = homePath / "config";
    if (!overridePropertyList("AppConfig", folder, [&](nlohmann::json& c) { c["host"] = root; }) ||
        !overridePropertyList("BuildConfig", folder, [&](nlohmann::json& c) {
          c["payCallbackRoot"] = withoutTrailingSlash(root);
          c["wechatPayHost"] = withoutTrailingSlash(root);
          c["wechatApiHost"] = withoutTrailingSlash(root);
          c["wechatNotifyUrl"] = root + "pub_v2/pay/notify.v2.php";
          c["alipayNotifyUrl"] = root;
        }))
      return 1;
    // The wallet stand-in checks order signatures with the demo merchant's public key.
    services::AlipayClient::shared().setMerchantPublicKey(demo::PayRoutes::merchantPublicKeyPem());
    std::cerr << "demo backend at " << root << std::endl;
  } else {
    if (templateNumber) std::cerr << "portal-client: --template only applies to the demo portal\n";
    base::Bundle::main().overrideResource("AppConfig", "plist", configFile);
  }
  foundation::Config::reloadShared();
  if (requestTimeout > 0) net::HttpRequest::defaultTimeout() = base::Seconds(requestTimeout);
  auto& backendClient = foundation::AppHTTPManager::sharedManager();

  app::registerProvidedScreensAndServices();
  auto delegate = std::make_shared<foundation::AppDelegate>();
  auto& application = ui::Application::shared();
  application.setDelegate(delegate);
  application.launch();

  auto model = std::dynamic_pointer_cast<shell::AppViewModel>(delegate->appViewModel());
  auto& loop = base::MainLoop::main();
  bool handedOver = false;
  if (model) {
    // Said at once: a backend that keeps silent otherwise looks like a program that hangs.
    if (!model->appInfoModel())
      std::cerr << "portal-client: waiting for the portal description from "
                << base::log::outsideText(backendClient.baseURL()) << std::endl;
    // The request's own time-out ends the wait for the description, with its reason.
    const base::Seconds launchLimit = std::max(base::Seconds(kLaunchLimit), backendClient.timeout() + base::Seconds(15));
    loop.runUntil([&] { return model->isHandedOver() || model->descriptionFailed() || model->isShellComplete(); },
                  launchLimit, virtualTime);
    loop.runUntil([&] { return model->isHandedOver() || !model->isShellComplete(); },
                  base::Seconds(virtualTime ? kPagesGrace : kLaunchLimit), virtualTime);
    // A virtual clock stands still while requests are open, but the hand-over waits on the
    // clock alone: a page or bar that hangs does not keep a built shell from coming up.
    if (virtualTime && model->isShellComplete() && !model->isHandedOver())
      loop.advance(base::Seconds(shell::AppViewModel::kHandOverDelay));
    handedOver = model->isHandedOver();
  }
  if (!handedOver) {
    std::string why = !model || !model->appInfoModel() ? (model && model->descriptionFailed()
                                                              ? "the portal description could not be loaded"
                                                              : "the portal description did not arrive")
                                                       : "the portal description arrived, but the shell was not built";
    if (model && model->descriptionError()) why += ": " + base::log::outsideText(model->descriptionError()->message);
    std::cerr << "portal-client: the shell did not come up (" << why << ")\n";
    // The environment screen's choice outlives the run that made it; say so, or the home seems broken.
    const auto& config = foundation::Config::sharedConfig();
    if (config.usesCachedConfig())
      std::cerr << "portal-client: this home uses the backend root " << config.hostURL() << " and application id \""
                << config.appid() << "\" that the environment screen kept (in "
                << base::UserDefaults::standard().file().string()
                << "); --reset-environment goes back to the configured ones\n";
  }

  app::CommandRunner::Settings settings;
  settings.virtualTime = virtualTime;
  settings.prompt = script.empty() && isatty(STDIN_FILENO);
  app::CommandRunner runner(settings, std::cout, std::cerr);
  const bool inputRead = runner.run(*input, /*treeFirst=*/true);
  std::cout << std::flush;
  std::cerr << std::flush;
  // Everything the run keeps is on disk by now (user defaults and the store write through).
  // Stopping the demo server cleanly would wait out its keep-alive time on connections the
  // pages left open, so the process ends here.
  std::_Exit(handedOver && inputRead ? 0 : 1);
}
