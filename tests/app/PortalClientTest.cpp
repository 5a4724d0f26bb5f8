#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "demo/src/WeChatPayDesk.h"
#include "platform/base/Bundle.h"
#include "platform/base/PropertyList.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

namespace {

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

class PortalClientTest : public ::testing::Test {
 protected:
  // Runs the program with `arguments` and `input` on standard input, in a home of its own.
  ProgramRun run(const std::string& arguments, const std::string& input = "") {
    const auto in = dir_.path() / "stdin.txt";
    const auto err = dir_.path() / "stderr.txt";
    std::ofstream(in) << input;
    const std::string command = quoted(PORTAL_CLIENT_BINARY) + " --home " + quoted((dir_.path() / "home").string()) +
                                " " + arguments + " < " + quoted(in.string()) + " 2> " + quoted(err.string());
    ProgramRun result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.err = readAll(err);
    return result;
  }
  std::string script(const std::string& text) {
    const auto file = dir_.path() / "script.txt";
    std::ofstream(file) << text;
    return file.string();
  }
  testsupport::TempDir dir_;
};

class DemoTemplateTest : public PortalClientTest, public ::testing::WithParamInterface<int> {};

TEST_P(DemoTemplateTest, ScriptPrintsTheDemoShellAndExits) {
  const int t = GetParam();
  auto r = run("--virtual-time --template " + std::to_string(t) + " --script " + quoted(script("tree\nquit\n")));
  EXPECT_EQ(r.status, 0) << r.err;
  if (t == 7) {
    EXPECT_NE(r.out.find("shell: side menu, 7 rows"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("SideMenuContainer"), std::string::npos);
  } else {
    EXPECT_NE(r.out.find("shell: tab bar"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("tab 0 * "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("icon=none"), std::string::npos) << "every tab icon loaded\n" << r.out;
  }
  EXPECT_NE(r.out.find("page: RootWebViewController url=http://127.0.0.1:"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Templates, DemoTemplateTest, ::testing::Range(1, 8));

TEST_F(PortalClientTest, BadCommandsGetAnErrorLineAndTheEndOfInputQuits) {
  auto r = run("--virtual-time --script -", "bogus\ntap-tab x\ntap-tab 9\nwait soon\npress 2\ntap-tab 1\ntree\n");
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* line : {"unknown command \"bogus\"", "tap-tab: expected a tab number", "tap-tab: no tab 9",
                           "wait: expected seconds", "press: no alert button 2"})
    EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
  // The last tree shows the second tab selected.
  const auto last = r.out.rfind("shell: tab bar");
  ASSERT_NE(last, std::string::npos);
  EXPECT_NE(r.out.find("tab 1 * ", last), std::string::npos) << r.out.substr(last);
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
                           "--virtual-time", "--home", "tap-tab", "press", "wait"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

// A person taps the demo's WeChat Pay and Alipay links; the stand-ins show what they got.
TEST_F(PortalClientTest, DemoPaymentsReachTheStandInsAndThePayCallBack) {
  auto r = run("--virtual-time --script " + quoted(script("open index.php?m=content&c=index&a=js_wxpay&appid=1001\n"
                                                          "open jscall://pay()\n"
                                                          "url wxd930ea5d5a258f4f://pay/?ret=0\n"
                                                          "wait 1\n"
                                                          "open index.php?m=content&c=index&a=js_alipay&appid=1001\n"
                                                          "open jscall://pay()\n"
                                                          "wait 1\n"
                                                          "tree\n")));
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

  // The Alipay stand-in verified the order's signature and answered.
  EXPECT_NE(tree.find("alipay order: partner=\"2088000000001001\"&seller_id=\"pay1001@demo.example\"&out_trade_no="
                      "\"DEMO2001\"&subject=\"演示产品\"&body=\"演示产品\"&total_fee=\"0.01\""),
            std::string::npos)
      << tree;
  EXPECT_NE(tree.find("scheme=qdkftest signature=verified resultStatus=9000"), std::string::npos) << tree;
  EXPECT_NE(r.err.find("reslut = {"), std::string::npos) << r.err;
}

}  // namespace
