#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <httplib.h>

#include "demo/src/DemoBackend.h"
#include "foundation/AppDelegate.h"
#include "foundation/AppHTTPManager.h"
#include "foundation/Config.h"
#include "foundation/ShareHandling.h"
#include "foundation/models/AppInfoModel.h"
#include "platform/base/Log.h"
#include "platform/store/ObjectCache.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SideMenuContainer.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TreeDump.h"
#include "platform/ui/Window.h"
#include "shell/conveniences/ControllerType.h"
#include "shell/conveniences/UrlImageCache.h"
#include "shell/shell/AppViewModel.h"
#include "shell/shell/DefaultViewController.h"
#include "shell/shell/LeftTableViewController.h"
#include "shell/shell/ShellLaunch.h"
#include "shell/templates/TemplateModel.h"
#include "shell/web/LevelOneViewController.h"
#include "shell/web/RootWebViewController.h"
#include "support/ImageFixtures.h"
#include "support/PeakMemory.h"
#include "support/TestHttpServer.h"

namespace {

using shelltest::ShellLaunchTest;

std::vector<std::shared_ptr<foundation::ModulesInfoModel>> modules(const shell::AppViewModel& model) {
  auto info = model.appInfoModel();
  if (!info || !info->modulesAry()) return {};
  return *info->modulesAry();
}

std::shared_ptr<ui::ViewController> rootPage(const std::shared_ptr<ui::ViewController>& vc) {
  auto nav = std::dynamic_pointer_cast<ui::NavigationController>(vc);
  return nav && !nav->viewControllers().empty() ? nav->viewControllers().front() : nullptr;
}

class AppViewModelTest : public ShellLaunchTest {};

TEST_F(AppViewModelTest, PlaceholderUntilThreeSecondsAfterTheShellIsComplete) {
  configureDemo("1015");
  ui::Application::shared().setStatusBarHidden(true);
  launch();

  auto placeholder = std::dynamic_pointer_cast<shell::DefaultViewController>(root());
  ASSERT_NE(placeholder, nullptr);
  ASSERT_NE(placeholder->imageView(), nullptr);
  EXPECT_NE(placeholder->imageView()->image(), nullptr) << "the launch image is shown";

  ASSERT_TRUE(runUntilShellComplete());
  auto tabs = model_->tabBarController();
  ASSERT_NE(tabs, nullptr);
  // Complete means every icon task has finished and the tabs are installed, items in place.
  ASSERT_EQ(tabs->viewControllers().size(), 5u);
  for (const auto& tab : tabs->viewControllers()) {
    auto page = rootPage(tab);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->tabBarItem(), nullptr);
    EXPECT_NE(page->tabBarItem()->image(), nullptr) << page->tabBarItem()->title();
  }
  EXPECT_EQ(root(), placeholder);

  advance(2.9);
  EXPECT_EQ(root(), placeholder);
  EXPECT_FALSE(model_->isHandedOver());
  advance(0.11);
  EXPECT_EQ(root(), tabs);
  EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());
  EXPECT_FALSE(tabs->tabBar()->isTranslucent());
}

struct ModuleCountCase {
  const char* appid;
  std::size_t modules;
  std::size_t tabs;
  std::size_t more;
};

class ModuleCountTest : public ShellLaunchTest, public ::testing::WithParamInterface<ModuleCountCase> {};

