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
#include "platform/ui/ViewController.h"
#include "support/TestEnvironment.h"

namespace ui {
inline void PrintTo(const Rect& r, std::ostream* os) { *os << r.toString(); }
}  // namespace ui

namespace uitest {

class UiTest : public testsupport::PortalTest {
 protected:
  void SetUp() override {
    PortalTest::SetUp();
    resetAll();
  }
  void TearDown() override {
    resetAll();
    PortalTest::TearDown();
  }
  static void resetAll() {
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
  void note(const std::string& what) { journal_->push_back(name_ + "." + what); }
  std::string name_;
  std::shared_ptr<std::vector<std::string>> journal_;
};

}  // namespace uitest
