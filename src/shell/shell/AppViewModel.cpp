/*
 * Builds the app's root shell from the portal description. create installs a placeholder page and
 * requests the description; on success, setAppInfoModel builds a side-menu shell or a tab shell
 * depending on the template value. The tab shell downloads module icons on the global queue inside
 * a dispatch group while it builds pages on the main thread, and the group's notify installs the
 * tabs once every icon step has run. Both shells end in shellCompleted, which shows intro pages
 * and hands the root to finishedBlock_ once, after a delay. updateApp separately offers a
 * different version unless the user chose to ignore it.
 */
#include "shell/shell/AppViewModel.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "foundation/AppDelegate.h"
#include "foundation/AppHTTPManagerRequests.h"
#include "foundation/Config.h"
#include "foundation/ShareHandling.h"
#include "foundation/StringCategory.h"
#include "foundation/models/AppInfoModel.h"
#include "foundation/models/ColorHelpers.h"
#include "platform/base/Bundle.h"
#include "platform/base/GlobalQueue.h"
#include "platform/base/Log.h"
#include "platform/net/Reachability.h"
#include "platform/store/KeyValueConnection.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/ReadWriteTransaction.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/IntroPager.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SideMenuContainer.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "shell/base/BaseNavigationController.h"
#include "shell/conveniences/AlertBlock.h"
#include "shell/conveniences/ButtonBlock.h"
#include "shell/conveniences/ControllerType.h"
#include "shell/conveniences/ImageCategory.h"
#include "shell/conveniences/UrlImageCache.h"
#include "shell/shell/DefaultViewController.h"
#include "shell/shell/IntroPagesModel.h"
#include "shell/shell/LeftTableViewController.h"
#include "shell/templates/TemplateModel.h"
#include "shell/web/LevelOneViewController.h"
#include "shell/web/RootWebViewController.h"