TEST_P(ModuleCountTest, TabsAndMoreList) {
  const auto& c = GetParam();
  shell::TemplateModel::setMorePageFactory(
      [](const shell::TemplateModel::Controllers&) { return std::make_shared<ui::ViewController>(); });
  configureDemo(c.appid);
  launch();
  ASSERT_TRUE(runUntilShellComplete());
  advance(3.0);
  auto tabs = model_->tabBarController();
  ASSERT_EQ(root(), tabs) << "handed over even without modules";

  const auto all = modules(*model_);
  ASSERT_EQ(all.size(), c.modules);
  ASSERT_EQ(tabs->viewControllers().size(), c.tabs);
  ASSERT_EQ(model_->moreViewControllers().size(), c.more);

  const std::size_t moduleTabs = c.more ? 4 : c.tabs;
  for (std::size_t i = 0; i < moduleTabs; ++i) {
    auto page = std::dynamic_pointer_cast<shell::RootWebViewController>(rootPage(tabs->viewControllers()[i]));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->titleAbout(), all[i]->text().description());
    EXPECT_EQ(page->request()->url.rfind(*all[i]->href().text(), 0), 0u);
  }
  if (c.more) {
    EXPECT_EQ(tabs->viewControllers().back()->tabBarItem()->title(), "更多");
    for (std::size_t i = 0; i < c.more; ++i) {
      auto page = std::dynamic_pointer_cast<shell::LevelOneViewController>(model_->moreViewControllers()[i]);
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(page->title(), all[4 + i]->text().description());
      EXPECT_EQ(shell::controller_type::controllerType(*page), all[4 + i]->type().text());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleCountTest,
                         ::testing::Values(ModuleCountCase{"1015", 5, 5, 0}, ModuleCountCase{"1016", 6, 5, 2},
                                           ModuleCountCase{"1010", 0, 0, 0}, ModuleCountCase{"1002", 8, 5, 4}));

TEST_F(AppViewModelTest, WithoutAMorePageTheMoreListIsStillBuilt) {
  configureDemo("1016");
  launch();
  ASSERT_TRUE(runUntilShellComplete());
  EXPECT_EQ(model_->tabBarController()->viewControllers().size(), 4u);
  EXPECT_EQ(model_->moreViewControllers().size(), 2u);
  advance(3.0);
  EXPECT_EQ(root(), model_->tabBarController());
}

TEST_F(AppViewModelTest, SideMenuShellForTemplateSeven) {
  configureDemo("1007");
  launch();
  ASSERT_TRUE(runUntilShellComplete());
  EXPECT_EQ(model_->tabBarController(), nullptr);
  auto container = model_->sideMenuViewController();
  ASSERT_EQ(container, ui::SideMenuContainer::sharedInstance());
  auto menu = model_->menuViewController();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(container->leftMenuViewController(), menu);

  const auto all = modules(*model_);
  ASSERT_EQ(menu->viewControllers().size(), all.size());
  EXPECT_EQ(container->contentViewController(), menu->viewControllers().front());
  EXPECT_TRUE(container->contentViewShadowEnabled());
  EXPECT_DOUBLE_EQ(container->contentViewShadowOpacity(), 0.6);
  EXPECT_DOUBLE_EQ(container->contentViewShadowRadius(), 12);

  const std::string host = foundation::Config::sharedConfig().hostURL();
  int outside = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    auto page = std::dynamic_pointer_cast<shell::RootWebViewController>(rootPage(menu->viewControllers()[i]));
    ASSERT_NE(page, nullptr);
    auto href = all[i]->href().text();
    const bool isOutside = !href || href->find(host) == std::string::npos;
    std::shared_ptr<ui::Button> button;
    for (const auto& item : page->navigationItem()->leftBarButtonItems())
      if (auto b = item ? std::dynamic_pointer_cast<ui::Button>(item->customView()) : nullptr) button = b;
    if (isOutside) {
      ++outside;
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->frame(), ui::Rect(0, 0, 44, 44));
      EXPECT_TRUE(page->titleColorAbout().has_value());
      // The button opens the menu.
      button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
      EXPECT_TRUE(container->isLeftMenuVisible());
      container->hideMenuViewController();
    } else {
      EXPECT_EQ(button, nullptr) << i;
      EXPECT_EQ(page->titleStr(), all[i]->text().description());
    }
  }
  EXPECT_GT(outside, 0) << "the demo portal has outside pages";

  advance(3.0);
  EXPECT_EQ(root(), container);
}

