#include <gtest/gtest.h>
#include <httplib.h>

#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "app/CommandGroups.h"

#include "demo/src/WeChatPayDesk.h"
#include "platform/base/Bundle.h"
#include "platform/base/PropertyList.h"
#include "app/ProgramRun.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

namespace {

using apptest::lastTree;
using apptest::ProgramRun;
using apptest::quoted;
using apptest::readAll;

class PortalClientTest : public apptest::ProgramTest {};

class DemoTemplateTest : public PortalClientTest, public ::testing::WithParamInterface<int> {};

TEST_P(DemoTemplateTest, ScriptPrintsTheDemoShellAndExits) {
  const int t = GetParam();
  auto r = runScript(t, "tree\nquit\n");
  EXPECT_EQ(r.status, 0) << r.err;
  if (t == 7) {
    EXPECT_NE(r.out.find("shell: side menu, 7 rows"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("SideMenuContainer"), std::string::npos);
    // The root page stands under the opaque bar, its web view above the bottom bar.
    EXPECT_NE(r.out.find("RootWebViewController\n          View (0,64,320,504)\n            WebView (0,0,320,460)"),
              std::string::npos) << r.out;
  } else {
    EXPECT_NE(r.out.find("shell: tab bar"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("tab 0 * "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("icon=none"), std::string::npos) << "every tab icon loaded\n" << r.out;
  }
  EXPECT_NE(r.out.find("page: RootWebViewController url=http://127.0.0.1:"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Templates, DemoTemplateTest, ::testing::Range(1, 8));

TEST_F(PortalClientTest, BadCommandsGetAnErrorLineAndTheEndOfInputQuits) {
  auto r = run("--virtual-time --script -",
               "bogus\ntap-tab x\ntap-tab 9\nwait soon\npress 2\nswipe up\n"
               "swipe left\nswipe left\nswipe left\nwait 0.3\ntap-tab 1\ntree\n");
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* line : {"unknown command \"bogus\"", "tap-tab: expected a tab number", "tap-tab: no tab 9",
                           "wait: expected seconds", "press: no alert button 2",
                           "swipe: expected left or right, got \"up\""})
    EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
  // The last tree shows the second tab selected.
  const auto last = r.out.rfind("shell: tab bar");
  ASSERT_NE(last, std::string::npos);
  EXPECT_NE(r.out.find("tab 1 * ", last), std::string::npos) << r.out.substr(last);
}

TEST_F(PortalClientTest, AFirstStartsIntroPagesCoverTheTabsUntilPagedThrough) {
  auto r = run("--virtual-time --template 1 --script -",
               "tap-tab 1\nswipe right\nswipe left\ntree\nswipe left\ntree\nswipe left\nswipe left\ntap-tab 2\ntree\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("tap-tab: refused: tab 1 is covered by the intro pages"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("swipe: refused: the intro pages are on their first page"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("swipe: refused: there is nothing to swipe"), std::string::npos) << r.err;
  // Each swipe moves one page; past the last one the pages fade away and the tabs take taps.
  const auto second = r.out.find("IntroPager (0,0,320,568) pages=3 page=2");
  ASSERT_NE(second, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("IntroPager (0,0,320,568) pages=3 page=3", second), std::string::npos) << r.out;
  const auto last = r.out.rfind("shell: tab bar");
  ASSERT_NE(last, std::string::npos);
  EXPECT_EQ(r.out.find("IntroPager", last), std::string::npos) << r.out.substr(last);
  EXPECT_NE(r.out.find("tab 2 * ", last), std::string::npos) << r.out.substr(last);
}

TEST_F(PortalClientTest, UnreachableBackendKeepsThePlaceholderAndFails) {
  base::Bundle::main().setResourcePath(PORTAL_RESOURCES_DIR);
  auto config = base::Bundle::main().propertyList("AppConfig");
  ASSERT_TRUE(config.has_value());
  (*config)["host"] = "http://127.0.0.1:" + std::to_string(testsupport::TestHttpServer::unusedPort()) + "/";
  const auto file = dir_.path() / "AppConfig.plist";
  std::ofstream(file) << base::plist::write(*config);

  auto r = run("--virtual-time --config " + quoted(file.string()));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("DefaultViewController (placeholder)"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("the shell did not come up"), std::string::npos) << r.err;
}

TEST_F(PortalClientTest, HelpDocumentsTheOptionsAndCommands) {
  auto r = run("--help");
  EXPECT_EQ(r.status, 0);
  for (const char* word : {"--config", "--build-config", "--bundle", "--template", "--serve-demo", "--script",
                           "--virtual-time", "--home"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
  // Every command, with its arguments, on a line of its own.
  const auto table = app::command_groups::standardTable();
  for (const auto& command : table.commands())
    EXPECT_NE(r.out.find("\n  " + command.name + (command.arguments.empty() ? "" : " " + command.arguments) + " "),
              std::string::npos)
        << command.name << "\n" << r.out;
  for (const char* name : {"tap", "type", "key", "pick", "alert", "press", "tree", "tap-tab", "wait", "quit"})
    EXPECT_TRUE(table.find(name)) << name;
}

// A first start shows intro pages over everything; a person pages through them.
const std::string kPastTheIntro = "swipe left\nswipe left\nswipe left\nwait 0.3\n";

TEST_F(PortalClientTest, TapFindsTabsAndBarItemsByTitleOrByTheNumberTheTreeShows) {
  // The number tree prints beside the fourth tab...
  auto first = runScript("", kPastTheIntro + "tree\n");
  ASSERT_EQ(first.status, 0) << first.err;
  std::smatch number;
  const std::string shown = lastTree(first.out);
  ASSERT_TRUE(std::regex_search(shown, number, std::regex("tab bar:.*#([0-9]+) \"购物车\""))) << first.out;
  // ...taps it in a second run (the intro pages show once); then a tab by its title.
  auto r = runScript("", "tap #" + number[1].str() + "\ntree\ntap 资讯\ntree\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("tap:"), std::string::npos) << r.err;
  const auto afterNumber = r.out.find("shell: ", r.out.find("shell: ") + 1);
  ASSERT_NE(afterNumber, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("tab 3 * \"购物车\"", afterNumber), std::string::npos) << r.out.substr(afterNumber);
  EXPECT_NE(lastTree(r.out).find("tab 2 * \"资讯\""), std::string::npos) << lastTree(r.out);
}

TEST_F(PortalClientTest, TapOnABarItemOpensTheSideMenu) {
  auto r = runScript(7, kPastTheIntro + "tap 菜单\ntree\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string tree = lastTree(r.out);
  EXPECT_NE(tree.find("shell: side menu, 7 rows, menu shown"), std::string::npos) << tree;
  EXPECT_NE(tree.find("screen: LeftTableViewController"), std::string::npos) << tree;
}

TEST_F(PortalClientTest, AlertsAreAnsweredByNumberTitleOrTap) {
  const std::string payFailed = "url wxd930ea5d5a258f4f://pay/?ret=-2\n";
  const std::string loginFailed = "url wxd930ea5d5a258f4f://oauth/?ret=-4\n";
  auto r = runScript("", payFailed + loginFailed + "tree\nalert OK\ntree\ntap OK\ntree\n" + payFailed +
                             "press 0\nalert OK\nalert 5\npress 0\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // Trees one to three: both alerts with the front one's buttons numbered, then the one behind, then none.
  const auto trees = apptest::treeReports(r.out);
  ASSERT_EQ(trees.size(), 4u) << r.out;
  EXPECT_TRUE(std::regex_search(trees[1], std::regex("alert \"\" \"errcode:-4\": #[0-9]+ \\[0\\] \"OK\"  \\(1 more behind\\)")))
      << trees[1];
  EXPECT_TRUE(std::regex_search(trees[2], std::regex("\nalert \"支付结果\" \"支付失败,请稍后再试\": #[0-9]+ \\[0\\] \"OK\"\n")))
      << trees[2];
  EXPECT_EQ(trees[2].find("errcode"), std::string::npos) << trees[2];
  EXPECT_EQ(trees[3].find("alert"), std::string::npos) << trees[3];
  // press 0 took the third alert; then nothing is left to answer.
  EXPECT_NE(r.err.find("alert: no alert button \"OK\" — no alert is showing\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("alert: no alert button 5 — no alert is showing\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("press: no alert button 0"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("tap:"), std::string::npos) << r.err;
}

TEST_F(PortalClientTest, ScreenErrorsNameWhatWasLookedForAndWhatIsThereAndTheScriptGoesOn) {
  auto r = runScript("", kPastTheIntro +
                             "tap 登陆\ntype \"请输入 用户名\" 张三\ntype\nkey return\nkey escape\npick 0\ntap\n"
                             "tap \"未闭合\ntap-tab 2\ntree\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string lines[] = {
      "tap: no visible \"登陆\" — elements here: \"菜单\", \"登录\", \"搜索\", \"产品\" (webView)",
      "type: no visible field \"请输入 用户名\" — no fields here\n",
      "type: expected a field (placeholder, name or #N) and the text\n",
      "key: no field is being edited",
      "key: expected return (the keyboard's return key), got \"escape\"\n",
      "pick: no picker is showing\n",
      "tap: expected a title, a name or #N\n",
      "tap: a quote is not closed",
  };
  for (const auto& line : lines) EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
  // The list of what is there stays on the error's line.
  const auto listed = r.err.find("tap: no visible");
  ASSERT_NE(listed, std::string::npos);
  const std::string first = r.err.substr(listed, r.err.find('\n', listed) - listed);
  EXPECT_NE(first.find("\"购物车\""), std::string::npos) << first;
  EXPECT_NE(lastTree(r.out).find("tab 2 * \"资讯\""), std::string::npos) << lastTree(r.out);
}

TEST_F(PortalClientTest, TheLoginAndRegistrationScreensAreDrivenLikeAPersonWould) {
  auto r = runScript("", kPastTheIntro +
                             "tap bar:登录\n"
                             "type nameTextField demo\n"
                             "type 请输入密码 wrongpass\n"
                             "tap loginButton\n"
                             "tree\n"
                             "wait 2\n"
                             "tree\n"
                             "tap 注册\n"
                             "tap questionTextField\n"
                             "tree\n"
                             "pick 1\n"
                             "tap checkBox\n"
                             "tree\n");
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> screens;
  for (auto at = r.out.find("\nscreen: "); at != std::string::npos; at = r.out.find("\nscreen: ", at + 1))
    screens.push_back(r.out.substr(at + 1, r.out.find("\n---", at) - at));
  ASSERT_EQ(screens.size(), 5u) << r.out;
  // The backend's answer as a toast, still up after the tap and gone 2 s later.
  EXPECT_NE(screens[1].find("screen: UserLoginViewController"), std::string::npos) << screens[1];
  EXPECT_NE(screens[1].find("field nameTextField placeholder=\"请输入用户名\" text=\"demo\"\n"), std::string::npos)
      << screens[1];
  EXPECT_NE(screens[1].find("text=\"*********\" secure"), std::string::npos) << screens[1];
  EXPECT_NE(screens[1].find("\n  toast \""), std::string::npos) << screens[1];
  EXPECT_EQ(screens[2].find("toast"), std::string::npos) << screens[2];
  // A tap on the question field shows the picker; its row lands in the field.
  EXPECT_NE(screens[3].find("\npicker: [0] "), std::string::npos) << screens[3];
  EXPECT_NE(screens[4].find("screen: UserRegisterViewController"), std::string::npos) << screens[4];
  EXPECT_EQ(screens[4].find("picker"), std::string::npos) << screens[4];
  EXPECT_TRUE(std::regex_search(screens[4], std::regex("field questionTextField placeholder=\"[^\"]+\" text=\"[^\"]+\"")))
      << screens[4];
  EXPECT_NE(screens[4].find("checkbox checkBox [ ]"), std::string::npos) << screens[4];
  EXPECT_EQ(r.err.find("tap:"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("type:"), std::string::npos) << r.err;
  // The typed password is nowhere in what the program printed.
  EXPECT_EQ(r.out.find("wrongpass"), std::string::npos);
  EXPECT_EQ(r.err.find("wrongpass"), std::string::npos);
}

// A person taps the demo's WeChat Pay and Alipay links; the stand-ins show what they got.
TEST_F(PortalClientTest, DemoPaymentsReachTheStandInsAndThePayCallBack) {
  auto r = runScript("",
                     "open index.php?m=content&c=index&a=js_wxpay&appid=1001\n"
                     "open jscall://pay()\n"
                     "tree\n"
                     "url wxd930ea5d5a258f4f://pay/?ret=0\n"
                     "wait 1\n"
                     "open index.php?m=content&c=index&a=js_alipay&appid=1001\n"
                     "open jscall://pay()\n"
                     "wait 1\n"
                     "tree\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto tree = r.out.substr(r.out.rfind("shell: tab bar"));

  // The unified order was accepted and the client set reached the WeChat stand-in, signed.
  EXPECT_NE(r.err.find("获取预支付交易标示成功"), std::string::npos) << r.err;
  const std::string prefix = "wechat pay request: ";
  const auto line = tree.find(prefix);
  ASSERT_NE(line, std::string::npos) << tree;
  demo::WeChatPayDesk::Fields request;
  std::istringstream fields(tree.substr(line + prefix.size(), tree.find('\n', line) - line - prefix.size()));
  for (std::string pair; fields >> pair;) request[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
  EXPECT_EQ(request["appid"], "wxdemo000000001001");
  EXPECT_EQ(request["partnerid"], "1000001001");
  EXPECT_EQ(request["prepayid"].rfind("wx", 0), 0u);
  EXPECT_EQ(request["package"], "Sign=WXPay");
  const std::string sign = request["sign"];
  request.erase("sign");
  EXPECT_EQ(sign, demo::WeChatPayDesk::sign(request, "demo1001wxpaykey0000000000000000"));
  EXPECT_EQ(r.err.find("demo1001wxpaykey"), std::string::npos) << "the merchant key stays out of the log";

  // The success response posted the notification, and the demo recorded the pay call-back.
  EXPECT_NE(r.out.find("url taken"), std::string::npos);
  EXPECT_NE(r.err.find("demo: pay call-back recorded: trade_no=DEMO1001 result=success"), std::string::npos) << r.err;
  // `tree` follows the call-back: waiting for the payment's success, then answered.
  apptest::expectInOrder(r, {"wechat pay request: ", "wechat pay call-back: pending (trade_no=DEMO1001)", "url taken",
                             "wechat pay call-back: answered (trade_no=DEMO1001): OK (HTTP 200)"});

  // The Alipay stand-in verified the order's signature and answered.
  EXPECT_NE(tree.find("alipay order: partner=\"2088000000001001\"&seller_id=\"pay1001@demo.example\"&out_trade_no="
                      "\"DEMO2001\"&subject=\"演示产品\"&body=\"演示产品\"&total_fee=\"0.01\""),
            std::string::npos)
      << tree;
  EXPECT_NE(tree.find("scheme=qdkftest signature=verified resultStatus=9000"), std::string::npos) << tree;
  EXPECT_NE(r.err.find("reslut = {"), std::string::npos) << r.err;
}

// A backend of the test's own: the description of demo portal 1015 with changes, its pages
// and icons wherever the test points them.
class OwnBackendTest : public PortalClientTest {
 protected:
  std::string configFor(const std::function<void(nlohmann::json&)>& change) {
    std::string body = readAll(std::string(PORTAL_SOURCE_DIR) + "/demo/fixtures/portals/1015.json");
    const std::string root = server_.url("/");
    for (std::size_t at; (at = body.find("{{root}}")) != std::string::npos;) body.replace(at, 8, root);
    for (std::size_t at; (at = body.find("{{appid}}")) != std::string::npos;) body.replace(at, 9, "1015");
    auto description = nlohmann::json::parse(body)["description"];
    for (auto& module : description["modules"]) module["icon"] = "";
    change(description);
    server_.reply("POST", "/index.php", 200, "text/html", description.dump());
    return writeConfig(root);
  }
  std::string writeConfig(const std::string& host) {
    base::Bundle::main().setResourcePath(PORTAL_RESOURCES_DIR);
    auto config = base::Bundle::main().propertyList("AppConfig");
    EXPECT_TRUE(config.has_value());
    (*config)["appid"] = "1015";
    (*config)["host"] = host;
    const auto file = dir_.path() / "AppConfig.plist";
    std::ofstream(file) << base::plist::write(*config);
    return file.string();
  }
  testsupport::TestHttpServer server_;
};

// The tree printed at start once overflowed the stack on a module URL with a long secret
// parameter; the page line shows secrets masked, as the logs do.
TEST_F(OwnBackendTest, PageLineMasksSecretParametersHoweverLong) {
  // Another site's page keeps its query as written (the session rule rewrites only the
  // backend's own pages).
  const std::string page = "http://localhost:" + std::to_string(server_.port()) + "/page";
  const std::string token(100000, 'k');
  const auto config = configFor([&](nlohmann::json& d) {
    d["modules"][0]["href"] = page + "?session_id=sess-secret-1&token=" + token + "&a=1";
  });
  server_.reply("GET", "/page", 200, "text/html", "<html><title>Page</title></html>");
  auto r = runScript("--config " + quoted(config), "tree\nquit\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("url=" + page + "?session_id=***&token=***&a=1"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("sess-secret-1"), std::string::npos);
  EXPECT_EQ(r.out.find("kkkkkkkk"), std::string::npos);
  EXPECT_EQ(r.err.find("sess-secret-1"), std::string::npos);
}

// Under virtual time the clock waits for open requests; a page that never answers once held
// the hand-over back until the launch was reported as a description that did not arrive.
TEST_F(OwnBackendTest, HangingPageDoesNotHoldABuiltShellBack) {
  const auto config = configFor([&](nlohmann::json& d) { d["modules"][0]["href"] = server_.url("/hang"); });
  server_.stall("GET", "/hang");
  // The page waits out its time-out (60 s in use): a shorter one keeps the run short.
  auto r = runScript("--config " + quoted(config) + " --request-timeout 10", "quit\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("did not arrive"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("shell: tab bar"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("url=" + server_.url("/hang")), std::string::npos) << r.out;
}

// A backend that takes the request and keeps silent: the program says at once what it waits
// on, and when it gives up, which time ran out.
TEST_F(OwnBackendTest, ASilentBackendIsNamedAtOnceAndTheGiveUpNamesTheTimeOut) {
  const std::string root = server_.url("/");
  const auto errFile = dir_.path() / "stderr.txt";
  const std::string waiting = "portal-client: waiting for the portal description from " + root + "\n";
  struct Watch {
    std::atomic<bool> said{false};
    std::atomic<bool> over{false};
  };
  auto watch = std::make_shared<Watch>();
  server_.on("POST", "/index.php", [watch, errFile, waiting](const httplib::Request&, httplib::Response&) {
    // The line is there while this request is still unanswered; then the backend stays silent
    // until the program has gone.
    for (int i = 0; i < 2400 && !watch->over; ++i) {
      if (!watch->said && readAll(errFile).find(waiting) != std::string::npos) watch->said = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  auto r = run("--config " + quoted(writeConfig(root)) + " --request-timeout 2");
  watch->over = true;
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(watch->said) << r.err;
  const auto said = r.err.find(waiting);
  const std::string gaveUp =
      "portal-client: the shell did not come up (the portal description could not be loaded: no answer within the "
      "time-out of 2 s)";
  ASSERT_NE(said, std::string::npos) << r.err;
  EXPECT_NE(r.err.find(gaveUp, said), std::string::npos) << r.err;
}

TEST_F(OwnBackendTest, DeeplyNestedDescriptionKeepsThePlaceholderAndSaysWhy) {
  server_.reply("POST", "/index.php", 200, "text/html", std::string(200000, '[') + std::string(200000, ']'));
  auto r = runScript("--config " + quoted(writeConfig(server_.url("/"))), "quit\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("DefaultViewController (placeholder)"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("the portal description could not be loaded"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("nests deeper than 512 levels"), std::string::npos) << r.err;
}

// Settings files that cannot be used stop the start with the file and what is wrong, instead
// of a run on empty or demo values.
TEST_F(PortalClientTest, UnusableSettingsFilesAreNamedWithWhatIsWrong) {
  auto write = [&](const std::string& name, const std::string& text) {
    const auto file = dir_.path() / name;
    std::ofstream(file) << text;
    return file.string();
  };
  std::string deep = "<plist>";
  for (int i = 0; i < 40000; ++i) deep += "<dict><key>k</key>";
  for (int i = 0; i < 40000; ++i) deep += "</dict>";
  deep += "</plist>";
  struct Case {
    std::string option;
    std::string file;
    std::vector<std::string> said;
  };
  const std::vector<Case> cases = {
      {"--build-config", write("b1.plist", "<plist><dict><key>keycodeKey</key><true/></dict></plist>"),
       {"\"keycodeKey\" must be text, not a boolean"}},
      {"--build-config", write("b2.plist", "<plist><dict><key>keycodeKey</key>"), {"b2.plist", "cannot be read"}},
      {"--build-config", write("b3.plist", deep), {"b3.plist", "nests deeper than 512 levels"}},
      {"--config", write("c1.plist", "<plist><dict><key>host</key><string>x"), {"c1.plist", "cannot be used"}},
      {"--config", write("c2.plist", "<plist><array/></plist>"), {"c2.plist", "not a dictionary"}},
      {"--config", write("c3.plist", deep), {"c3.plist", "nests deeper than 512 levels"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto r = runScript(c.option + " " + quoted(c.file), "quit\n");
    EXPECT_EQ(r.status, 1);
    for (const auto& text : c.said) EXPECT_NE(r.err.find(text), std::string::npos) << text << "\n" << r.err;
    EXPECT_EQ(r.out.find("shell:"), std::string::npos) << "nothing started";
  }
}

}  // namespace
