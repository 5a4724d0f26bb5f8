#include "foundation/AppHTTPManager.h"

#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "foundation/Config.h"
#include "platform/base/MainLoop.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

namespace {

using foundation::AppHTTPManager;
using nlohmann::json;

class AppHTTPManagerTest : public testsupport::PortalTest {
 protected:
  void SetUp() override {
    PortalTest::SetUp();
    foundation::Config::reloadShared();  // the resource's appid "1001", nothing cached
    AppHTTPManager::resetSharedManager();
  }
  void TearDown() override {
    AppHTTPManager::resetSharedManager();
    foundation::Config::reloadShared();
    PortalTest::TearDown();
  }

  struct Result {
    bool done = false;
    bool success = false;
    json object;
    std::optional<net::Error> error;
    std::shared_ptr<net::HttpOperation> op;
  };
  std::shared_ptr<net::HttpOperation> post(AppHTTPManager& manager, const std::string& url, const json& params,
                                           Result& r) {
    auto op = manager.POST(
        url, params,
        [&r](const auto& op, const json& object) {
          r.done = r.success = true;
          r.object = object;
          r.op = op;
        },
        [&r](const auto& op, const net::Error& error) {
          r.done = true;
          r.error = error;
          r.op = op;
        });
    EXPECT_TRUE(runUntil([&] { return r.done; }));
    return op;
  }

  testsupport::TestHttpServer server;
};

TEST_F(AppHTTPManagerTest, AppidUrlRule) {
  AppHTTPManager manager("http://127.0.0.1/");
  const std::pair<const char*, bool> cases[] = {
      {"index.php?c=data_app", false},
      {"index.php?m=member&c=data_index&a=login", false},
      {"http://h/index.php?m=product&c=lists&appid=1001", true},
      {"http://h/index.php?m=a&myappid_x=3", true},  // inside a longer name
      {"http://h/index.php?m=a&k=appid", true},      // inside a value
      {"http://h/appid/index.php?m=a", false},       // only the part after the last "?"
      {"http://h/x?appid=1?m=a", false},
      {"no-question-mark-appid", true},              // no "?": the whole text
      {"no-question-mark", false},
  };
  for (const auto& [url, expected] : cases) EXPECT_EQ(manager.isContantAppid(url), expected) << url;
}

TEST_F(AppHTTPManagerTest, PublicParameters) {
  AppHTTPManager manager("http://127.0.0.1/");
  json p = manager.publicParameters();
  EXPECT_EQ(p.size(), 7u);
  EXPECT_EQ(p["os"], "ios");
  EXPECT_EQ(p["appid"], "1001");
  EXPECT_EQ(p["ver"], "2.0.2");
  EXPECT_EQ(p["phonetype"], 1);
  EXPECT_TRUE(p["IP"].is_string());
  EXPECT_TRUE(std::regex_match(p["times"].get<std::string>(),
                               std::regex(R"(\d{4}-\d{2}-\d{2} ([01]\d|2[0-3]):[0-5]\d:[0-5]\d)")));
  // Resource name "demoportal" + resource appid "1001" under the build's key.
  EXPECT_EQ(p["keycode"], "XYlREFq0E+imvE5qr25uaQ==");

  // A replaced application id travels as appid; the key code still uses the resource's.
  foundation::Config::sharedConfig().setAppid("12");
  p = manager.publicParameters();
  EXPECT_EQ(p["appid"], "12");
  EXPECT_EQ(p["keycode"], "XYlREFq0E+imvE5qr25uaQ==");
}

TEST_F(AppHTTPManagerTest, PostFramesTheRequest) {
  server.reply("POST", "/index.php", 200, "text/html", R"({"flag":1,"msg":"ok"})");
  AppHTTPManager manager(server.url("/"));
  Result r;
  post(manager, "index.php?m=member&c=data_index&a=login", json{{"username", "13800000000"}, {"appid", "99"}}, r);
  ASSERT_TRUE(r.success);
  EXPECT_EQ(r.object, json({{"flag", 1}, {"msg", "ok"}}));

  auto req = server.lastRequest();
  ASSERT_TRUE(req);
  EXPECT_EQ(req->method, "POST");
  EXPECT_EQ(req->path, "/index.php");
  EXPECT_EQ(req->query, "m=member&c=data_index&a=login&appid=1001");
  for (const char* key : {"os", "appid", "ver", "IP", "phonetype", "times", "keycode", "username"})
    EXPECT_TRUE(req->form.count(key)) << key;
  EXPECT_EQ(req->form.size(), 8u);
  EXPECT_EQ(req->form["appid"], "99");  // the caller's value wins in the body only
  EXPECT_EQ(req->form["phonetype"], "1");
  EXPECT_EQ(req->form["os"], "ios");
  EXPECT_EQ(req->form["keycode"], "XYlREFq0E+imvE5qr25uaQ==");
  EXPECT_EQ(req->form["username"], "13800000000");
}

TEST_F(AppHTTPManagerTest, UrlThatNamesAppidIsSentUnchanged) {
  server.reply("POST", "/index.php", 200, "text/html", "");
  AppHTTPManager manager(server.url("/"));
  Result r;
  post(manager, server.url("/index.php?m=product&a=lists&appid=7"), nullptr, r);
  ASSERT_TRUE(r.success);
  EXPECT_TRUE(r.object.is_null());
  EXPECT_EQ(server.lastRequest()->query, "m=product&a=lists&appid=7");
  EXPECT_EQ(server.lastRequest()->form.size(), 7u);
}

TEST_F(AppHTTPManagerTest, OnlyHtmlAnswersAreAccepted) {
  server.reply("POST", "/json", 200, "application/json", R"({"flag":1})");
  server.reply("POST", "/down", 503, "text/html", "maintenance");
  AppHTTPManager manager(server.url("/"));
  Result wrongType;
  post(manager, "json?c=x", nullptr, wrongType);
  ASSERT_TRUE(wrongType.error);
  EXPECT_EQ(wrongType.error->code, net::kErrorCannotDecodeContentData);
  EXPECT_EQ(wrongType.op->responseData(), R"({"flag":1})");

  Result down;
  post(manager, "down?c=x", nullptr, down);
  ASSERT_TRUE(down.error);
  EXPECT_EQ(down.error->code, net::kErrorBadServerResponse);
  EXPECT_EQ(down.op->responseData(), "maintenance");
}

TEST_F(AppHTTPManagerTest, SharedManagerIsCreatedOnceFromTheConfiguration) {
  AppHTTPManager* seen[2] = {};
  std::thread a([&] { seen[0] = &AppHTTPManager::sharedManager(); });
  std::thread b([&] { seen[1] = &AppHTTPManager::sharedManager(); });
  a.join();
  b.join();
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(seen[0]->baseURL(), foundation::Config::sharedConfig().hostURL());

  // The base is captured at creation; a later hostURL reaches only a new shared client.
  foundation::Config::sharedConfig().setHostURL(server.url("/"));
  EXPECT_NE(AppHTTPManager::sharedManager().baseURL(), server.url("/"));
  AppHTTPManager::resetSharedManager();
  EXPECT_EQ(AppHTTPManager::sharedManager().baseURL(), server.url("/"));
  EXPECT_EQ(seen[0]->baseURL(), "http://127.0.0.1:8080/");  // still usable

  server.reply("POST", "/index.php", 200, "text/html", R"({"flag":1})");
  Result r;
  post(AppHTTPManager::sharedManager(), "index.php?c=data_app", nullptr, r);
  EXPECT_TRUE(r.success);
  EXPECT_EQ(server.lastRequest()->query, "c=data_app&appid=1001");
}

}  // namespace
