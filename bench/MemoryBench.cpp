// Resident memory over a long run: the demo portal's shell (template 1) opens and closes a
// pushed page 1000 times, then switches tabs 1000 times, as a person would through the
// program's commands, on the virtual clock. The resident set (/proc/self/statm) is printed
// after every 100; what a run leaves behind (controllers, web views, script heaps, blocks)
// shows as growth from the first 100 to the last.
//
//   bench_memory [--cycles N]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "app/CommandRunner.h"
#include "demo/src/DemoBackend.h"
#include "foundation/AppDelegate.h"
#include "foundation/Config.h"
#include "app/Registrations.h"
#include "platform/base/Bundle.h"
#include "platform/base/Clock.h"
#include "platform/base/Directories.h"
#include "platform/base/MainLoop.h"
#include "platform/base/PropertyList.h"
#include "platform/ui/Application.h"
#include "shell/shell/AppViewModel.h"

namespace fs = std::filesystem;

namespace {

double residentMb() {
  std::ifstream in("/proc/self/statm");
  long size = 0, resident = 0;
  in >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct NullBuffer : std::streambuf {
  int overflow(int c) override { return c; }
};

}  // namespace

int main(int argc, char** argv) {
  int cycles = 1000;
  for (int i = 1; i + 1 < argc; i += 2)
    if (std::string(argv[i]) == "--cycles") cycles = std::max(100, std::atoi(argv[i + 1]));

  std::string pattern = (fs::temp_directory_path() / "bench-memory-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const fs::path home = pattern;
  base::Directories::setHome(home);
  base::Bundle::main().setResourcePath(PORTAL_RESOURCES_DIR);
  base::MainLoop::main().reset(std::make_shared<base::ManualClock>());

  demo::DemoBackend::Options options;
  options.hashIterations = 1;
  demo::DemoBackend backend(options);
  backend.start();
  const std::string root = backend.rootURL();
  {
    auto config = base::Bundle::main().propertyList("AppConfig");
    if (!config) return 1;
    (*config)["appid"] = "1001";
    (*config)["host"] = root;
    const fs::path file = home / "AppConfig.plist";
    if (!base::writeFileAtomically(file, base::plist::write(*config))) return 1;
    base::Bundle::main().overrideResource("AppConfig", "plist", file);
    foundation::Config::reloadShared();
  }
  app::registerProvidedScreensAndServices();
  auto delegate = std::make_shared<foundation::AppDelegate>();
  ui::Application::shared().setDelegate(delegate);
  ui::Application::shared().launch();
  auto model = std::dynamic_pointer_cast<shell::AppViewModel>(delegate->appViewModel());
  if (!model || !base::MainLoop::main().runUntil([&] { return model->isHandedOver(); }, base::Seconds(60), true)) {
    std::cerr << "bench_memory: the shell did not come up\n";
    return 1;
  }

  NullBuffer nothing;
  std::ostream quiet(&nothing);
  app::CommandRunner::Settings settings;
  settings.virtualTime = true;
  app::CommandRunner runner(settings, quiet, std::cerr);
  runner.settle();
  // Three intro pictures stand in front of the shell of template 1.
  for (int i = 0; i < 3; ++i) runner.execute("swipe left");
  runner.execute("tap-tab 0");

  const std::string page = root + "index.php?m=content&c=index&a=show&appid=1001";
  std::printf("resident memory (MB), %ld cores\n", sysconf(_SC_NPROCESSORS_ONLN));
  auto series = [&](const char* name, const std::function<void(int)>& step) {
    std::vector<double> marks;
    std::printf("%-22s", name);
    for (int i = 1; i <= cycles; ++i) {
      step(i);
      // The backend shares the process and records every request; that record is not the
      // client's memory.
      backend.clearRequests();
      if (i % 100 == 0) {
        marks.push_back(residentMb());
        std::printf(" %7.1f", marks.back());
        std::fflush(stdout);
      }
    }
    std::printf("   growth after first 100: %+.1f%%\n", (marks.back() / marks.front() - 1) * 100);
  };
  series("open/close page", [&](int) {
    runner.execute("open " + page);
    runner.execute("back");
  });
  series("switch tab", [&](int i) { runner.execute("tap-tab " + std::to_string(i % 4)); });

  std::cout << std::flush;
  std::error_code ec;
  fs::remove_all(home, ec);
  // Stopping the backend would wait out its kept-alive connections.
  std::_Exit(0);
}
