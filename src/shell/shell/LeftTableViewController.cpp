/*
 * Drives the side menu of the side-menu shell: a header with the user's head image and a login
 * button, above a table with one row per module of the portal description. Every table callback
 * reads the description afresh through moduleAt, which answers null for rows out of range.
 * Selecting a row hides the menu, then swaps the container's content for the page at the same
 * index in viewControllers_, or opens the dial alert for the dial row. Both the login screen's
 * completion and the login notification end in hiding the button once logged in.
 */
#include "shell/shell/LeftTableViewController.h"

#include "foundation/AppDelegate.h"
#include "foundation/UserController.h"
#include "foundation/models/AppInfoModel.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SideMenuContainer.h"
#include "shell/bridge/ScreenRegistry.h"
#include "shell/conveniences/ButtonBlock.h"
#include "shell/conveniences/UrlImageCache.h"
#include "shell/more/DialAlert.h"

namespace shell {

namespace {

const char* const kCellIdentifier = "cell";
const char* const kHeadImage = "userHead";
constexpr double kMenuWidth = 240;

// Copies the module list of whichever description is current at call time; no description or no
// list gives an empty list and so an empty table.
std::vector<std::shared_ptr<foundation::ModulesInfoModel>> currentModules() {
  auto info = foundation::currentAppInfoModel();
  if (!info || !info->modulesAry()) return {};
  return *info->modulesAry();
}

// With 3 modules, rows 0 to 2 answer a module, while row 3 or -1 answers null, which every caller
// checks.
std::shared_ptr<foundation::ModulesInfoModel> moduleAt(int row) {
  auto modules = currentModules();
  if (row < 0 || row >= static_cast<int>(modules.size())) return nullptr;
  return modules[static_cast<std::size_t>(row)];
}

}  // namespace

// Removes only the login observation that viewDidLoad registered.
LeftTableViewController::~LeftTableViewController() {
  base::NotificationCenter::defaultCenter().removeObserver(this, kLoginNotification);
}

// Answers empty before viewDidLoad has created the button.
std::string LeftTableViewController::describe() const {
  if (!userLoginBtn_) return {};
  return userLoginBtn_->isHidden() ? "login=hidden" : "login=shown";
}

void LeftTableViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  const double height = view()->bounds().height();

  // The header starts 20 points down and is 76 tall, so the table below it starts at 96.
  headerView_ = std::make_shared<ui::View>(ui::Rect(0, 20, kMenuWidth, 76));
  headerView_->setBackgroundColor(ui::Color::clear());
  headerView_->setName("menuHeader");
  view()->addSubview(headerView_);

  // A user image set before the view loads takes precedence over the bundled placeholder.
  headImageView_ = std::make_shared<ui::ImageView>(userImg_ ? userImg_ : ui::Image::named(kHeadImage));
  headImageView_->setFrame(ui::Rect(25, 16, 43, 43));
  // Half the 43-point side turns the clipped head image into a circle.
  headImageView_->setCornerRadius(43 / 2.0);
  headImageView_->setClipsToBounds(true);
  headImageView_->setName("userHead");
  headerView_->addSubview(headImageView_);

  userLoginBtn_ = ui::Button::create(ui::Button::Type::Custom, ui::Rect(88, 18, 120, 40));
  userLoginBtn_->setBackgroundColor(ui::Color::clear());
  userLoginBtn_->setTitle(std::string("登录"), ui::ControlStateNormal);
  userLoginBtn_->setTitleColor(ui::Color::whiteColor(), ui::ControlStateNormal);
  userLoginBtn_->titleLabel()->setTextAlignment(ui::TextAlignment::Left);
  userLoginBtn_->titleLabel()->setFont(ui::Font::boldSystem(17));
  // The handler holds the menu weakly, so the button, which the menu's view owns, does not keep
  // the menu alive.
  std::weak_ptr<LeftTableViewController> weakSelf = sharedAs<LeftTableViewController>();
  button_block::handleWithBlock(
      *userLoginBtn_,
      [weakSelf](ui::Button&) {
        if (auto self = weakSelf.lock()) self->butClickLogin();
      },
      ui::ControlEventTouchUpInside);
  headerView_->addSubview(userLoginBtn_);

  // The table runs from 96 down and is 160 shorter than the view, e.g. 507 tall on a 667-point
  // view.
  menuTableView_ = std::make_shared<ui::TableView>(ui::Rect(0, 96, kMenuWidth, height - 160), ui::TableView::Style::Plain);
  menuTableView_->setBackgroundColor(ui::Color::clear());
  menuTableView_->setSeparatorStyle(ui::TableView::SeparatorStyle::None);
  menuTableView_->setName("menuTable");
  auto self = sharedAs<LeftTableViewController>();
  menuTableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
  menuTableView_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
  view()->addSubview(menuTableView_);
  menuTableView_->reloadData();