TEST_F(AppViewModelTest, SideMenuWithoutModulesShowsABlankPageAndHandsOver) {
  configureDemo("1017");
  launch();
  ASSERT_TRUE(runUntilShellComplete());
  auto container = model_->sideMenuViewController();
  ASSERT_NE(container, nullptr);
  EXPECT_TRUE(model_->menuViewController()->viewControllers().empty());
  auto nav = std::dynamic_pointer_cast<ui::NavigationController>(container->contentViewController());
  ASSERT_NE(nav, nullptr);
  ASSERT_EQ(nav->viewControllers().size(), 1u);
  advance(3.0);
  EXPECT_EQ(root(), container);
  EXPECT_FALSE(ui::dumpTree(delegate_->window()).empty());
}

TEST_F(AppViewModelTest, CoverTabLookUsesTheResourceBackground) {
  configureDemo("446");
  launch();
  ASSERT_TRUE(runUntilShellComplete());
  drain();
  auto background = model_->tabBarController()->tabBar()->barBackgroundImage();
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(ui::describeImage(background), ui::describeImage(ui::Image::named("vrk_TabBg")));
}

TEST_F(AppViewModelTest, OtherPortalsScaleTheirMenuBackground) {
  configureDemo("1015");
  launch();
  ASSERT_TRUE(runUntilShellComplete());
  ASSERT_TRUE(runUntil([&] { return model_->tabBarController()->tabBar()->barBackgroundImage() != nullptr; }));
  EXPECT_EQ(model_->tabBarController()->tabBar()->barBackgroundImage()->size(), (ui::Size{640, 50}));
}

TEST_F(AppViewModelTest, FailedDescriptionKeepsThePlaceholderForGood) {
  configure("1015", "http://127.0.0.1:" + std::to_string(testsupport::TestHttpServer::unusedPort()) + "/");
  bool shareManagerMade = false;
  foundation::ShareHandling::install({[&] { shareManagerMade = true; }, nullptr});
  launch();
  auto placeholder = root();
  ASSERT_TRUE(runUntil([&] { return model_->descriptionFailed(); }));
  advance(60);
  drain();
  EXPECT_EQ(root(), placeholder);
  EXPECT_FALSE(model_->isHandedOver());
  EXPECT_EQ(model_->appInfoModel(), nullptr);
  EXPECT_FALSE(shareManagerMade);
}

TEST_F(AppViewModelTest, DescriptionCreatesTheShareManagerOnce) {
  configureDemo("1015");
  int made = 0;
  foundation::ShareHandling::install({[&] { ++made; }, nullptr});
  launch();
  ASSERT_TRUE(runUntilShellComplete());
  EXPECT_EQ(made, 1);
}

// Icons: a cached icon is used as it is; a zero-byte entry or a cached page that is no image
// is not an icon and is fetched again.
TEST_F(AppViewModelTest, ZeroByteOrNonImageCachedIconIsFetchedAgain) {
  configureDemo("1015");
  launch();
  ASSERT_TRUE(runUntilShellComplete());
  drain();
  const auto all = modules(*model_);
  ASSERT_GE(all.size(), 2u);
  const std::string kept = *all[0]->icon().text();
  const std::string emptied = *all[1]->icon().text();
  ASSERT_GE(all.size(), 3u);
  const std::string paged = *all[2]->icon().text();
  auto& cache = store::ObjectCache::shared();
  ASSERT_TRUE(cache.objectForKey(kept).has_value());
  cache.setObject(emptied, "");
  cache.setObject(paged, "<html><body>502 Bad Gateway</body></html>");
  // A new start: nothing in memory, neither bytes nor decoded images.
  cache.removeAllMemoryObjects();
  shell::url_image_cache::decodedImages().clear();

  auto& backend = shelltest::demoBackend();
  backend.clearRequests();
  launch();
  ASSERT_TRUE(runUntilShellComplete());
  drain();

  auto requested = [&](const std::string& url) {
    const std::string path = url.substr(url.find("/static/"));
    for (const auto& r : backend.requests())
      if (r.method == "GET" && r.path == path) return true;
    return false;
  };
  EXPECT_FALSE(requested(kept));
  EXPECT_TRUE(requested(emptied));
  EXPECT_TRUE(requested(paged));
  auto tabs = model_->tabBarController()->viewControllers();
  EXPECT_NE(rootPage(tabs[1])->tabBarItem()->image(), nullptr);
  EXPECT_NE(rootPage(tabs[2])->tabBarItem()->image(), nullptr);
  for (const auto& url : {emptied, paged}) {
    auto refetched = cache.objectForKey(url);
    ASSERT_TRUE(refetched.has_value());
    EXPECT_NE(ui::Image::fromData(*refetched), nullptr) << url;
  }
}

