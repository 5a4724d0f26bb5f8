/*
 * Builds the settings table from six cells made once, then adds skin icons and arrows in templates
 * 2 and 3, a log-out footer, and a version label below the shrunk table. A row tap pushes the
 * password scene, confirms and clears the caches, or pushes a web page. That page's address fills
 * a path format with the backend root and the application id. The alert, the button and the
 * log-out reply hold the screen weakly, so a closed screen ignores them.
 */
#include "member/settings/SettingViewController.h"

#include <exception>

#include "foundation/AppDelegate.h"
#include "foundation/AppHTTPManagerRequests.h"
#include "foundation/Config.h"
#include "foundation/UserController.h"
#include "foundation/models/AppInfoModel.h"
#include "foundation/models/ColorHelpers.h"
#include "foundation/models/ResourceModel.h"
#include "foundation/models/ResponseModel.h"
#include "foundation/models/UserModel.h"
#include "platform/base/Bundle.h"
#include "platform/base/Log.h"
#include "platform/base/Url.h"
#include "platform/net/CookieStorage.h"
#include "platform/store/ObjectCache.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLoading.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SceneRegistry.h"
#include "shell/conveniences/AlertBlock.h"
#include "shell/conveniences/ButtonBlock.h"
#include "shell/conveniences/Hud.h"
#include "shell/templates/TemplateModel.h"
#include "shell/web/LevelOneViewController.h"