namespace shell {

namespace {

// With more than kMostTabsWithoutMore modules, the first kTabLimitWithMore + 1 become tabs and the
// rest go to the more overlay.
constexpr int kTabLimitWithMore = 3;
constexpr std::size_t kMostTabsWithoutMore = 5;
const ui::Size kTabBarBackgroundSize{640, 50};
constexpr double kMenuButtonSize = 44;
const char* const kUpdateCollection = "AppUpdate";
const char* const kUpdateKey = "VersionUpdate";

// Atomic, because the timeout may be set from any thread while a shell build reads it.
std::atomic<double>& iconTimeout() {
  static std::atomic<double> seconds{AppViewModel::kIconDownloadTimeout};
  return seconds;
}

// Uses the JSON value's description, so a field that is not a string still gives text.
std::string textOf(const json::Value& value) { return value.description(); }

// Null entries are dropped, so all indexes below refer to the modules that were kept.
std::vector<std::shared_ptr<foundation::ModulesInfoModel>> modulesOf(const foundation::AppInfoModel& info) {
  std::vector<std::shared_ptr<foundation::ModulesInfoModel>> modules;
  if (info.modulesAry())
    for (const auto& m : *info.modulesAry())
      if (m) modules.push_back(m);
  return modules;
}

// A value that is not an array gives no URLs, and entries that are not strings are skipped.
std::vector<std::string> picturesOf(const json::Value& guidepic) {
  std::vector<std::string> urls;
  if (guidepic.raw().is_array())
    for (const auto& entry : guidepic.raw())
      if (entry.is_string()) urls.push_back(entry.get<std::string>());
  return urls;
}

// A page on the module's URL; a module without one gets a page that loads nothing.
template <typename Page>
std::shared_ptr<Page> pageFor(const foundation::ModulesInfoModel& module) {
  if (auto href = module.href().text()) return Page::initWithURL(*href);
  return std::make_shared<Page>();
}

// The description's header image on the navigation controller, whenever it arrives.
void setHeaderImage(const std::shared_ptr<BaseNavigationController>& nav, const json::Value& headBg) {
  std::weak_ptr<BaseNavigationController> weakNav = nav;
  // Captured weakly, so a late image does nothing once the navigation controller is gone; a load
  // that yields no image changes nothing.
  url_image_cache::imageWithURLString(headBg, [weakNav](const ui::ImagePtr& image) {
    auto target = weakNav.lock();
    if (target && image) target->setNavigationBarImage(image);
  });
}

}  // namespace

AppViewModel::AppViewModel() = default;

double AppViewModel::iconDownloadTimeout() { return iconTimeout().load(); }

void AppViewModel::setIconDownloadTimeout(double seconds) { iconTimeout() = seconds; }

std::shared_ptr<AppViewModel> AppViewModel::create() {
  // The shared_ptr owns the model before the request is sent, so weak_from_this() in
  // sendDescriptionRequest has an owner to refer to.
  std::shared_ptr<AppViewModel> model(new AppViewModel());
  model->viewController_ = std::make_shared<DefaultViewController>();
  model->sendDescriptionRequest();
  return model;
}

void AppViewModel::registerWithAppDelegate() {
  // Each call of the factory builds a fresh model, which sends its own request.
  foundation::AppDelegate::setShellViewModelFactory([] { return create(); });
}

void AppViewModel::sendDescriptionRequest() {
  std::weak_ptr<AppViewModel> weakSelf = weak_from_this();
  foundation::AppHTTPManagerBase::requestAppBaseInfo(
      [weakSelf](const std::shared_ptr<foundation::AppInfoModel>& model, const std::optional<net::Error>& error) {
        auto self = weakSelf.lock();
        if (!self) return;
        // A transport error and an answer without a model both count as failure.
        if (error || !model) {
          // No message and no retry: the placeholder stays.
          self->descriptionFailed_ = true;
          self->descriptionError_ = error;
          base::log::warn("the portal description could not be loaded: {}",
                          error ? error->description() : std::string("no description in the answer"));
          return;
        }
        self->setAppInfoModel(model);
      });
}

std::shared_ptr<ui::ViewController> AppViewModel::viewController() const { return viewController_; }

void AppViewModel::setAppInfoModel(std::shared_ptr<foundation::AppInfoModel> model) {
  appInfoModel_ = std::move(model);
  if (!appInfoModel_) return;
  foundation::ShareHandling::current().shareInstance();
  // Only the value kSideMenuTemplate builds the side menu; any other value gets tabs.
  if (appInfoModel_->templateUI().integerValue() == kSideMenuTemplate)
    initSideMenu();
  else
    initView();
}

// ---- tab shell ------------------------------------------------------------------------------

void AppViewModel::initView() {
  // A fresh group for each build, so icon steps from an earlier build, which hold the old group,
  // do not delay this build's completion.
  group_ = base::DispatchGroup::create();
  tabBarController_ = TemplateModel::tabBarControlerTemplate();
  tabBarController_->tabBar()->setTranslucent(false);
  setTabBarBg();
  setTabbarItems();
}

void AppViewModel::setTabBarBg() {
  if (!tabBarController_) return;
  // The cover look uses a bundled image and returns before menuBg is downloaded.
  if (TemplateModel::hasCoverTabLook()) {
    tabBarController_->tabBar()->setBarBackgroundImage(ui::Image::named("vrk_TabBg"));
    return;
  }
  if (!appInfoModel_) return;
  std::weak_ptr<ui::TabBarController> weakTabs = tabBarController_;
  url_image_cache::imageWithURLString(appInfoModel_->menuBg(), [weakTabs](const ui::ImagePtr& image) {
    if (!image) return;
    // Scaled on the global queue, so that the main thread goes on building the shell.
    base::GlobalQueue::shared().async([weakTabs, image] {
      // Scaled to 640 × 50 off the main thread, then set on the main loop; if the tab controller
      // is gone by then, the image is dropped.
      auto scaled = image_category::scaleToSize(image, kTabBarBackgroundSize);
      base::MainLoop::main().async([weakTabs, scaled] {
        if (auto tabs = weakTabs.lock()) tabs->tabBar()->setBarBackgroundImage(scaled);
      });
    });
  });
}

void AppViewModel::setTabbarItems() {
  if (!appInfoModel_ || !tabBarController_ || !group_) return;
  const auto modules = modulesOf(*appInfoModel_);
  const std::size_t n = modules.size();
  // Worked example: n = 7 gives limit 3, so four tabs (modules 0 to 3) and three overlay pages (4
  // to 6). n = 5 gives limit 5, so five tabs and no overlay.
  const std::size_t limit = n > kMostTabsWithoutMore ? kTabLimitWithMore : n;
  const json::Value headBg = appInfoModel_->headBg();

  auto tabs = std::make_shared<Controllers>();
  // Cleared so that a second build does not add to the previous build's list.
  moreList_.clear();
  // Read here, on the main thread: the icon tasks decode at the screen's scale, no larger
  // than an icon is shown.
  const double scale = ui::Image::screenScale();
  const ui::PixelSize iconLimit = url_image_cache::decodeLimit(url_image_cache::ImageUse::ModuleIcon);

  // The tabs' pages, filled in below; the icon items reach them through it.
  const std::size_t tabCount = std::min(n, limit + 1);
  // Holds weak slots, so a pending icon step cannot keep a page alive.
  auto tabPages = std::make_shared<std::vector<std::weak_ptr<RootWebViewController>>>(tabCount);

  // The icons first, so that their reading and decoding run while the pages are built. Each
  // item goes to its page on the main loop, still inside the group: it is in place before
  // the completion installs the tabs, and no page is touched off the main thread. The main
  // loop runs it only after this function, so the page is there by then.
  for (std::size_t i = 0; i < tabCount; ++i) {
    const auto& module = *modules[i];
    const std::string title = textOf(module.text());
    const std::string iconURL = module.icon().text().value_or(std::string());
    auto group = group_;
    // Read on the main thread when the task is queued, so each task uses the timeout in force at
    // that moment.
    const base::Seconds timeout(iconDownloadTimeout());
    group_->async(base::GlobalQueue::shared(), [group, tabPages, i, iconURL, title, timeout, scale, iconLimit] {
      // Decoded here, once. Only an image is an icon: an error page or an empty answer is
      // neither used from the cache nor kept in it, so a later start fetches again.
      ui::ImagePtr icon = url_image_cache::imageFromCacheOrDownload(iconURL, scale, iconLimit, timeout);
      // Entered before the global task returns, so the group cannot finish in the gap between this
      // task and its main-loop step; the leave() below balances it.
      group->enter();
      base::MainLoop::main().async([group, tabPages, i, title, icon = std::move(icon)] {
        // A page that is gone by then gets no item, but the group is still left.
        if (auto page = (*tabPages)[i].lock()) {
          auto item = std::make_shared<ui::TabBarItem>(title, image_category::tabBarItemImage(icon), 0);
          page->setTabBarItem(item);
          // The tab shows its navigation controller's item, which does not fall back to the
          // root page's here: the navigation controller gets the same item.
          if (auto nav = page->navigationController()) nav->setTabBarItem(item);
        }
        group->leave();
      });
    });
  }

  for (std::size_t i = 0; i < tabCount; ++i) {
    const auto& module = *modules[i];
    auto page = pageFor<RootWebViewController>(module);
    page->setTitle(textOf(module.text()));
    (*tabPages)[i] = page;
    auto nav = std::make_shared<BaseNavigationController>(page);
    setHeaderImage(nav, headBg);
    tabs->push_back(nav);
  }

  for (std::size_t i = 0; i < n; ++i) {
    // Modules up to and including limit are the tabs built above; when n ≤ 5, this skips every
    // module.
    if (i <= limit) continue;
    const auto& module = *modules[i];
    auto page = pageFor<LevelOneViewController>(module);
    const std::string title = textOf(module.text());
    page->setTitle(title);
    controller_type::setControllerType(*page, module.type().text());
    std::weak_ptr<LevelOneViewController> weakPage = page;
    std::weak_ptr<ui::TabBarController> weakTabs = tabBarController_;
    // Unlike the tab icons, these loads are not in the group, so the tabs are installed without
    // waiting for them.
    url_image_cache::imageWithURLString(
        module.icon(),
        [weakPage, weakTabs, title](const ui::ImagePtr& image) {
          auto target = weakPage.lock();
          if (!target) return;
          target->setTabBarItem(std::make_shared<ui::TabBarItem>(title, image, 0));
          // An icon that comes after the tabs were installed still reaches the overlay's cell.
          TemplateModel::reloadCollectionItemWithTabBarController(weakTabs.lock(), target);
        },
        url_image_cache::ImageUse::ModuleIcon);
    moreList_.push_back(page);
  }

  auto self = shared_from_this();
  // Copied for the completion, which fills the overlay's cells from this list.
  const Controllers more = moreList_;
  group_->notify([self, tabs, more] {
    auto tabBar = self->tabBarController_;
    if (!tabBar) return;
    tabBar->setViewControllers(*tabs);
    TemplateModel::reloadCollectionViewWithTabBarController(tabBar, more);
    self->shellCompleted(tabBar, tabBar->view());
  });

  // Still on the main thread, so before the completion can run.
  if (!moreList_.empty()) {
    // The template may provide no more page; the overlay modules then stay in moreList_ without a
    // tab for them.
    if (auto morePage = TemplateModel::moreViewControllerWithControllers(moreList_)) {
      auto nav = std::make_shared<BaseNavigationController>(morePage);
      // The tab shows the navigation controller's own item (see the icon tasks).
      nav->setTabBarItem(morePage->tabBarItem());
      setHeaderImage(nav, headBg);
      tabs->push_back(nav);
    }
  }
}

// ---- side-menu shell ------------------------------------------------------------------------

void AppViewModel::initSideMenu() {
  if (!appInfoModel_) return;
  sideMenuViewController_ = ui::SideMenuContainer::sharedInstance();
  menu_ = std::make_shared<LeftTableViewController>();
  menu_->view()->setBackgroundColor(ui::Color::clear());

  const auto& config = foundation::Config::sharedConfig();
  const auto skin = appInfoModel_->resModel();
  // A description without a skin leaves the title colour unset and the menu button without an
  // image.
  const json::Value topTextColor = skin ? skin->top_text_color() : json::Value();
  const json::Value menuButtonImage = skin ? skin->top_menu_btn() : json::Value();
  std::optional<ui::Color> titleColour;
  if (auto hex = topTextColor.text()) titleColour = foundation::color_helpers::colorWithHexString(*hex);

  Controllers list;
  for (const auto& modulePtr : modulesOf(*appInfoModel_)) {
    const auto& module = *modulePtr;
    const auto href = module.href().text();
    // A module with no link, or whose link does not contain the configured host, counts as
    // outside.
    const bool outside = !href || !string_category::containsSubString(*href, config.hostURL());
    auto page = pageFor<RootWebViewController>(module);
    page->setTitle(textOf(module.text()));

    std::shared_ptr<BaseNavigationController> nav;
    // Outside pages get a button in the left bar slot that opens the side menu; pages on the host
    // get no such button.
    if (outside) {
      nav = std::make_shared<BaseNavigationController>(page);
      setHeaderImage(nav, appInfoModel_->headBg());
      page->setTitleColor(titleColour);
      auto button = ui::Button::create(ui::Button::Type::Custom, ui::Rect(0, 0, kMenuButtonSize, kMenuButtonSize));
      button->setName("menuButton");
      button_block::handleWithBlock(
          *button, [](ui::Button&) { ui::SideMenuContainer::sharedInstance()->presentLeftMenuViewController(); },
          ui::ControlEventTouchUpInside);
      std::weak_ptr<ui::Button> weakButton = button;
      url_image_cache::imageWithURLString(menuButtonImage, [weakButton](const ui::ImagePtr& image) {
        auto target = weakButton.lock();
        if (target && image) target->setImage(image, ui::ControlStateNormal);
      });
      page->navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withCustomView(button));
    } else {
      // Pages on the host also get their title through setTitleStr.
      page->setTitleStr(textOf(module.text()));
      nav = std::make_shared<BaseNavigationController>(page);
      setHeaderImage(nav, appInfoModel_->headBg());
    }
    // Applied to both kinds of page, but only when the skin provided a colour.
    if (titleColour) nav->navigationBar()->setTitleTextColor(titleColour);
    list.push_back(nav);
  }
  menu_->setViewControllers(list);

