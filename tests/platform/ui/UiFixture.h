/*
 * Gives interface tests a shared base. UiTest resets the string picker, application, alert and
 * scene registries and main screen before and after each test. showInWindow makes a key window
 * around given views and keeps it alive in windows_. RecordingController appends "name.call"
 * entries to a journal that several controllers can share, so a test can check the order of
 * life-cycle calls.
 */
#pragma once
// Fixture for interface tests: a fresh application, alert and scene registries and screen.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/AlertRegistry.h"
#include "platform/ui/Application.h"
#include "platform/ui/SceneRegistry.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StringPicker.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/TestEnvironment.h"

namespace ui {
// Lets gtest print a Rect in failure messages through its toString text.
inline void PrintTo(const Rect& r, std::ostream* os) { *os << r.toString(); }
}  // namespace ui

namespace uitest {

class UiTest : public testsupport::PortalTest {
 protected:
  void SetUp() override {
    PortalTest::SetUp();
    // Resetting after the base set-up means each test starts from no state an earlier test left
    // behind.
    resetAll();
  }
  void TearDown() override {
    // Resetting before the base tear-down mirrors set-up, so the shared singletons carry nothing
    // into the next test.
    resetAll();
    PortalTest::TearDown();
  }
 public:
  // A key window holding `views`, as a person would see them.
  std::shared_ptr<ui::Window> showInWindow(const std::vector<std::shared_ptr<ui::View>>& views) {
    auto window = ui::Window::create();
    window->makeKeyAndVisible();
    for (const auto& v : views) window->addSubview(v);
    // The fixture keeps the window, so it outlives the call even if the caller drops the returned
    // pointer.
    windows_.push_back(window);
    return window;
  }
  std::vector<std::shared_ptr<ui::Window>> windows_;

 protected:
  static void resetAll() {
    // An open picker is closed through its own cancel rather than left open across tests.
    if (auto picker = ui::StringPicker::current()) picker->cancel();
    ui::Application::shared().reset();
    ui::AlertRegistry::shared().reset();
    ui::SceneRegistry::shared().reset();
    ui::Screen::main().reset();
  }
};

// A controller that writes its life-cycle calls into a shared journal.
class RecordingController : public ui::ViewController {
 public:
  RecordingController(std::string name, std::shared_ptr<std::vector<std::string>> journal)
      : name_(std::move(name)), journal_(std::move(journal)) {
    setTitle(name_);
  }
  void loadView() override {
    note("loadView");
    ViewController::loadView();
  }
  void viewDidLoad() override { note("viewDidLoad"); }
  void viewWillAppear(bool) override { note("willAppear"); }
  void viewDidAppear(bool) override { note("didAppear"); }
  void viewWillDisappear(bool) override { note("willDisappear"); }
  void viewDidDisappear(bool) override { note("didDisappear"); }

 private:
  // Entries read like "A.viewDidLoad", so one journal shared by several controllers records who
  // was called and in what order.
  void note(const std::string& what) { journal_->push_back(name_ + "." + what); }
  std::string name_;
  std::shared_ptr<std::vector<std::string>> journal_;
};

}  // namespace uitest