namespace member {

namespace {

constexpr const char* kAboutFormat = "%@/index.php?m=about&c=index&a=index&appid=%@";
constexpr const char* kFeedbackFormat = "%@/index.php?m=feedback&c=index&a=index&appid=%@";
constexpr const char* kUnionInfoFormat = "%@/index.php?m=unioninfo&c=index&a=index&appid=%@";

constexpr const char* kUserStoryboard = "User";
constexpr const char* kModifyPasswordScene = "ModifyUserPasswordViewController";

// Fills the "%@" placeholders of a format in order.
std::string fill(const std::string& format, const std::vector<std::string>& values) {
  // Walks the format once: each "%@" takes the next value and skips its second character, and
  // placeholders beyond the values are dropped. For example, "%@/a?appid=%@" with {"H", "7"} gives
  // "H/a?appid=7", and with only {"H"} gives "H/a?appid=".
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    // compare with a length past the end compares only what remains, so a lone trailing "%" is
    // copied as it is.
    if (format.compare(i, 2, "%@") == 0) {
      if (next < values.size()) out += values[next++];
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

std::shared_ptr<foundation::ResourceModel> skin() {
  auto info = foundation::currentAppInfoModel();
  return info ? info->resModel() : nullptr;
}

// The text of a skin value when it is a URL that parses; nothing otherwise.
std::optional<std::string> skinURL(const json::Value& value) {
  // A missing, empty or unparsable text yields nothing, so callers never start an image load for
  // it.
  auto text = value.text();
  if (!text || text->empty() || !base::url::parse(*text)) return std::nullopt;
  return text;
}

// Runs one step of the cache clearing; a failing step is logged and the next one runs.
bool clearStep(const char* what, const std::function<bool()>& step) {
  // Returns true only when the step itself reports that it finished. A false result or a thrown
  // std::exception both log and return false, and any other thrown type is not caught here.
  try {
    if (step()) return true;
    base::log::warn("clear cache: {} was not cleared completely", what);
  } catch (const std::exception& e) {
    base::log::warn("clear cache: {} failed: {}", what, e.what());
  }
  return false;
}

}  // namespace

const std::array<const char*, SettingViewController::kRowCount>& SettingViewController::rowTitles() {
  // The index into this array is the row number that didSelectRowAtIndexPath, iconIndexForRow and
  // arrowForRow switch on, so reordering the titles changes what each row does.
  static const std::array<const char*, kRowCount> titles = {"修改密码", "清除缓存", "通用",
                                                            "关于我们", "意见反馈", "联盟信息"};
  return titles;
}

void SettingViewController::registerScene() {
  // init asks the registry for this scene, so registration must come first; otherwise init falls
  // back to building the screen directly.
  ui::SceneRegistry::shared().registerScene(kStoryboard, kScene,
                                            [] { return std::make_shared<SettingViewController>(); });
}

std::shared_ptr<SettingViewController> SettingViewController::init() {
  auto screen = std::dynamic_pointer_cast<SettingViewController>(
      ui::SceneRegistry::shared().instantiate(kStoryboard, kScene));
  if (!screen) screen = std::make_shared<SettingViewController>();
  screen->setTitle("设置");
  screen->tableView()->setBackgroundColor(ui::Color::white(0.91));
  return screen;
}

std::vector<std::shared_ptr<ui::TableViewCell>>& SettingViewController::cells() {
  // Built once, on first use. Later calls return the same cells, so the skin images set in
  // setSecondTemplate stay on them.
  if (cells_.empty()) {
    for (int row = 0; row < kRowCount; ++row) {
      auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Default, "setting");
      cell->textLabel()->setText(rowTitles()[row]);
      cells_.push_back(cell);
    }
  }
  return cells_;
}

void SettingViewController::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  const auto templateNumber = shell::TemplateModel::templateStype();
  // Only templates 2 and 3 get skin icons and arrows; other templates keep plain cells.
  if (templateNumber == 2 || templateNumber == 3) setSecondTemplate();
  dataAry_ = {kAboutFormat, kFeedbackFormat, kUnionInfoFormat};
  tableView()->setTableFooterView(logoutButton());
  initVersionInfo();
}

int SettingViewController::numberOfRowsInSection(ui::TableView&, int section) {
  return section == 0 ? kRowCount : 0;
}

std::shared_ptr<ui::TableViewCell> SettingViewController::cellForRowAtIndexPath(ui::TableView&,
                                                                               const ui::IndexPath& indexPath) {
  auto& rows = cells();
  if (indexPath.section != 0 || indexPath.row < 0 || indexPath.row >= static_cast<int>(rows.size())) return nullptr;
  return rows[indexPath.row];
}

int SettingViewController::iconIndexForRow(int row) {
  // Rows map to the six icons as 0→0, 1→1, 3→2, 4→3 and 5→4, so row 5 shows ic_check_update; row 2
  // gets -1 and no icon.
  if (row == 0 || row == 1) return row;
  if (row >= 3 && row <= 6) return row - 1;
  return -1;
}

bool SettingViewController::arrowForRow(int row) { return row != 2 && row != 5; }

void SettingViewController::setSecondTemplate() {
  auto res = skin();
  if (!res) return;
  const std::array<const json::Value*, 6> icons = {&res->ic_modify(),   &res->ic_clear(),
                                                   &res->ic_about(),    &res->ic_feedback(),
                                                   &res->ic_check_update(), &res->ic_certified()};
  const auto arrowURL = skinURL(res->right_arrow());
  auto& rows = cells();
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    if (row == 2) continue;
    const auto& cell = rows[row];
    const int icon = iconIndexForRow(row);
    // Icon and arrow are set independently: a row whose icon URL is missing still gets its arrow
    // view, which stays empty when the arrow URL is missing.
    if (icon >= 0)
      if (auto url = skinURL(*icons[icon])) ui::ImageLoading::setImageWithURL(cell->imageView(), *url);
    if (arrowForRow(row)) {
      auto arrow = std::make_shared<ui::ImageView>();
      arrow->setName("arrow");
      if (arrowURL) ui::ImageLoading::setImageWithURL(arrow, *arrowURL);
      cell->setAccessoryView(arrow);
    }
  }
}