  // A description without modules has no first page to show: the menu then sits over a
  // blank page instead of an empty container.
  std::shared_ptr<ui::ViewController> content;
  if (!list.empty()) {
    content = list.front();
  } else {
    auto blank = std::make_shared<ui::ViewController>();
    blank->view()->setBackgroundColor(ui::Color::whiteColor());
    content = std::make_shared<BaseNavigationController>(blank);
  }
  sideMenuViewController_->setContentViewController(content);
  sideMenuViewController_->setLeftMenuViewController(menu_);
  // Uses a 1 × 1 solid image in a single fixed colour as the menu's background.
  sideMenuViewController_->setBackgroundImage(
      ui::Image::solid(ui::Color::rgba(38 / 255.0, 57 / 255.0, 81 / 255.0, 1), ui::Size{1, 1}, 1));
  sideMenuViewController_->setMenuPreferredStatusBarStyle(ui::StatusBarStyle::LightContent);
  sideMenuViewController_->setContentViewShadowColor(ui::Color::blackColor());
  sideMenuViewController_->setContentViewShadowOffset(ui::Size{0, 0});
  sideMenuViewController_->setContentViewShadowOpacity(0.6);
  sideMenuViewController_->setContentViewShadowRadius(12);
  sideMenuViewController_->setContentViewShadowEnabled(true);