// A description served by a server of the test, with icons it controls.
class IconHostTest : public ShellLaunchTest {
 protected:
  // The description answers `delay` seconds after it is asked for.
  void serveDescription(const std::function<void(nlohmann::json&)>& change, double delay = 0) {
    std::ifstream in(std::string(PORTAL_SOURCE_DIR) + "/demo/fixtures/portals/1015.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string body = text.str();
    const std::string root = server_.url("/");
    for (std::size_t at; (at = body.find("{{root}}")) != std::string::npos;) body.replace(at, 8, root);
    auto description = nlohmann::json::parse(body)["description"];
    change(description);
    server_.on("POST", "/index.php", [delay, body = description.dump()](const httplib::Request&, httplib::Response& res) {
      if (delay > 0) std::this_thread::sleep_for(std::chrono::duration<double>(delay));
      res.set_content(body, "text/html");
    });
    configure("1015", root);
  }
  testsupport::TestHttpServer server_;
};

TEST_F(IconHostTest, DeadIconHostDoesNotHoldTheShellBackForEver) {
  serveDescription([](nlohmann::json& d) { d["modules"][0]["icon"] = "/static/icons/dead.png"; });
  server_.stall("GET", "/static/icons/dead.png");
  shell::AppViewModel::setIconDownloadTimeout(0.3);
  launch();
  ASSERT_TRUE(runUntilShellComplete());
  server_.release();
  auto tabs = model_->tabBarController()->viewControllers();
  ASSERT_EQ(tabs.size(), 5u);
  auto item = rootPage(tabs[0])->tabBarItem();
  EXPECT_EQ(item->title(), "首页");
  EXPECT_EQ(item->image(), nullptr) << "the tab shows its title without an image";
  advance(3.0);
  EXPECT_EQ(root(), model_->tabBarController());
}

// A backend that takes longer to answer than the low-speed window allows a trickling body,
// but answers within the request's time-out: the shell comes up. (In use the window is 15 s
// and the time-out 60 s; here the window is 1 s and the answer comes after 3 s.)
TEST_F(IconHostTest, ADescriptionSlowerThanTheLowSpeedWindowStillBuildsTheShell) {
  serveDescription([](nlohmann::json&) {}, 3.0);
  auto& client = foundation::AppHTTPManager::sharedManager();
  ASSERT_GT(client.timeout(), base::Seconds(30));
  client.setLowSpeedLimit(1, base::Seconds(1));
  launch();
  ASSERT_TRUE(runUntil([this] { return model_->isShellComplete() || model_->descriptionFailed(); }, 120));
  EXPECT_FALSE(model_->descriptionFailed());
  ASSERT_TRUE(model_->isShellComplete());
  advance(3.0);
  EXPECT_EQ(root(), model_->tabBarController());
}

TEST_F(IconHostTest, MissingOrBrokenIconsLeaveTitlesWithoutImagesAndCacheNothing) {
  serveDescription([&](nlohmann::json& d) {
    d["modules"][0]["icon"] = nullptr;
    d["modules"][1]["icon"] = server_.url("/static/icons/missing.png");
    d["modules"][2]["icon"] = server_.url("/static/icons/broken.png");
    d["modules"][3]["icon"] = "";
  });
  server_.reply("GET", "/static/icons/broken.png", 200, "image/png", "not an image");
  launch();
  ASSERT_TRUE(runUntilShellComplete());
  drain();
  auto tabs = model_->tabBarController()->viewControllers();
  ASSERT_EQ(tabs.size(), 5u);
  for (int i = 0; i < 4; ++i) {
    auto item = rootPage(tabs[static_cast<std::size_t>(i)])->tabBarItem();
    EXPECT_FALSE(item->title().empty()) << i;
    EXPECT_EQ(item->image(), nullptr) << i;
  }
  EXPECT_FALSE(store::ObjectCache::shared().objectForKey(server_.url("/static/icons/missing.png")).has_value());
  EXPECT_FALSE(store::ObjectCache::shared().objectForKey(server_.url("/static/icons/broken.png")).has_value())
      << "an answer that is no image is not kept as the icon";
}

// Icons whose headers promise huge images (a PNG of 8192 × 8192 for most tabs, a GIF of nine
// such frames for one) are refused before decoding: every tab keeps its title without an image,
// the shell comes up, and the launch's memory stays small. Before, each icon decoded to 256 MB
// or more at once, and the GIF crashed the decoder.
TEST_F(IconHostTest, HugeIconsAreRefusedAndTheLaunchStaysSmall) {
  namespace fixtures = testsupport::image_fixtures;
  const std::string png = fixtures::png(8192, 8192, 0x3366CCFF);
  const std::string gif = fixtures::gif(8192, 8192, std::vector<fixtures::GifFrame>(9, {1, 10}));
  serveDescription([&](nlohmann::json& d) {
    for (std::size_t i = 0; i < d["modules"].size(); ++i)
      d["modules"][i]["icon"] = server_.url("/static/icons/huge" + std::to_string(i) + (i == 1 ? ".gif" : ".png"));
  });
  for (int i = 0; i < 5; ++i)
    server_.reply("GET", "/static/icons/huge" + std::to_string(i) + (i == 1 ? ".gif" : ".png"), 200,
                  i == 1 ? "image/gif" : "image/png", i == 1 ? gif : png);
  testsupport::PeakMemory peak;
  launch();
  ASSERT_TRUE(runUntilShellComplete());
  drain();
  auto tabs = model_->tabBarController()->viewControllers();
  ASSERT_EQ(tabs.size(), 5u);
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    auto item = rootPage(tabs[i])->tabBarItem();
    EXPECT_FALSE(item->title().empty()) << i;
    EXPECT_EQ(item->image(), nullptr) << "tab " << i << " keeps its fallback";
  }
  EXPECT_LT(peak.growth(), std::size_t(100) << 20);
  advance(3.0);
  EXPECT_EQ(root(), model_->tabBarController());
}