std::string SettingViewController::requestWithURL(const std::string& format) const {
  const auto& config = foundation::Config::sharedConfig();
  // Order matters: the first "%@" takes the host and the second the app id, matching the three
  // formats above.
  return fill(format, {config.hostURL(), config.appid()});
}

void SettingViewController::pushPage(int index) {
  // An index outside the three formats, or a call before viewDidLoad fills them, does nothing.
  if (index < 0 || index >= static_cast<int>(dataAry_.size())) return;
  const std::string url = requestWithURL(dataAry_[index]);
  // A filled address that does not parse is logged and not opened.
  if (!base::url::parse(url)) {
    base::log::warn("settings: the page address does not parse");
    return;
  }
  auto page = shell::LevelOneViewController::initWithURL(url);
  // Nothing is pushed when the screen is not in a navigation stack or the page could not be made.
  if (auto nav = navigationController(); nav && page) nav->pushViewController(page, true);
}

void SettingViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  const int row = indexPath.row;
  base::log::info("settings: row {}", row);
  // Row 2 and any unknown row fall to default and do nothing.
  switch (row) {
    case 0: {
      auto screen = ui::SceneRegistry::shared().instantiate(kUserStoryboard, kModifyPasswordScene);
      if (!screen) return;
      if (auto nav = navigationController()) nav->pushViewController(screen, true);
      break;
    }
    case 1:
      clearCache();
      break;
    case 3:
    case 4:
    case 5:
      pushPage(row - 3);
      break;
    default:
      break;
  }
}

void SettingViewController::clearCache() {
  auto alert = ui::AlertView::create("缓存", "是否清除缓存", std::string("否"), {"是"});
  // Weak capture: the alert may outlive the screen, and then the choice is dropped.
  std::weak_ptr<SettingViewController> weakSelf = sharedAs<SettingViewController>();
  shell::alert_block::showWithHandler(alert, [weakSelf](ui::AlertView&, int buttonIndex) {
    // Only button index 1 clears; any other index leaves the caches as they are.
    if (buttonIndex != 1) return;
    if (auto self = weakSelf.lock()) self->clearAllCaches();
  });
}

void SettingViewController::clearAllCaches() {
  shell::hud::HUDWithStlye(*this, ui::ProgressHUD::Style::Dark, "正在清理");
  // Compound &= always evaluates its right side, so every step runs even after an earlier one
  // failed, and complete ends true only if all of them succeeded.
  bool complete = true;
  complete &= clearStep("cookies", [] {
    auto& jar = net::CookieStorage::shared();
    jar.clear();
    return jar.cookies().empty();
  });
  // The HTTP client keeps no response cache of its own: there are no cached responses to
  // remove.
  complete &= clearStep("object cache", [] { return store::ObjectCache::shared().removeAllObjects(); });
  complete &= clearStep("image view cache", [] {
    ui::ImageLoading::imageViewCache().clear();
    return true;
  });
  complete &= clearStep("button image cache", [] {
    ui::ImageLoading::buttonCache().clear();
    return true;
  });
  shell::hud::HUDDismiss(*this);
  // A clearing that did not finish is not reported as done.
  shell::hud::HUDDismissAfterWithText(*this, complete ? "清理完成" : "部分缓存未能清理");
}

