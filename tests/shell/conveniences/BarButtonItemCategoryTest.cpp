/*
 * Tests the bar button helpers that wrap a custom button in a right-hand bar item, load its image
 * over HTTP and attach a press handler. A local test server serves a PNG, so the loaded image can
 * be compared with one decoded from the same bytes; a port with no listener gives a failed load.
 * The tests check the button's starting and final frame, that the item keeps the button alive, and
 * that image and title items run their handlers.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include "platform/ui/Button.h"
#include "shell/conveniences/BarButtonItemCategory.h"
#include "shell/conveniences/ShellTestFixture.h"
#include "support/TestHttpServer.h"

namespace {

namespace bbi = shell::bar_button_item_category;

class BarButtonItemCategoryTest : public shelltest::ShellTest {};

// The item is made with width 0, so the button starts at 44 x 44 and takes the image's width only
// after the download; pressing the item runs the handler once, with the item itself.
TEST_F(BarButtonItemCategoryTest, UrlItemTakesTheImageWidthAndRunsItsHandler) {
  testsupport::TestHttpServer server;
  const auto png = shelltest::resourceBytes("click.png");
  server.reply("GET", "/right.png", 200, "image/png", png);
  const double imageWidth = ui::Image::fromData(png)->size().width;

  int runs = 0;
  ui::BarButtonItem* seen = nullptr;
  auto item = bbi::initCustomRightBarItemWithImageURL(server.url("/right.png"), "分享", 0, ui::Color::whiteColor(),
                                                      [&](ui::BarButtonItem& i) {
                                                        ++runs;
                                                        seen = &i;
                                                      });
  auto button = bbi::customButton(*item);
  ASSERT_TRUE(button);
  EXPECT_EQ(item->customView(), button);
  EXPECT_EQ(button->frame(), ui::Rect(0, 0, 44, 44));
  EXPECT_EQ(button->titleForState(ui::ControlStateNormal), "分享");
  EXPECT_EQ(button->backgroundColor(), ui::Color::whiteColor());

  // The image arrives asynchronously, so the loop runs until the button has one before the size is
  // checked.
  ASSERT_TRUE(runUntil([&] { return button->imageForState(ui::ControlStateNormal) != nullptr; }));
  EXPECT_EQ(button->frame().size, (ui::Size{imageWidth, 44}));

  EXPECT_TRUE(item->press());
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(seen, item.get());

  // Set once.
  bbi::setCustomButton(*item, ui::Button::create());
  // Setting a second button leaves the first in place, so the accessor still returns the original.
  EXPECT_EQ(bbi::customButton(*item), button);
  // The same button now shows the named image ic_all.
  bbi::modifyCustomButton(*item);
  ASSERT_TRUE(button->imageForState(ui::ControlStateNormal));
  EXPECT_EQ(button->imageForState(ui::ControlStateNormal)->name(), "ic_all");
}

// Width 60 is given and nothing listens on the port, so after drain the frame stays 60 x 44 with
// no image, no background colour and no handler.
TEST_F(BarButtonItemCategoryTest, GivenWidthAndFailedImageKeepTheButtonSize) {
  auto item = bbi::initCustomRightBarItemWithImageURL(
      "http://127.0.0.1:" + std::to_string(testsupport::TestHttpServer::unusedPort()) + "/x.png", "", 60, std::nullopt,
      nullptr);
  drain();
  auto button = bbi::customButton(*item);
  EXPECT_EQ(button->frame(), ui::Rect(0, 0, 60, 44));
  EXPECT_EQ(button->imageForState(ui::ControlStateNormal), nullptr);
  EXPECT_FALSE(button->backgroundColor().has_value());
  button->tap();  // no handler: nothing happens
}

// The weak pointer outlives the item's scope; its expiry shows nothing else keeps the button once
// the item is gone.
TEST_F(BarButtonItemCategoryTest, TheCustomButtonLivesAsLongAsItsItem) {
  std::weak_ptr<ui::Button> weak;
  {
    auto item = bbi::initCustomRightBarItemWithImageURL("", "分享", 0, std::nullopt, nullptr);
    weak = bbi::customButton(*item);
    // Kept by the item even when the item shows another view.
    item->setCustomView(nullptr);
    EXPECT_EQ(bbi::customButton(*item), weak.lock());
  }
  EXPECT_TRUE(weak.expired());
}

// The image item puts the image behind a 44 x 44 button whose handler gets the control; the title
// item records no custom button.
TEST_F(BarButtonItemCategoryTest, ImageAndTitleItems) {
  int taps = 0;
  auto image = ui::Image::named("ic_all");
  auto imageItem = bbi::setCustomBarItemWithImage(image, [&](ui::Control&) { ++taps; });
  auto button = std::dynamic_pointer_cast<ui::Button>(imageItem->customView());
  ASSERT_TRUE(button);
  EXPECT_EQ(button->frame(), ui::Rect(0, 0, 44, 44));
  EXPECT_EQ(button->backgroundImageForState(ui::ControlStateNormal), image);
  EXPECT_TRUE(imageItem->press());
  EXPECT_EQ(taps, 1);

  int titled = 0;
  auto titleItem = bbi::initWithTitle("完成", ui::BarButtonItem::Style::Done, [&](ui::BarButtonItem&) { ++titled; });
  EXPECT_EQ(titleItem->title(), "完成");
  EXPECT_TRUE(titleItem->press());
  EXPECT_EQ(titled, 1);
  EXPECT_EQ(bbi::customButton(*titleItem), nullptr);
}

}  // namespace
