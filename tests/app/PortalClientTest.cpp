#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>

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
  auto r = run("--virtual-time --config " + quoted(config) + " --script " + quoted(script("tree\nquit\n")));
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
  auto r = run("--virtual-time --config " + quoted(config) + " --script " + quoted(script("quit\n")));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("did not arrive"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("shell: tab bar"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("url=" + server_.url("/hang")), std::string::npos) << r.out;
}

TEST_F(OwnBackendTest, DeeplyNestedDescriptionKeepsThePlaceholderAndSaysWhy) {
  server_.reply("POST", "/index.php", 200, "text/html", std::string(200000, '[') + std::string(200000, ']'));
  auto r = run("--virtual-time --config " + quoted(writeConfig(server_.url("/"))) + " --script " +
               quoted(script("quit\n")));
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
    auto r = run("--virtual-time " + c.option + " " + quoted(c.file) + " --script " + quoted(script("quit\n")));
    EXPECT_EQ(r.status, 1);
    for (const auto& text : c.said) EXPECT_NE(r.err.find(text), std::string::npos) << text << "\n" << r.err;
    EXPECT_EQ(r.out.find("shell:"), std::string::npos) << "nothing started";
  }
}

}  // namespace
