#pragma once
// Stand-in for the share and social-login client: application key, QQ and WeChat extension
// keys, the platform share sheet, platform logins and return URLs. It sends nothing; the
// program and tests read what it was asked and answer as the real client would.
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace services {

class ShareClient {
 public:
  // The account a platform login leaves behind.
  struct Account {
    std::string userName;
    std::string usid;
    std::string accessToken;
    std::string iconURL;
  };
  // One share sheet that was shown.
  struct Sheet {
    std::string text;
    bool hasImage = false;
    std::vector<std::string> platforms;
    // What the sheet was shown over (the controller as the tree names it).
    std::string controller;
  };
  // Response code of a successful platform login.
  static constexpr int kSuccess = 200;

  static ShareClient& shared();

  void setAppKey(const std::string& appKey);
  std::string appKey() const;
  void setQQWithAppId(const std::string& appId, const std::string& appKey, const std::string& url);
  void setWXWithAppId(const std::string& appId, const std::string& appSecret, const std::string& url);
  std::string qqAppId() const;
  std::string wxAppId() const;
  std::string qqAppKey() const;
  std::string wxAppSecret() const;

  // Every sheet presented, in order.
  std::vector<Sheet> sheets() const;

  // The sheet shown over a controller: recorded with the others, and showing until the user
  // closes it (dismissSheet). A new sheet replaces a showing one.
  void presentSheetInController(const std::string& controller, const std::string& appKey,
                                const std::string& text, bool hasImage,
                                const std::vector<std::string>& platforms);
  std::optional<Sheet> showingSheet() const;
  void dismissSheet();
  // One share the person sent from a sheet: the platform chosen and what the sheet carried.
  struct Share {
    std::string platform;
    std::string text;
    bool hasImage = false;
  };
  // The person chooses a platform of the showing sheet: the share is recorded (it goes no
  // further) and the sheet closes. False, with nothing recorded, when no sheet shows or it
  // does not offer the platform.
  bool choosePlatform(const std::string& platform);
  // Every share sent, in order.
  std::vector<Share> shares() const;
  // Told on the caller's thread, outside the client's lock, whenever the showing sheet changes:
  // the sheet now showing, or nothing once it is closed. The platform shows the sheet by it
  // (a sheet over the window that takes every touch). reset() keeps it.
  void setSheetObserver(std::function<void(const std::optional<Sheet>& showing)> observer);

  // A return URL from another application: answers whether the client takes it (by default
  // none; see setURLAnswer).
  bool handleOpenURL(const std::string& url);
  void setURLAnswer(std::function<bool(const std::string& url)> answer);
  std::vector<std::string> handledURLs() const;

  // One platform login that was started.
  struct LoginRequest {
    std::string platform;
    bool presentedInController = false;
    std::string presenter;  // what presented the login (a controller's class name)
  };

  // A platform login ("qq", "wxsession"), its interface presented over `presenter` when
  // `presentInController` is set; the completion gets the response code on the main loop.
  // What it answers is prepared with setLoginAnswer; without one, "qq" and "wxsession"
  // succeed (200) with the demo account of the platform and any other platform is
  // cancelled (code 0).
  void login(const std::string& platform, bool presentInController, const std::string& presenter,
             std::function<void(int responseCode)> completion);
  // The answer to the next logins of the platform; the account (when given) becomes the
  // platform's logged-in account as the login is answered.
  void setLoginAnswer(const std::string& platform, int responseCode, std::optional<Account> account);
  // The logged-in account of a platform, by platform name.
  std::optional<Account> account(const std::string& platform) const;
  std::vector<LoginRequest> loginRequests() const;
  // The fixed account the demo answers with ("qq" and "wxsession"); nothing for another name.
  static std::optional<Account> demoAccount(const std::string& platform);

  void reset();

 private:
  mutable std::mutex mutex_;
  std::string appKey_;
  std::string qqAppId_, qqAppKey_, wxAppId_, wxAppSecret_;
  std::vector<Sheet> sheets_;
  std::optional<Sheet> showingSheet_;
  std::vector<Share> shares_;
  std::function<void(const std::optional<Sheet>&)> sheetObserver_;
  std::function<bool(const std::string&)> urlAnswer_;
  std::vector<std::string> handledURLs_;
  std::map<std::string, std::pair<int, std::optional<Account>>> loginAnswers_;
  std::map<std::string, Account> accounts_;
  std::vector<LoginRequest> loginRequests_;

  void tellSheetObserver();
};

// "scheme://host" of a URL, as the call log records it (queries may carry tokens).
std::string urlForLog(const std::string& url);

}  // namespace services