// The modules of the description made `count` long (copies of the first), each with the icon
// at `path` + its number + `extension`.
void iconModules(nlohmann::json& d, testsupport::TestHttpServer& server, std::size_t count, const std::string& path,
                 const std::string& extension) {
  auto modules = d["modules"];
  while (modules.size() < count) modules.push_back(modules[0]);
  modules.erase(modules.begin() + static_cast<std::ptrdiff_t>(count), modules.end());
  for (std::size_t i = 0; i < count; ++i) {
    modules[i]["text"] = "m" + std::to_string(i);
    modules[i]["icon"] = server.url(path + std::to_string(i) + extension);
  }
  d["modules"] = modules;
}

// A JPEG whose scans name a Huffman table that no segment defines, served for 8 module icons:
// the earlier decoder read the table from memory it never cleared and crashed the launch. The
// shell comes up at every launch; each icon is refused as an undecodable one.
class CraftedJpegIconTest : public IconHostTest, public ::testing::WithParamInterface<int> {};

TEST_P(CraftedJpegIconTest, ShellComesUpWithTheCraftedJpegForEightIcons) {
  const std::string jpeg = testsupport::image_fixtures::file("jpeg-undefined-table-shaped.jpg");
  ASSERT_GT(jpeg.size(), 100000u);
  serveDescription([&](nlohmann::json& d) { iconModules(d, server_, 8, "/static/icons/crafted", ".jpg"); });
  for (int i = 0; i < 8; ++i)
    server_.reply("GET", "/static/icons/crafted" + std::to_string(i) + ".jpg", 200, "image/jpeg", jpeg);
  launch();
  ASSERT_TRUE(runUntilShellComplete());
  drain();
  // The module tabs, then the more tab.
  auto tabs = model_->tabBarController()->viewControllers();
  ASSERT_GE(tabs.size(), 2u);
  ASSERT_FALSE(model_->moreViewControllers().empty());
  for (const auto& page : model_->moreViewControllers())
    EXPECT_TRUE(!page->tabBarItem() || !page->tabBarItem()->image()) << page->title();
  for (std::size_t i = 0; i + 1 < tabs.size(); ++i) {
    auto item = rootPage(tabs[i])->tabBarItem();
    EXPECT_EQ(item->title(), "m" + std::to_string(i));
    EXPECT_EQ(item->image(), nullptr) << "tab " << i;
  }
  advance(3.0);
  EXPECT_EQ(root(), model_->tabBarController());
}

