// The portal description by application id and by template override.
#include <set>

#include <gtest/gtest.h>

#include "demo/DemoTestFixture.h"
#include "demo/src/Frame.h"

namespace demotest {
namespace {

using DescriptionTest = DemoBackendTest;

// The id is appended exactly as given, so a caller that needs escaping passes an already
// percent-escaped id, as the hostile-id test does.
std::string route(const std::string& appid) { return "index.php?c=data_app&appid=" + appid; }

// Walks the value depth-first and appends every string leaf to out; a range loop over an object
// yields its values and not its keys, so key names are never collected.
void collectStrings(const nlohmann::json& v, std::vector<std::string>& out) {
  if (v.is_string()) out.push_back(v.get<std::string>());
  if (v.is_structured()) {
    for (const auto& element : v) collectStrings(element, out);
  }
}

// Each case pairs an appid with the template number and module count its description must report;
// the checks after those two hold for every portal, whatever its template.
TEST_F(DescriptionTest, EveryDemoPortalHasItsTemplateAndModuleCount) {
  struct Case {
    const char* appid;
    int templateNumber;
    std::size_t modules;
  };
  // Portals listed with 0 modules must still answer with a modules array, just an empty one.
  const Case cases[] = {{"1001", 1, 7}, {"1002", 2, 8}, {"1003", 3, 6}, {"1004", 4, 7},
                        {"1005", 5, 4}, {"1006", 6, 9}, {"1007", 7, 7}, {"446", 2, 7},
                        {"1010", 1, 0}, {"1015", 1, 5}, {"1016", 1, 6}, {"1017", 7, 0}};
  for (const auto& c : cases) {
    // Tags every failure in this iteration with the appid, since the assertions are otherwise the
    // same for each case.
    SCOPED_TRACE(c.appid);
    auto d = post(route(c.appid), {}, c.appid);
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d["id"], c.appid);
    EXPECT_EQ(d["template"], c.templateNumber);
    ASSERT_TRUE(d["modules"].is_array());
    EXPECT_EQ(d["modules"].size(), c.modules);
    EXPECT_EQ(d["menueffect"], "1");
    ASSERT_TRUE(d["res"].is_object());
    EXPECT_EQ(d["res"].size(), 33u);
    // The resource key is expected with its trailing space, and the trimmed spelling must be
    // absent, so any trimming of resource keys fails here.
    EXPECT_TRUE(d["res"].contains("ic_certified "));
    EXPECT_FALSE(d["res"].contains("ic_certified"));
    // Every module of every portal must carry all five keys; the streamed key names the missing
    // one in the failure message.
    for (const auto& m : d["modules"]) {
      for (const char* key : {"css", "href", "icon", "text", "type"}) {
        EXPECT_TRUE(m.contains(key)) << key;
      }
    }
  }
}

// Proves three things about portal 1001: no "{{" placeholder survives in any string value, server
// URLs begin with the root and load, and both on-server and off-server links occur.
TEST_F(DescriptionTest, UrlsPointAtThisServerWithTheCallersId) {
  auto d = post(route("1001"));
  std::vector<std::string> strings;
  collectStrings(d, strings);
  for (const auto& s : strings) EXPECT_EQ(s.find("{{"), std::string::npos) << s;

  const std::string root = backend->rootURL();
  // rfind(root, 0) only looks at position 0, so comparing it with 0 is a prefix test.
  EXPECT_EQ(d["menubg"].get<std::string>().rfind(root, 0), 0u);
  int portalPages = 0, outsidePages = 0;
  for (const auto& m : d["modules"]) {
    std::string href = m["href"];
    // Hrefs starting with the root count as portal pages; they must carry the caller's appid and
    // load with status 200.
    if (href.rfind(root, 0) == 0) {
      ++portalPages;
      EXPECT_NE(href.find("appid=1001"), std::string::npos) << href;
      auto res = get(href.substr(root.size()));
      ASSERT_TRUE(res);
      EXPECT_EQ(res->status, 200) << href;
    } else {
      ++outsidePages;
      // An outside page must not contain the root anywhere, not just at its start.
      EXPECT_EQ(href.find(root), std::string::npos) << href;
    }
    std::string icon = m["icon"];
    // The icon's first root.size() characters are cut without a prefix check, so every icon is
    // expected on this server and must be served as PNG.
    auto res = get(icon.substr(root.size()));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/png");
  }
  // Both counters must be positive, so a description with only one kind of link cannot pass.
  EXPECT_GT(portalPages, 0);
  EXPECT_GT(outsidePages, 0);
}

TEST_F(DescriptionTest, SideMenuPortalHasADialRowAndAnOutsidePage) {
  auto d = post(route("1007"), {}, "1007");
  bool dial = false, outside = false;
  for (const auto& m : d["modules"]) {
    // dial keeps the result for the last row with this text; that row's href must start with
    // "tel:".
    if (m["text"] == "一键拨号") dial = m["href"].get<std::string>().rfind("tel:", 0) == 0;
    std::string href = m["href"];
    // An outside link here is an http URL that does not contain this server's root.
    if (href.rfind("http://", 0) == 0 && href.find(backend->rootURL()) == std::string::npos) {
      outside = true;
      auto res = get(href.substr(href.find("/outside/") + 1));
      ASSERT_TRUE(res);
      EXPECT_EQ(res->status, 200);
    }
  }
  EXPECT_TRUE(dial);
  EXPECT_TRUE(outside);
}

TEST_F(DescriptionTest, UnknownPortalIsRefused) {
  auto d = post(route("9999"));
  EXPECT_EQ(d["flag"], 0);
  EXPECT_FALSE(d.contains("modules"));
}

// With override 3 the portal of template 3, id "1003", is served in place of 1001.
TEST_F(DescriptionTest, TemplateOverrideServesThatTemplateForAnyId) {
  backend->setTemplateOverride(3);
  auto d = post(route("1001"));
  EXPECT_EQ(d["template"], 3);
  EXPECT_EQ(d["id"], "1003");
  // Its URLs still carry the id the client asked with.
  EXPECT_NE(d["modules"][0]["href"].get<std::string>().find("appid=1001"), std::string::npos);

  // 0 clears the override, so the same request returns to portal 1001's own template 1.
  backend->setTemplateOverride(0);
  EXPECT_EQ(post(route("1001"))["template"], 1);
}

TEST_F(DescriptionTest, TemplateOverrideAcceptsAKeyCodeOfAnyIdOfThePortalName) {
  // Set before startBackend so the backend starts with the override; appid 2468 is then accepted
  // for a key code of "demoportal" followed by that id.
  templateOverride = 7;
  startBackend();
  std::string key = demo::frame::buildKeycodeKey();
  std::string keycode = demo::frame::encodeKeycode(key, "demoportal2468").value();
  auto d = post(route("2468"), {{"keycode", keycode}}, "2468");
  EXPECT_EQ(d["template"], 7);
  EXPECT_NE(d["modules"][0]["href"].get<std::string>().find("appid=2468"), std::string::npos);
}

TEST_F(DescriptionTest, OverrideOutsideOneToSevenIsRejected) {
  // Only 0 to 7 are accepted, 0 meaning no override; a rejected value leaves the current one at 0.
  EXPECT_THROW(backend->setTemplateOverride(8), std::invalid_argument);
  EXPECT_THROW(backend->setTemplateOverride(-1), std::invalid_argument);
  EXPECT_EQ(backend->templateOverride(), 0);
}

// The id carries an ampersand, a quote and angle brackets; the served href must keep them inside
// the appid parameter, so neither a separate "&m=member" nor a raw '<' may appear.
TEST_F(DescriptionTest, HostileApplicationIdStaysInsideItsUrlParameter) {
  backend->setTemplateOverride(1);
  std::string key = demo::frame::buildKeycodeKey();
  std::string hostile = "1&m=member\"<x>";
  // The URL gets the percent-escaped id and the form the raw one, so the hostile id arrives by
  // both paths.
  auto res = postRaw(route(demo::frame::percentEscape(hostile)),
                     [&] {
                       Fields f = backend->publicParameters("1001");
                       f["appid"] = hostile;
                       return f;
                     }());
  ASSERT_TRUE(res);
  auto d = nlohmann::json::parse(res->body);
  std::string href = d["modules"][0]["href"];
  EXPECT_EQ(href.find("&m=member"), std::string::npos) << href;
  EXPECT_EQ(href.find('<'), std::string::npos) << href;
}

TEST_F(DescriptionTest, GeneratedPortalsHaveTheirModuleCountAndAnIconEach) {
  EXPECT_TRUE(post(route("73"), {}, "1001").contains("flag"));  // not served without the option

  // Module counts for generated portals, applied by the restart; with {0, 3} the appid for 3
  // modules must be "73", and "70" is expected to have no modules.
  syntheticModules = {0, 3};
  startBackend();
  ASSERT_EQ(demo::DemoBackend::syntheticAppid(3), "73");

  EXPECT_TRUE(post(route("70"), {}, "70")["modules"].empty());
  auto d = post(route("73"), {}, "73");
  ASSERT_TRUE(d.is_object());
  EXPECT_EQ(d["id"], "73");
  EXPECT_EQ(d["template"], 1);
  ASSERT_EQ(d["modules"].size(), 3u);
  // A set keeps only distinct icons, so the final size of 3 proves the three icons differ.
  std::set<std::string> icons;
  for (const auto& m : d["modules"]) {
    const std::string icon = m["icon"].get<std::string>();
    icons.insert(icon);
    ASSERT_EQ(icon.rfind(backend->rootURL(), 0), 0u) << icon;
    auto image = get(icon.substr(backend->rootURL().size()));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->status, 200) << icon;
    EXPECT_EQ(image->get_header_value("Content-Type"), "image/png");
    EXPECT_NE(m["href"].get<std::string>().find("appid=73"), std::string::npos);
  }
  EXPECT_EQ(icons.size(), 3u);
}

}  // namespace
}  // namespace demotest
