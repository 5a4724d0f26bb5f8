/*
 * Gives each test a fresh data folder and a backend on the port its start returns, with an httplib
 * client bound to that port. post sends an appid's public parameters plus overrides as a form and
 * parses the JSON reply. Tests can change the option fields and call startBackend again to
 * restart.
 */
#include "demo/DemoTestFixture.h"

#include "demo/src/Frame.h"

namespace demotest {

// Pairs follow the map's key order, so {b:2, a:1} gives "a=1&b=2"; no fields give an empty body.
std::string formBody(const Fields& fields) {
  std::string body;
  for (const auto& [key, value] : fields) {
    if (!body.empty()) body += "&";
    body += demo::frame::percentEscape(key) + "=" + demo::frame::percentEscape(value);
  }
  return body;
}

void DemoBackendTest::SetUp() {
  PortalTest::SetUp();
  data = std::make_unique<testsupport::TempDir>();
  startBackend();
}

void DemoBackendTest::TearDown() {
  client.reset();
  backend.reset();
  PortalTest::TearDown();
}

demo::DemoBackend::Options DemoBackendTest::options() {
  demo::DemoBackend::Options o;
  o.dataDir = data->path();
  o.clock = serverClock;
  o.templateOverride = templateOverride;
  o.syntheticModules = syntheticModules;
  o.hashIterations = 1000;  // the rounds matter for real members, not for tests
  return o;
}

void DemoBackendTest::startBackend() {
  // Both the client and the old backend are released before the new backend starts.
  client.reset();
  backend.reset();
  backend = std::make_unique<demo::DemoBackend>(options());
  int port = backend->start();
  client = std::make_unique<httplib::Client>("127.0.0.1", port);
}

httplib::Result DemoBackendTest::postRaw(const std::string& route, const Fields& form) {
  return client->Post(("/" + route).c_str(), formBody(form), "application/x-www-form-urlencoded");
}

nlohmann::json DemoBackendTest::post(const std::string& route, const Fields& extra,
                                     const std::string& appid) {
  Fields form = backend->publicParameters(appid);
  for (const auto& [key, value] : extra) form[key] = value;
  auto res = postRaw(route, form);
  // A failed request and a body that is not JSON both give a null json.
  if (!res) return nullptr;
  auto body = nlohmann::json::parse(res->body, nullptr, false);
  return body.is_discarded() ? nlohmann::json() : body;
}

nlohmann::json DemoBackendTest::member(const std::string& action, const Fields& extra) {
  Fields form = extra;
  // emplace keeps any app_id the caller passed.
  form.emplace("app_id", "1001");
  return post("index.php?m=member&c=data_index&a=" + action + "&appid=1001", form);
}

httplib::Result DemoBackendTest::get(const std::string& target) {
  return client->Get(("/" + target).c_str());
}

}  // namespace demotest
