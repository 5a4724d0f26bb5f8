#pragma once
// A modal alert with a title, a message and buttons (cancel first, then the others).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class AlertView;

class AlertViewDelegate {
 public:
  virtual ~AlertViewDelegate() = default;
  virtual void clickedButtonAtIndex(AlertView& alert, int index) {}
  virtual void didDismissWithButtonIndex(AlertView& alert, int index) {}
};

class AlertView : public std::enable_shared_from_this<AlertView> {
 public:
  using Handler = std::function<void(AlertView&, int buttonIndex)>;

  AlertView(std::string title, std::string message, std::optional<std::string> cancelButtonTitle,
            std::vector<std::string> otherButtonTitles);
  static std::shared_ptr<AlertView> create(std::string title, std::string message,
                                           std::optional<std::string> cancelButtonTitle,
                                           std::vector<std::string> otherButtonTitles = {});

  const std::string& title() const { return title_; }
  void setTitle(std::string t) { title_ = std::move(t); }
  const std::string& message() const { return message_; }
  void setMessage(std::string m) { message_ = std::move(m); }
  int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
  // Index of the cancel button (0), or -1 when there is none.
  int cancelButtonIndex() const { return hasCancel_ ? 0 : -1; }
  int firstOtherButtonIndex() const { return hasCancel_ ? 1 : 0; }
  std::string buttonTitleAtIndex(int index) const;
  int addButtonWithTitle(std::string title);
  int tag() const { return tag_; }
  void setTag(int t) { tag_ = t; }

  // Called with the pressed button's index before the alert goes.
  void setHandler(Handler h) { handler_ = std::move(h); }
  const Handler& handler() const { return handler_; }
  void setDelegate(std::weak_ptr<AlertViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }

  // Shows the alert: the registry keeps it until a button is pressed or it is dismissed.
  void show();
  bool isVisible() const { return visible_; }
  // A user's press: runs the handler and the delegate, then dismisses. An index outside the
  // buttons is refused (false) with a log line.
  bool press(int index);
  // Takes the alert down without a press (no handler runs).
  void dismiss();

  // "Alert "title" "message" [0:"取消" 1:"确定"]" for dumps.
  std::string describe() const;

 private:
  std::string title_;
  std::string message_;
  std::vector<std::string> buttons_;
  bool hasCancel_ = false;
  int tag_ = 0;
  Handler handler_;
  std::weak_ptr<AlertViewDelegate> delegate_;
  bool visible_ = false;
};

}  // namespace ui
