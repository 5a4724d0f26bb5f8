#pragma once
// A demo backend on a random port with its member database in a temporary folder, a manual
// clock for its reset grants, and a plain HTTP client speaking the backend protocol.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "demo/src/DemoBackend.h"
#include "platform/base/Clock.h"
#include "support/TestEnvironment.h"

namespace demotest {

using Fields = std::map<std::string, std::string>;

std::string formBody(const Fields& fields);

class DemoBackendTest : public testsupport::PortalTest {
 protected:
  void SetUp() override;
  void TearDown() override;

 public:

  // Starts (or restarts) the backend with the current options.
  void startBackend();
  demo::DemoBackend::Options options();

  // POST `route` (relative to the root, e.g. "index.php?c=data_app&appid=1001") with the
  // public parameters of `appid` plus `extra`; extra values replace public ones.
  httplib::Result postRaw(const std::string& route, const Fields& form);
  nlohmann::json post(const std::string& route, const Fields& extra = {},
                      const std::string& appid = "1001");
  nlohmann::json member(const std::string& action, const Fields& extra);
  httplib::Result get(const std::string& target);

  std::unique_ptr<demo::DemoBackend> backend;
  std::unique_ptr<httplib::Client> client;
  std::shared_ptr<base::ManualClock> serverClock = std::make_shared<base::ManualClock>();
  std::unique_ptr<testsupport::TempDir> data;
  int templateOverride = 0;
  std::vector<int> syntheticModules;
};

}  // namespace demotest