  // For the menu's whole life: a login made from a page hides the button too.
  base::NotificationCenter::defaultCenter().addObserver(
      std::weak_ptr<void>(self), kLoginNotification, std::nullopt, [weakSelf](const base::Notification&) {
        if (auto menu = weakSelf.lock()) menu->getLoginResult();
      });
}

// Reloads on every appearance because the rows come from the description current at that moment.
void LeftTableViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (menuTableView_) menuTableView_->reloadData();
}

// Only hides: nothing here shows the button again after a logout.
void LeftTableViewController::hideLoginButtonIfLoggedIn() {
  if (userLoginBtn_ && foundation::UserController::isLogin()) userLoginBtn_->setHidden(true);
}

void LeftTableViewController::getLoginResult() { hideLoginButtonIfLoggedIn(); }

void LeftTableViewController::butClickLogin() {
  if (foundation::UserController::isLogin()) return;
  auto container = ui::SideMenuContainer::sharedInstance();
  auto content = std::dynamic_pointer_cast<ui::NavigationController>(container->contentViewController());
  // The login screen can only be pushed when the menu's content page is a navigation controller.
  if (!content) {
    base::log::warn("side menu: no page to open the login screen on");
    return;
  }
  // The holder is filled only after the screen exists, so the completion can find its own screen
  // without keeping it alive.
  auto holder = std::make_shared<std::weak_ptr<ui::ViewController>>();
  auto menu = sharedAs<LeftTableViewController>();
  auto login = ScreenRegistry::shared().loginScreen([holder, menu](const nlohmann::json&) {
    if (auto screen = holder->lock()) {
      if (auto own = screen->navigationController()) {
        const auto& stack = own->viewControllers();
        // Starting at 1 guarantees a page below to pop back to; a login screen at the bottom of
        // its stack stays put.
        for (std::size_t i = 1; i < stack.size(); ++i)
          if (stack[i] == screen) {
            own->popToViewController(stack[i - 1], true);
            break;
          }
      }
    }
    // The completion captures the menu strongly, so the menu lives at least as long as the login
    // screen holds the completion.
    if (menu) menu->hideLoginButtonIfLoggedIn();
  });
  if (!login) return;  // the registry has logged it
  *holder = login;
  // The menu closes before the push so the login screen appears over the content page.
  container->hideMenuViewController();
  content->pushViewController(login, true);
}

int LeftTableViewController::numberOfRowsInSection(ui::TableView& table, int section) {
  return static_cast<int>(currentModules().size());
}

std::optional<double> LeftTableViewController::heightForRowAtIndexPath(ui::TableView& table,
                                                                       const ui::IndexPath& indexPath) {
  return kRowHeight;
}

std::shared_ptr<ui::TableViewCell> LeftTableViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                  const ui::IndexPath& indexPath) {
  // Reuses a queued cell when there is one, else creates a subtitle-style cell under the same
  // identifier.
  auto cell = table.dequeueReusableCell(kCellIdentifier);
  if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Subtitle, kCellIdentifier);
  cell->setBackgroundColor(ui::Color::clear());
  cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
  cell->setAccessoryType(ui::TableViewCell::AccessoryType::DisclosureIndicator);
  cell->textLabel()->setTextColor(ui::Color::whiteColor());
  // A reused cell shows nothing of its previous row; the tag says which row it shows now.
  cell->imageView()->setImage(nullptr);
  cell->setTag(indexPath.row);
  auto module = moduleAt(indexPath.row);
  cell->textLabel()->setText(module ? module->text().description() : std::string());
  if (!module) return cell;

  // The cell is held weakly, and an icon lands only while the cell still shows its row.
  std::weak_ptr<ui::TableViewCell> weakCell = cell;
  const int row = indexPath.row;
  // The icon may arrive after the cell has moved to another row.
  url_image_cache::imageWithURLString(
      module->icon(),
      [weakCell, row](const ui::ImagePtr& image) {
        auto target = weakCell.lock();
        // A cell reused from row 2 for row 5 has tag 5, so row 2's late icon is dropped.
        if (target && target->tag() == row) target->imageView()->setImage(image);
      },
      url_image_cache::ImageUse::ModuleIcon);
  return cell;
}

void LeftTableViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  auto container = ui::SideMenuContainer::sharedInstance();
  // The menu closes on every selection, even for a row with no module.
  container->hideMenuViewController();
  auto module = moduleAt(indexPath.row);
  if (!module) return;
  // Row index maps straight to the page index, so a row past the end of viewControllers_ leaves
  // the content unchanged.
  if (module->text().description() != kDialRowTitle) {
    // A module whose `type` is the null value keeps the current page; one without a `type`
    // switches like any other.
    if (!module->typeIsNull() && indexPath.row < static_cast<int>(viewControllers_.size()))
      container->setContentViewController(viewControllers_[static_cast<std::size_t>(indexPath.row)]);
    return;
  }
  // The dial row opens the dial alert with the module's link text, or an empty string when it has
  // none.
  dial_alert::showForURL(module->href().text().value_or(std::string()));
}

}  // namespace shell
