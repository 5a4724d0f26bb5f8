#pragma once
// The web page of a module's root (one per tab or side-menu entry): its title is a label of
// its own in the navigation bar, whose text and colour the shell and the top bar set.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Label.h"
#include "shell/web/UIWebViewController.h"

namespace shell {

class RootWebViewController : public UIWebViewController {
 public:
  static constexpr double kTitleFontSize = 17;

  using UIWebViewController::UIWebViewController;

  static std::shared_ptr<RootWebViewController> initWithURLRequest(const net::HttpRequest& request);
  static std::shared_ptr<RootWebViewController> initWithURL(const std::string& url);
  static std::shared_ptr<RootWebViewController> initWithAddress(const std::string& address);

  std::string kind() const override { return "RootWebViewController"; }

  void viewDidLoad() override;
  // Shows the text in the title label and remembers it; the platform's own title stays
  // untouched. Before the view loads only the text is remembered.
  void setTitle(const std::string& title) override;
  // The title label's colour (black when none is given), remembered for the label to come.
  void setTitleColor(const std::optional<ui::Color>& colour);

  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::string& titleAbout() const { return titleAbout_; }
  const std::optional<ui::Color>& titleColorAbout() const { return titleColorAbout_; }

 private:
  std::shared_ptr<ui::Label> titleLabel_;
  std::string titleAbout_;
  std::optional<ui::Color> titleColorAbout_;
};

}  // namespace shell
