/*
 * Implements a process-wide share and social-login client that only records what it is asked and
 * answers from prepared values. Keys, sheets, shares, return URLs and logins live behind one
 * mutex. A sheet is presented, then closed by dismissSheet or choosePlatform, and each change of
 * the showing sheet is passed to the observer after the lock is released. Logins answer from
 * setLoginAnswer, else from demoAccount, and report their code on the main loop.
 */
#include "platform/services/ShareClient.h"

#include <algorithm>

#include "platform/base/MainLoop.h"
#include "platform/base/Url.h"
#include "platform/services/CallLog.h"

namespace services {

// Drops the path, query and fragment so that tokens carried in a URL never reach the log. A URL
// the parser rejects is logged as a fixed placeholder.
std::string urlForLog(const std::string& url) {
  auto parts = base::url::parse(url);
  if (!parts) return "(unparsable)";
  return parts->scheme + "://" + parts->host;
}

ShareClient& ShareClient::shared() {
  static ShareClient client;
  return client;
}

// The key itself is left out of the log entry.
void ShareClient::setAppKey(const std::string& appKey) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    appKey_ = appKey;
  }
  CallLog::shared().record("share.setAppKey");
}

std::string ShareClient::appKey() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return appKey_;
}

// The URL argument is ignored; only the id and key are kept, and the log entry names neither.
void ShareClient::setQQWithAppId(const std::string& appId, const std::string& appKey, const std::string&) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    qqAppId_ = appId;
    qqAppKey_ = appKey;
  }
  CallLog::shared().record("share.setQQ");
}

void ShareClient::setWXWithAppId(const std::string& appId, const std::string& appSecret, const std::string&) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    wxAppId_ = appId;
    wxAppSecret_ = appSecret;
  }
  CallLog::shared().record("share.setWeChat");
}

std::string ShareClient::qqAppId() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return qqAppId_;
}

std::string ShareClient::wxAppId() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return wxAppId_;
}

std::string ShareClient::qqAppKey() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return qqAppKey_;
}

std::string ShareClient::wxAppSecret() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return wxAppSecret_;
}

std::vector<ShareClient::Sheet> ShareClient::sheets() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sheets_;
}

void ShareClient::presentSheetInController(const std::string& controller, const std::string&,
                                           const std::string& text, bool hasImage,
                                           const std::vector<std::string>& platforms) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The sheet is copied into the history and then moved into the showing slot, replacing any
    // sheet still showing.
    Sheet sheet{text, hasImage, platforms, controller};
    sheets_.push_back(sheet);
    showingSheet_ = std::move(sheet);
  }
  CallLog::shared().record("share.presentSheet");
  // The observer is told only after the lock is released.
  tellSheetObserver();
}

std::optional<ShareClient::Sheet> ShareClient::showingSheet() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return showingSheet_;
}

void ShareClient::dismissSheet() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Closing when nothing shows returns without telling the observer.
    if (!showingSheet_) return;
    showingSheet_.reset();
  }
  tellSheetObserver();
}

bool ShareClient::choosePlatform(const std::string& platform) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!showingSheet_) return false;
    const auto& offered = showingSheet_->platforms;
    // A platform the sheet did not offer is refused: nothing is recorded and the sheet stays
    // showing.
    if (std::find(offered.begin(), offered.end(), platform) == offered.end()) return false;
    shares_.push_back(Share{platform, showingSheet_->text, showingSheet_->hasImage});
    showingSheet_.reset();
  }
  CallLog::shared().record("share.post " + platform);
  tellSheetObserver();
  return true;
}

std::vector<ShareClient::Share> ShareClient::shares() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return shares_;
}

void ShareClient::setSheetObserver(std::function<void(const std::optional<Sheet>&)> observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  sheetObserver_ = std::move(observer);
}

void ShareClient::tellSheetObserver() {
  // The observer and the showing sheet are copied under the lock, and the observer is called
  // outside it. An observer that calls back into the client therefore does not block on the
  // non-recursive mutex.
  std::function<void(const std::optional<Sheet>&)> observer;
  std::optional<Sheet> showing;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    observer = sheetObserver_;
    showing = showingSheet_;
  }
  if (observer) observer(showing);
}

bool ShareClient::handleOpenURL(const std::string& url) {
  std::function<bool(const std::string&)> answer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The URL is recorded and logged even when no answer is set; in that case the call answers
    // false.
    handledURLs_.push_back(url);
    answer = urlAnswer_;
  }
  CallLog::shared().record("share.handleOpenURL " + urlForLog(url));
  return answer ? answer(url) : false;
}

void ShareClient::setURLAnswer(std::function<bool(const std::string&)> answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  urlAnswer_ = std::move(answer);
}

std::vector<std::string> ShareClient::handledURLs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return handledURLs_;
}

std::optional<ShareClient::Account> ShareClient::demoAccount(const std::string& platform) {
  if (platform == "qq") {
    return Account{"演示QQ会员", "demo-qq-0001", "demo-qq-access-token-0001", "https://example.com/avatar/qq.png"};
  }
  if (platform == "wxsession") {
    return Account{"演示微信会员", "demo-wx-0001", "demo-wx-access-token-0001", "https://example.com/avatar/wx.png"};
  }
  return std::nullopt;
}

void ShareClient::login(const std::string& platform, bool presentInController, const std::string& presenter,
                        std::function<void(int)> completion) {
  int code = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    loginRequests_.push_back({platform, presentInController, presenter});
    std::optional<Account> account;
    // A prepared answer wins and stays in place for every later login of the platform. Otherwise
    // the demo account answers with 200, and an unknown platform gets code 0 with no account.
    if (auto it = loginAnswers_.find(platform); it != loginAnswers_.end()) {
      code = it->second.first;
      account = it->second.second;
    } else if ((account = demoAccount(platform))) {
      code = kSuccess;
    }
    // The logged-in account changes only when the answer carries one. An answer without an account
    // leaves any earlier account in place.
    if (account) accounts_[platform] = *account;
  }
  CallLog::shared().record("share.login " + platform);
  // The code is captured by value and delivered on the main loop, never inside this call.
  if (completion) base::MainLoop::main().async([completion, code] { completion(code); });
}

void ShareClient::setLoginAnswer(const std::string& platform, int responseCode, std::optional<Account> account) {
  std::lock_guard<std::mutex> lock(mutex_);
  loginAnswers_[platform] = {responseCode, std::move(account)};
}

std::vector<ShareClient::LoginRequest> ShareClient::loginRequests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return loginRequests_;
}

std::optional<ShareClient::Account> ShareClient::account(const std::string& platform) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = accounts_.find(platform);
  if (it == accounts_.end()) return std::nullopt;
  return it->second;
}

void ShareClient::reset() {
  // The sheet is dismissed first, outside the lock, so the observer hears it close. The observer
  // itself survives the reset.
  dismissSheet();
  std::lock_guard<std::mutex> lock(mutex_);
  appKey_.clear();
  qqAppId_.clear();
  qqAppKey_.clear();
  wxAppId_.clear();
  wxAppSecret_.clear();
  sheets_.clear();
  showingSheet_.reset();
  shares_.clear();
  urlAnswer_ = nullptr;
  handledURLs_.clear();
  loginAnswers_.clear();
  accounts_.clear();
  loginRequests_.clear();
}

}  // namespace services
