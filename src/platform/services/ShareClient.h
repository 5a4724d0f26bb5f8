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

  void presentSheet(const std::string& appKey, const std::string& text, bool hasImage,
                    const std::vector<std::string>& platforms);
  std::vector<Sheet> sheets() const;

  // The sheet shown over a controller: recorded with the others, and showing until the user
  // closes it (dismissSheet). A new sheet replaces a showing one.
  void presentSheetInController(const std::string& controller, const std::string& appKey,
                                const std::string& text, bool hasImage,
                                const std::vector<std::string>& platforms);
  std::optional<Sheet> showingSheet() const;
  void dismissSheet();

  // A return URL from another application: answers whether the client takes it (by default
  // none; see setURLAnswer).
  bool handleOpenURL(const std::string& url);
  void setURLAnswer(std::function<bool(const std::string& url)> answer);
  std::vector<std::string> handledURLs() const;

  // A platform login ("qq", "wxsession"): the completion gets the response code on the main
  // loop. Without a prepared answer the login is cancelled (code 0).
  void login(const std::string& platform, std::function<void(int responseCode)> completion);
  void setLoginAnswer(const std::string& platform, int responseCode, std::optional<Account> account);
  std::optional<Account> account(const std::string& platform) const;

  void reset();

 private:
  mutable std::mutex mutex_;
  std::string appKey_;
  std::string qqAppId_, qqAppKey_, wxAppId_, wxAppSecret_;
  std::vector<Sheet> sheets_;
  std::optional<Sheet> showingSheet_;
  std::function<bool(const std::string&)> urlAnswer_;
  std::vector<std::string> handledURLs_;
  std::map<std::string, std::pair<int, std::optional<Account>>> loginAnswers_;
  std::map<std::string, Account> accounts_;
};

// "scheme://host" of a URL, as the call log records it (queries may carry tokens).
std::string urlForLog(const std::string& url);

}  // namespace services