INSTANTIATE_TEST_SUITE_P(ThreeLaunches, CraftedJpegIconTest, ::testing::Range(0, 3));

// A progressive JPEG of 4095 × 4095 with 3000 scans as the one module's icon: the decode ends
// at the scan limit, the icon is refused like an undecodable one, and the shell comes up.
TEST_F(IconHostTest, AnIconOfThousandsOfScansIsRefusedAndTheShellComesUp) {
  serveDescription([&](nlohmann::json& d) { iconModules(d, server_, 1, "/static/icons/scans", ".jpg"); });
  server_.reply("GET", "/static/icons/scans0.jpg", 200, "image/jpeg", testsupport::image_fixtures::file("jpeg-progressive-3000-scans.jpg"));
  launch();
  ASSERT_TRUE(runUntilShellComplete());
  drain();
  auto tabs = model_->tabBarController()->viewControllers();
  ASSERT_EQ(tabs.size(), 1u);
  auto item = rootPage(tabs[0])->tabBarItem();
  EXPECT_EQ(item->title(), "m0");
  EXPECT_EQ(item->image(), nullptr);
  EXPECT_FALSE(store::ObjectCache::shared().objectForKey(server_.url("/static/icons/scans0.jpg")).has_value())
      << "a refused icon is not kept";
}

// 20 module icons of 4000 × 4000 pixels (a PNG of a few dozen kilobytes each): each is decoded
// at the size a tab shows it, 30 points, so the launch stays small and every tab and overflow
// entry shows its icon. Before, each was kept at full size and the launch took 1.3 GB.
TEST_F(IconHostTest, TwentyLargeIconsAreKeptAtTheirShownSize) {
  const std::string png = testsupport::image_fixtures::png(4000, 4000, 0x3366CCFF);
  serveDescription([&](nlohmann::json& d) { iconModules(d, server_, 20, "/static/icons/large", ".png"); });
  for (int i = 0; i < 20; ++i)
    server_.reply("GET", "/static/icons/large" + std::to_string(i) + ".png", 200, "image/png", png);
  testsupport::PeakMemory peak;
  launch();
  ASSERT_TRUE(runUntilShellComplete());
  drain();
  auto tabs = model_->tabBarController()->viewControllers();
  std::vector<ui::ImagePtr> icons;
  for (std::size_t i = 0; i + 1 < tabs.size(); ++i) icons.push_back(rootPage(tabs[i])->tabBarItem()->image());
  ASSERT_TRUE(runUntil([&] {
    for (const auto& page : model_->moreViewControllers())
      if (!page->tabBarItem() || !page->tabBarItem()->image()) return false;
    return true;
  }));
  for (const auto& page : model_->moreViewControllers()) icons.push_back(page->tabBarItem()->image());
  EXPECT_GE(icons.size(), 19u) << "the module tabs and the more list";
  for (std::size_t i = 0; i < icons.size(); ++i) {
    ASSERT_NE(icons[i], nullptr) << i;
    EXPECT_EQ(icons[i]->size(), (ui::Size{30, 30})) << i;
    EXPECT_EQ(icons[i]->pixelAt(30, 30).hexString(), "#3366CCFF") << i;
  }
  EXPECT_LT(peak.growth(), std::size_t(100) << 20);
  advance(3.0);
  EXPECT_EQ(root(), model_->tabBarController());
}