  // The intro pages are shown over the first page's view, or over the blank page's view.
  shellCompleted(sideMenuViewController_, content->view());
}

// ---- completion -----------------------------------------------------------------------------

void AppViewModel::shellCompleted(const std::shared_ptr<ui::ViewController>& root,
                                  const std::shared_ptr<ui::View>& introRoot) {
  shellComplete_ = true;
  // Only string entries of guidepic become intro pages; with none, no intro is shown.
  const auto pictures = picturesOf(appInfoModel_->guidepic());
  if (!pictures.empty())
    introPager_ = IntroPagesModel::showIntroWithSeparatePagesInitAndPageCallback(pictures, introRoot);
  // When no finishedBlock_ is set, nothing is scheduled, and a block set later is not called from
  // here.
  if (!finishedBlock_) return;
  auto self = shared_from_this();
  base::MainLoop::main().after(base::Seconds(kHandOverDelay), [self, root] {
    // Checked again after the delay: the root is handed over at most once, and not at all if the
    // block was cleared in the meantime.
    if (self->handedOver_ || !self->finishedBlock_) return;
    self->handedOver_ = true;
    self->finishedBlock_(root);
  });
}

bool AppViewModel::isWIFI() const { return net::Reachability::shared().isReachableViaWiFi(); }

void AppViewModel::updateApp() {
  if (!appInfoModel_) return;
  const std::string running = base::Bundle::main().shortVersionString();
  const std::string latest = textOf(appInfoModel_->appVersion());
  // An exact text match; any difference, older or newer, counts as an update.
  if (running == latest) return;

  auto delegate = foundation::AppDelegate::shared();
  auto database = delegate ? delegate->database() : nullptr;
  // Without the app delegate's database, or a connection to it, no alert is shown.
  if (!database) return;
  auto connection = database->newConnection();
  if (!connection) return;
  bool ignored = false;
  connection->readWriteWithBlock([&](store::ReadWriteTransaction& transaction) {
    auto stored = transaction.objectForKey(kUpdateKey, kUpdateCollection);
    // The user chose to ignore exactly this version; a different version will ask again.
    ignored = stored && *stored == latest;
  });
  if (ignored) return;

  const std::string downloadURL = textOf(appInfoModel_->appDownloadURL());
  auto alert = ui::AlertView::create("更新", textOf(appInfoModel_->updateContent()), std::string("取消"),
                                     {"更新", "忽略"});
  std::weak_ptr<store::KeyValueStore> weakDatabase = database;
  alert_block::showWithHandler(alert, [downloadURL, latest, weakDatabase](ui::AlertView&, int index) {
    // Index 1 opens the download link and index 2 stores this version as ignored; any other index
    // does nothing.
    if (index == 1) {
      ui::Application::shared().openURL(downloadURL);
    } else if (index == 2) {
      // The database is captured weakly; if it is gone, the choice is not stored.
      auto db = weakDatabase.lock();
      auto conn = db ? db->newConnection() : nullptr;
      if (conn)
        conn->readWriteWithBlock(
            [&](store::ReadWriteTransaction& transaction) { transaction.setObject(latest, kUpdateKey, kUpdateCollection); });
    }
  });
}

}  // namespace shell
