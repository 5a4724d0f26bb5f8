/*
 * Shows a two-section table: three environment rows with one checkmark, and a field for the
 * application id. The checkmark starts on the row whose root equals the configured host, and each
 * tap moves it. "完成" asks for confirmation; on button 0 it writes the chosen root and a non-empty
 * id to the configuration, caches it and ends the process through the exit handler. The handler is
 * a shared static guarded by a mutex, so tests can replace it or reset it to the default immediate
 * exit.
 */
#include "member/settings/TestSettingTableViewController.h"

#include <cstdlib>
#include <iostream>
#include <mutex>

#include "foundation/BuildSettings.h"
#include "foundation/Config.h"
#include "platform/base/Log.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"
#include "shell/conveniences/AlertBlock.h"
#include "shell/conveniences/BackItem.h"

namespace member {

namespace {

constexpr const char* kCell = "cell";
constexpr const char* kTextFieldCell = "textField";

// Guards every read and write of the shared exit handler.
std::mutex exitMutex;

TestSettingTableViewController::ExitHandler& exitHandler() {
  static TestSettingTableViewController::ExitHandler handler;
  return handler;
}

void defaultExit(int status) {
  // std::_Exit runs no atexit handlers or destructors and flushes nothing, so the standard streams
  // are flushed by hand first.
  std::cout << std::flush;
  std::cerr << std::flush;
  // The user defaults write through; nothing else needs to be saved before the process goes.
  std::_Exit(status);
}

}  // namespace

void TestSettingTableViewController::setExitHandler(ExitHandler handler) {
  std::lock_guard<std::mutex> lock(exitMutex);
  // An empty handler, as resetExitHandler sets, makes done fall back to defaultExit.
  exitHandler() = std::move(handler);
}

void TestSettingTableViewController::resetExitHandler() { setExitHandler({}); }

void TestSettingTableViewController::viewDidLoad() {
  ui::TableViewController::viewDidLoad();
  shell::back_item::installBackItem(*this);
  setTitle("配置");
  dataAry_ = {{{"title", "线上"}, {"value", "0"}},
              {{"title", "线下:8900"}, {"value", "1"}},
              {{"title", "测试:2000"}, {"value", "2"}}};
  sectionAry_ = {"网络环境", "AppId"};
  roots_ = foundation::BuildSettings::environmentRoots();
  // One checked row: the configured root's, until a tap moves it.
  selectedAry_.clear();
  if (auto value = URLToValue(foundation::Config::sharedConfig().hostURL()))
    selectedAry_.push_back(ui::IndexPath::forRow(std::stoi(*value), 0));

  textField_ = std::make_shared<ui::TextField>();
  textField_->setFrame(ui::Rect{10, 0, 300, 44});
  textField_->setPlaceholder("请输入门户ID");
  textField_->setKeyboardType(ui::KeyboardType::NumberPad);
  textField_->setText(foundation::Config::sharedConfig().appid());
  textField_->setName("appid");

  std::weak_ptr<TestSettingTableViewController> weakSelf = sharedAs<TestSettingTableViewController>();
  navigationItem()->setRightBarButtonItem(
      ui::BarButtonItem::withTitle("完成", ui::BarButtonItem::Style::Plain, [weakSelf](ui::BarButtonItem&) {
        if (auto self = weakSelf.lock()) self->done();
      }));

  auto table = tableView();
  table->registerCell(kCell, [](const std::string& id) { return std::make_shared<ui::TableViewCell>(id); });
  table->registerCell(kTextFieldCell, [](const std::string& id) { return std::make_shared<ui::TableViewCell>(id); });
}

std::optional<std::string> TestSettingTableViewController::valueToURL(int row) const {
  // Rows past the third, or past the build's roots when it has fewer, give nothing.
  if (row < 0 || row >= static_cast<int>(roots_.size()) || row > 2) return std::nullopt;
  return roots_[row];
}

std::optional<std::string> TestSettingTableViewController::URLToValue(const std::string& root) const {
  for (int row = 0; row < static_cast<int>(roots_.size()) && row <= 2; ++row)
    if (roots_[row] == root) return std::to_string(row);
  return std::nullopt;
}

int TestSettingTableViewController::numberOfSectionsInTableView(ui::TableView&) { return 2; }

int TestSettingTableViewController::numberOfRowsInSection(ui::TableView&, int section) {
  // Section 1 holds the single text-field row.
  return section == 0 ? static_cast<int>(dataAry_.size()) : 1;
}

std::optional<std::string> TestSettingTableViewController::titleForHeaderInSection(ui::TableView&, int section) {
  if (section < 0 || section >= static_cast<int>(sectionAry_.size())) return std::nullopt;
  return sectionAry_[section];
}

std::shared_ptr<ui::TableViewCell> TestSettingTableViewController::cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
  if (indexPath.section == 0) {
    auto cell = table.dequeueReusableCell(kCell);
    // at() throws for a row outside the three entries rather than reading past them.
    const auto& row = dataAry_.at(indexPath.row);
    cell->textLabel()->setText(row.at("title"));
    // Only the last selected path is checked, and the list holds one entry after any tap.
    const bool checked = !selectedAry_.empty() && selectedAry_.back().row == indexPath.row;
    cell->setAccessoryType(checked ? ui::TableViewCell::AccessoryType::Checkmark
                                   : ui::TableViewCell::AccessoryType::None);
    return cell;
  }
  auto cell = table.dequeueReusableCell(kTextFieldCell);
  cell->textLabel()->setText("");
  cell->contentView()->addSubview(textField_);
  return cell;
}

void TestSettingTableViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  // The application-id row is a field, not an environment: a tap beside the field changes
  // nothing.
  if (indexPath.section != 0) return;
  // Marks change at once on visible cells; cells not on screen get theirs from selectedAry_ in
  // cellForRowAtIndexPath.
  for (const auto& old : selectedAry_)
    if (auto cell = table.cellForRowAtIndexPath(old)) cell->setAccessoryType(ui::TableViewCell::AccessoryType::None);
  if (auto cell = table.cellForRowAtIndexPath(indexPath))
    cell->setAccessoryType(ui::TableViewCell::AccessoryType::Checkmark);
  // Only the last tap counts; the cells are drawn from it whenever the table is shown again.
  selectedAry_ = {indexPath};
}

void TestSettingTableViewController::done() {
  textField_->resignFirstResponder();
  auto alert = ui::AlertView::create("配置完成", "点击确定后退出应用，请重新启动本应用，使新的配置生效",
                                     std::string("确定"), {"取消"});
  std::weak_ptr<TestSettingTableViewController> weakSelf = sharedAs<TestSettingTableViewController>();
  shell::alert_block::showWithHandler(alert, [weakSelf](ui::AlertView&, int buttonIndex) {
    // Only button index 0 proceeds; any other index closes the alert with nothing written.
    if (buttonIndex != 0) return;
    auto self = weakSelf.lock();
    if (!self) return;
    // With no row checked, the first root is used.
    const int row = self->selectedAry_.empty() ? 0 : self->selectedAry_.back().row;
    auto& config = foundation::Config::sharedConfig();
    // The fallback chain is the chosen row's root, else row 0's root, else the current host. For
    // example, row 2 with only two roots writes row 0's root.
    config.setHostURL(self->valueToURL(row).value_or(self->valueToURL(0).value_or(config.hostURL())));
    // An empty field keeps the current id: an empty cached id would leave every later start
    // without a portal, with no ordinary way back to this screen.
    const std::string appid = self->textField_->text();
    if (appid.empty())
      base::log::warn("environment: empty application id, keeping the current one");
    else
      config.setAppid(appid);
    // Caching before the exit keeps the choice for the next start.
    config.cacheConfig();
    ExitHandler handler;
    {
      std::lock_guard<std::mutex> lock(exitMutex);
      handler = exitHandler();
    }
    if (handler)
      handler(0);
    else
      defaultExit(0);
  });
}

std::shared_ptr<ui::ViewController> makeEnvironmentSettingsScreen() {
  return std::make_shared<TestSettingTableViewController>();
}

}  // namespace member
