/*
 * Gives each test a fresh temporary home folder, the resource bundle and a main loop reset onto a
 * manual clock. After each test it drains and resets the loop and clears the notification center.
 * The remaining helpers forward to the main loop.
 */
#include "support/TestEnvironment.h"

#include <atomic>
#include <random>
#include <string>

#include "platform/base/Bundle.h"
#include "platform/base/Directories.h"
#include "platform/base/MainLoop.h"
#include "platform/base/NotificationCenter.h"

namespace testsupport {

namespace fs = std::filesystem;

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  path_ = fs::temp_directory_path() /
          ("portal-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ec);
}

void PortalEnvironment::SetUp() {
  base::Bundle::main().setResourcePath(PORTAL_RESOURCES_DIR);
}

void PortalEnvironment::TearDown() {}

void PortalTest::SetUp() {
  home_ = std::make_unique<TempDir>();
  base::Directories::setHome(home_->path());
  base::Directories::setDocumentsAvailable(true);
  base::Bundle::main().setResourcePath(PORTAL_RESOURCES_DIR);
  base::Bundle::main().clearOverrides();
  // Each test gets a new clock, and TearDown reuses the same clock for its final reset.
  clock_ = std::make_shared<base::ManualClock>();
  base::MainLoop::main().reset(clock_);
}

void PortalTest::TearDown() {
  // Let background work finish before the next test replaces the world around it.
  base::MainLoop::main().runUntilIdle(base::Seconds(10), false);
  base::MainLoop::main().reset(clock_);
  base::NotificationCenter::defaultCenter().removeAll();
}

void PortalTest::advance(double seconds) {
  base::MainLoop::main().advance(base::Seconds(seconds));
}

bool PortalTest::runUntil(const std::function<bool()>& done, double realSeconds) {
  return base::MainLoop::main().runUntil(done, base::Seconds(realSeconds), false);
}

bool PortalTest::drain(double realSeconds) {
  return base::MainLoop::main().runUntilIdle(base::Seconds(realSeconds), false);
}

}  // namespace testsupport