std::shared_ptr<ui::View> SettingViewController::logoutButton() {
  // A fixed 320-wide footer with a 1-point grey line at its top; the button sits 15 in from each
  // side.
  auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 100});
  footer->setBackgroundColor(ui::Color::clear());
  auto line = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 1});
  line->setBackgroundColor(ui::Color::rgba(0.7, 0.7, 0.7, 1));
  footer->addSubview(line);

  auto button = ui::Button::create(ui::Button::Type::Custom, ui::Rect{15, 20, 290, 44});
  // Visibility follows the login state at the moment the footer is built.
  button->setHidden(!foundation::UserController::isLogin());
  button->setTitle(std::string("退出登录"), ui::ControlStateNormal);
  if (auto res = skin()) {
    if (auto colour = res->btn_text_color().text())
      button->setTitleColor(foundation::color_helpers::colorWithHexString(*colour), ui::ControlStateNormal);
    std::weak_ptr<ui::Button> weakButton = button;
    // Makes a per-state completion that stretches the loaded image with left and right caps of
    // half its width, tiled; a 40-wide image gets caps of 20 and 20. The button is held weakly,
    // and a missing button or image is ignored.
    auto background = [weakButton](ui::ControlState state) {
      return [weakButton, state](const ui::ImagePtr& image) {
        auto target = weakButton.lock();
        if (!target || !image) return;
        const double half = image->size().width / 2;
        target->setBackgroundImage(image->resizable({0, half, 0, half}, ui::ResizingMode::Tile), state);
      };
    };
    if (auto url = skinURL(res->user_login_btn()))
      ui::ImageLoading::setBackgroundImageForState(button, ui::ControlStateNormal, *url, nullptr,
                                                   background(ui::ControlStateNormal));
    if (auto url = skinURL(res->user_login_btn_h()))
      ui::ImageLoading::setBackgroundImageForState(button, ui::ControlStateHighlighted, *url, nullptr,
                                                   background(ui::ControlStateHighlighted));
  }
  std::weak_ptr<SettingViewController> weakSelf = sharedAs<SettingViewController>();
  shell::button_block::handleWithBlock(
      *button,
      [weakSelf](ui::Button& sender) {
        if (auto self = weakSelf.lock()) self->requestLogout(sender);
      },
      ui::ControlEventTouchUpInside);
  footer->addSubview(button);
  logoutButton_ = button;
  return footer;
}

void SettingViewController::requestLogout(ui::Button& sender) {
  shell::hud::HUD(*this);
  std::string session;
  if (const auto& user = foundation::UserController::sharedUserController().userModel())
    session = user->sessionId().description();
  std::weak_ptr<SettingViewController> weakSelf = sharedAs<SettingViewController>();
  std::weak_ptr<ui::Button> weakButton = logoutButton_;
  foundation::AppHTTPManagerUser::requestUserLogioutWithSession(
      session, [weakSelf, weakButton](const std::shared_ptr<foundation::ResponseModel>& response,
                                      const std::optional<net::Error>& error) {
        auto self = weakSelf.lock();
        // A screen already gone ends the reply here, without dismissing the HUD or calling the
        // logout block.
        if (!self) return;
        shell::hud::HUDDismiss(*self);
        // A network error is only logged: the button stays visible and the block is not called.
        if (error) {
          base::log::warn("logout failed: {}", error->description());
          return;
        }
        if (response && response->isSuccess()) {
          if (auto button = weakButton.lock()) button->setHidden(true);
          if (self->logoutBlock_) self->logoutBlock_(response);
          return;
        }
        // A non-success reply shows its message, or an empty toast when there is no response at
        // all.
        shell::hud::toastWithText(*self, response ? response->msg().description() : std::string());
      });
}

void SettingViewController::initVersionInfo() {
  const std::string version = base::Bundle::main().shortVersionString();
  auto table = tableView();
  ui::Rect frame = table->frame();
  // The table loses kVersionAreaHeight at its bottom, and the 30-high label starts at the new
  // bottom edge. For example, a table 600 high becomes 472 high, with the label at 472. Each call
  // shrinks the table again.
  frame.size.height -= kVersionAreaHeight;
  table->setFrame(frame);
  auto label = std::make_shared<ui::Label>();
  label->setFrame(ui::Rect{frame.origin.x, frame.origin.y + frame.size.height, frame.size.width, 30});
  label->setBackgroundColor(ui::Color::clear());
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setTextColor(foundation::color_helpers::colorWithHexString("#454545"));
  label->setText(version);
  label->setName("version");
  view()->addSubview(label);
  versionLabel_ = label;
}

}  // namespace member
