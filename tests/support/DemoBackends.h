#pragma once
// A running demo backend for suites that talk to it (header-only: only the suites that link
// the demo backend include it). Password hashing runs few rounds, which is all tests need.
#include <memory>

#include "demo/src/DemoBackend.h"

namespace testsupport {

inline std::unique_ptr<demo::DemoBackend> startDemoBackend(int port = 0) {
  demo::DemoBackend::Options options;
  options.port = port;
  options.hashIterations = 1000;
  auto backend = std::make_unique<demo::DemoBackend>(options);
  backend->start();
  return backend;
}

}  // namespace testsupport
