// The overflow overlay of templates 2 and 3 driven from portal-client scripts: once the
// overflow icons have come, every cell of the overlay shows its entry's icon, as the shell's
// own list says.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ProgramRun.h"
#include "platform/base/Bundle.h"
#include "platform/base/PropertyList.h"
#include "support/DemoBackends.h"
#include "support/TestHttpServer.h"

namespace {

using apptest::has;
using apptest::lastTree;
using apptest::quoted;
using apptest::readAll;

// What the last tree shows of the overlay: its cells, and those of them whose icon view holds
// an image.
struct OverlayCells {
  int cells = 0;
  int withIcon = 0;
};

// Reads the window part of a tree: the lines below "#moreList", indented deeper than it.
OverlayCells overlayCells(const std::string& tree, const std::string& cellKind, const std::string& iconFrame) {
  OverlayCells found;
  std::istringstream lines(tree);
  std::string line;
  std::size_t listIndent = std::string::npos;
  while (std::getline(lines, line)) {
    const std::size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos) continue;
    if (listIndent == std::string::npos) {
      if (has(line, "#moreList")) listIndent = indent;
      continue;
    }
    if (indent <= listIndent) break;
    const std::string text = line.substr(indent);
    if (text.rfind(cellKind + " ", 0) == 0) ++found.cells;
    if (text.rfind("ImageView " + iconFrame + " image ", 0) == 0) ++found.withIcon;
  }
  return found;
}

struct OverlayCase {
  const char* name;
  int templateNumber;
  bool eightModules;  // the demo's eight-module portal served as this template
  int entries;
  const char* cellKind;
  const char* iconFrame;
};

class OverlayIconsScriptsTest : public apptest::ProgramTest, public ::testing::WithParamInterface<OverlayCase> {
 protected:
  // The demo's eight-module portal (1002) with another template number, from a server of the
  // test; pages, icons and skin come from a demo backend.
  std::string eightModuleConfig(int templateNumber) {
    backend_ = testsupport::startDemoBackend();
    std::string body = readAll(std::string(PORTAL_SOURCE_DIR) + "/demo/fixtures/portals/1002.json");
    const std::string root = backend_->rootURL();
    for (std::size_t at; (at = body.find("{{root}}")) != std::string::npos;) body.replace(at, 8, root);
    for (std::size_t at; (at = body.find("{{appid}}")) != std::string::npos;) body.replace(at, 9, "1002");
    auto description = nlohmann::json::parse(body)["description"];
    description["template"] = templateNumber;
    server_.reply("POST", "/index.php", 200, "text/html", description.dump());

    return apptest::configFor(dir_.path(), server_.url("/"), "1002");
  }

  std::unique_ptr<demo::DemoBackend> backend_;
  testsupport::TestHttpServer server_;
};

TEST_P(OverlayIconsScriptsTest, EveryOverlayCellShowsItsIcon) {
  const auto& c = GetParam();
  const std::string script = "wait 10\ntap-tab 4\ntree\nquit\n";
  auto r = c.eightModules ? runScript(eightModuleConfig(c.templateNumber), script) : runScript(c.templateNumber, script);
  ASSERT_EQ(r.status, 0) << r.err;
  apptest::expectNoRefusal(r);
  const std::string tree = lastTree(r.out);
  ASSERT_TRUE(has(tree, "overlay=shown")) << tree;

  // The shell's list: every overflow entry has its icon by now.
  int entries = 0, loaded = 0;
  std::istringstream lines(tree);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  more: ", 0) != 0) continue;
    ++entries;
    if (line.size() >= 12 && line.compare(line.size() - 12, 12, " icon=loaded") == 0) ++loaded;
  }
  ASSERT_EQ(entries, c.entries) << tree;
  ASSERT_EQ(loaded, c.entries) << tree;

  // The overlay: one cell per entry, each with its icon.
  const auto cells = overlayCells(tree, c.cellKind, c.iconFrame);
  EXPECT_EQ(cells.cells, c.entries) << tree;
  EXPECT_EQ(cells.withIcon, c.entries) << tree;
}

INSTANTIATE_TEST_SUITE_P(
    Templates2And3, OverlayIconsScriptsTest,
    ::testing::Values(OverlayCase{"Template2", 2, false, 4, "CustomCollectionViewCell", "(20,12,24,24)"},
                      OverlayCase{"Template3", 3, false, 2, "ThirdTemplateCell", "(15,7,22,22)"},
                      OverlayCase{"Template3EightModules", 3, true, 4, "ThirdTemplateCell", "(15,7,22,22)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