// The processor time of the whole process (every thread, the test's servers included).
double processorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A JPEG of 40 × 60 behind 7.5 MB of segments of `marker`, each holding `body` over and over.
std::string jpegBehindSegments(unsigned char marker, const std::string& body) {
  std::ifstream in(std::string(PORTAL_RESOURCES_DIR) + "/images/LaunchImage.jpg", std::ios::binary);
  std::stringstream read;
  read << in.rdbuf();
  const std::string jpeg = read.str();
  const std::size_t perSegment = 65000 / body.size(), length = 2 + perSegment * body.size();
  std::string segment = {char(0xFF), char(marker), char(length >> 8), char(length & 0xFF)};
  for (std::size_t i = 0; i < perSegment; ++i) segment += body;
  std::string padding;
  while (padding.size() < (std::size_t(15) << 19)) padding += segment;
  return jpeg.substr(0, 2) + padding + jpeg.substr(2);
}

// Five icons of a small JPEG behind 7.5 MB of Huffman table segments: a launch with them
// takes at most three times the processor time of a launch whose icons are as large but
// behind comment segments, which the decoder steps over. Before, each table segment started a
// walk of up to 64 KB and the launch took twenty times as long.
TEST_F(IconHostTest, IconsBehindManyTableSegmentsCostLittleMoreThanTheirBytes) {
  std::string table = {char(0x11)};  // an AC table of 200 codes of 8 bits
  for (int bits = 1; bits <= 16; ++bits) table += char(bits == 8 ? 200 : 0);
  for (int i = 0; i < 200; ++i) table += char(i);
  const std::string tables = jpegBehindSegments(0xC4, table);
  const std::string comments = jpegBehindSegments(0xFE, std::string(table.size(), 'c'));
  ASSERT_EQ(tables.size(), comments.size());
  serveDescription([&](nlohmann::json& d) { iconModules(d, server_, 5, "/static/icons/padded", ".jpg"); });

  auto launchWith = [&](const std::string& icon) {
    store::ObjectCache::shared().removeAllObjects();
    shell::url_image_cache::decodedImages().clear();
    for (int i = 0; i < 5; ++i)
      server_.reply("GET", "/static/icons/padded" + std::to_string(i) + ".jpg", 200, "image/jpeg", icon);
    const double start = processorSeconds();
    launch();
    EXPECT_TRUE(runUntilShellComplete());
    drain();
    const double spent = processorSeconds() - start;
    auto tabs = model_->tabBarController()->viewControllers();
    for (std::size_t i = 0; i + 1 < tabs.size(); ++i) EXPECT_NE(rootPage(tabs[i])->tabBarItem()->image(), nullptr) << i;
    return spent;
  };
  launchWith(comments);  // the first launch of the process pays for what later ones reuse
  const double cheap = launchWith(comments);
  const double costly = launchWith(tables);
  EXPECT_LE(costly, 3 * cheap) << costly << " s against " << cheap << " s";
}

// A description nested 200 000 levels deep once overflowed the stack; it fails as an answer
// that is not JSON, the placeholder stays, and the log says why.
TEST_F(IconHostTest, DeeplyNestedDescriptionKeepsThePlaceholderAndLogsWhy) {
  configure("1015", server_.url("/"));
  server_.reply("POST", "/index.php", 200, "text/html",
                R"({"modules":)" + std::string(200000, '[') + std::string(200000, ']') + "}");
  base::log::Capture log;
  launch();
  EXPECT_FALSE(runUntilShellComplete());
  EXPECT_TRUE(model_->descriptionFailed());
  advance(5.0);
  EXPECT_NE(std::dynamic_pointer_cast<shell::DefaultViewController>(root()), nullptr);
  EXPECT_TRUE(log.contains("the portal description could not be loaded: net.json 3840: The answer is not valid "
                           "JSON: the JSON text nests deeper than 512 levels"))
      << log.joined();
}

}  // namespace
