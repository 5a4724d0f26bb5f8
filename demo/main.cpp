// portal-demo-backend: the demo portal backend on its own, for trying the client against it.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <thread>

#include <CLI/CLI.hpp>

#include "demo/src/DemoBackend.h"

namespace {
// Written only by the signal handler and polled by main's wait loop; atomic so the handler's store
// is seen by that loop.
std::atomic<bool> stopRequested{false};
void onSignal(int) { stopRequested = true; }
}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Demo portal backend: serves the demo portals on 127.0.0.1"};
  demo::DemoBackend::Options options;
  std::string data;
  // 0 asks the server for any free port; the bound port is printed in the URL after start.
  app.add_option("--port", options.port, "Port to listen on (0: any free port)")
      ->check(CLI::Range(0, 65535));
  app.add_option("--host", options.host, "Host to listen on (127.0.0.1 only)")
      ->check(CLI::IsMember({"127.0.0.1"}));
  app.add_option("--template", options.templateOverride,
                 "Serve the demo portal of this template (1-7) whatever the application id")
      ->check(CLI::Range(1, 7));
  // The ',' delimiter lets "--synthetic 5,50" give two counts, served under the application ids
  // "75" and "750".
  app.add_option("--synthetic", options.syntheticModules,
                 "Also serve generated portals of these module counts (application id 7N for N modules)")
      ->check(CLI::Range(0, 100000))
      ->delimiter(',');
  app.add_option("--data", data, "Folder for the member database (default: in memory)");
  CLI11_PARSE(app, argc, argv);
  // An empty folder leaves dataDir empty, and the backend then keeps its member database in
  // memory.
  options.dataDir = data;

  try {
    demo::DemoBackend backend(options);
    backend.start();
    std::cout << "demo backend at " << backend.rootURL() << std::endl;
    // Handlers are installed only after the backend has started, so a signal during start keeps
    // its default action.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // The server runs on its own thread; this one only waits for a signal.
    while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    backend.stop();
  } catch (const std::exception& e) {
    std::cerr << "portal-demo-backend: " << e.what() << std::endl;
    return 1;
  }
  return 0;
}
