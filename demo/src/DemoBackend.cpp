#include "demo/src/DemoBackend.h"

#include <chrono>
#include <stdexcept>

#include <httplib.h>

#include "demo/http/HttpServer.h"
#include "demo/src/Frame.h"
#include "demo/src/PageRenderer.h"
#include "demo/src/PayRoutes.h"
#include "demo/src/Png.h"
#include "demo/src/PortalFixtures.h"
#include "demo/src/WeChatPayDesk.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"

namespace demo {
namespace {

using Fields = std::map<std::string, std::string>;

constexpr const char* kHtml = "text/html; charset=utf-8";
// The only host start() accepts and the host rootURL() writes into every link.
constexpr const char* kServeHost = "127.0.0.1";

// PORTAL_DEMO_DIR is a build-time path; without it "demo" is resolved against the working
// directory.
std::filesystem::path sourceDemoDir() {
#ifdef PORTAL_DEMO_DIR
  return PORTAL_DEMO_DIR;
#else
  return "demo";
#endif
}

// A missing key and an empty value both give ""; routes that must tell them apart use has().
std::string value(const Fields& fields, const std::string& key) {
  auto it = fields.find(key);
  return it == fields.end() ? std::string() : it->second;
}

bool has(const Fields& fields, const std::string& key) { return fields.count(key) != 0; }

// Length in UTF-16 code units, the unit the client counts in.
std::size_t utf16Length(const std::string& text) {
  // The lead byte gives the sequence length: 0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4,
  // anything else 1. Four-byte characters count as two units (a surrogate pair), all others as
  // one, so a three-byte Chinese character counts 1.
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    units += len == 4 ? 2 : 1;
    // A sequence cut short at the end pushes i past size(), which still ends the loop.
    i += len;
  }
  return units;
}

// Accepts "0" through "10" only: one or two digits, no leading zero, value at most 10; "05" and
// "11" fail. std::stoi cannot overflow on two digits.
bool isQuestionId(const std::string& id) {
  if (id.empty() || id.size() > 2) return false;
  for (char c : id) {
    if (c < '0' || c > '9') return false;
  }
  if (id.size() == 2 && id[0] == '0') return false;
  return std::stoi(id) <= 10;
}

// The limits are counted in UTF-16 units, so six three-byte characters (18 bytes) pass as length
// 6.
bool validPassword(const std::string& password) {
  std::size_t n = utf16Length(password);
  return n >= 6 && n <= 20;
}

// Both wrap the message in frame::envelope, with flag 1 for success and 0 for refusal.
std::string ok(const nlohmann::json& msg) { return frame::envelope(1, msg); }
std::string refuse(const std::string& msg) { return frame::envelope(0, msg); }

// userid goes out as a string; username appears only when set, and the openid, nickname and avatar
// fields only for members that have an openid.
nlohmann::json memberRecord(const MemberStore::Member& m, const std::string& sessionId) {
  nlohmann::json record{{"session_id", sessionId}, {"userid", std::to_string(m.id)}};
  if (!m.username.empty()) record["username"] = m.username;
  if (!m.openid.empty()) {
    record["openid"] = m.openid;
    record["nickname"] = m.nickname;
    record["headimgurl"] = m.headimgurl;
  }
  return record;
}

// A resource name from a request path: letters, digits, "_" and "-" only.
bool isResourceName(const std::string& name) {
  // The 64-character cap and the character set keep '.', '/' and every other separator out of the
  // name handed to the PNG generator.
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    bool okChar = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-';
    if (!okChar) return false;
  }
  return true;
}

}  // namespace

DemoBackend::DemoBackend() : DemoBackend(Options{}) {}

DemoBackend::DemoBackend(Options options) : options_(std::move(options)) {
  // Unset folders default to subfolders of the demo source folder.
  if (options_.fixturesDir.empty()) options_.fixturesDir = sourceDemoDir() / "fixtures";
  if (options_.pagesDir.empty()) options_.pagesDir = sourceDemoDir() / "pages";
  if (!options_.clock) options_.clock = std::make_shared<base::SteadyClock>();
  // An empty keycodeKey option means a key built by frame::buildKeycodeKey.
  keycodeKey_ = options_.keycodeKey.empty() ? frame::buildKeycodeKey() : options_.keycodeKey;
  fixtures_ = std::make_unique<PortalFixtures>(options_.fixturesDir);
  for (int n : options_.syntheticModules) {
    // A synthetic portal that cannot be added is logged and left out; construction goes on.
    if (!fixtures_->addSyntheticPortal(syntheticAppid(n), n))
      base::log::error("demo: synthetic portal {} of {} modules left out", syntheticAppid(n), n);
  }
  pages_ = std::make_unique<PageRenderer>(options_.pagesDir);
  payDesk_ = std::make_unique<WeChatPayDesk>(*fixtures_);
  payRoutes_ = std::make_unique<PayRoutes>();
  PayRoutes::merchantPrivateKeyPem();  // the merchant key pair is made at start, not in a request
  // Throws std::invalid_argument when the forced template has no portal, which makes the
  // constructor fail.
  setTemplateOverride(options_.templateOverride);

  // Without a data folder the database lives in memory, so members and sessions last only as long
  // as this object.
  std::string dbPath = ":memory:";
  if (!options_.dataDir.empty()) {
    std::filesystem::create_directories(options_.dataDir);
    dbPath = (options_.dataDir / "demo-members.sqlite").string();
  }
  members_ = std::make_unique<MemberStore>(dbPath, options_.hashIterations);
  // Entries that are not objects, that have no username, or whose name already exists are skipped,
  // so restarting on a kept database does not reset a seeded member's password.
  for (const auto& seed : fixtures_->seedMembers()) {
    if (!seed.is_object()) continue;
    std::string name = seed.value("username", std::string());
    if (name.empty() || members_->findByName(name)) continue;
    members_->addMember(name, seed.value("password", std::string()),
                        seed.value("question_id", std::string()), seed.value("answer", std::string()));
  }
}

DemoBackend::~DemoBackend() { stop(); }

int DemoBackend::start() {
  // A second start() returns the port already bound instead of binding again.
  if (server_) return port_;
  if (options_.host != kServeHost) {
    throw std::invalid_argument("the demo backend serves on 127.0.0.1 only");
  }
  auto server = std::make_unique<HttpServer>();
  auto handler = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); };
  // The ".*" patterns send every GET and POST path to handle(), which does all the routing.
  server->Get(".*", handler);
  server->Post(".*", handler);
  try {
    // The server's own error message is replaced by the backend's.
    port_ = server->start(options_.host, options_.port);
  } catch (const std::runtime_error&) {
    throw std::runtime_error("the demo backend cannot bind its port");
  }
  server_ = std::move(server);
  base::log::debug("demo backend serving at {}", rootURL());
  return port_;
}

void DemoBackend::stop() {
  if (!server_) return;
  // HttpServer::stop() returns only when no handler runs, so after reset() nothing can call
  // handle() on this object.
  server_->stop();
  server_.reset();
}

bool DemoBackend::running() const { return server_ && server_->running(); }

std::string DemoBackend::rootURL() const {
  // Before start() the port is 0; the URL always ends in "/".
  return std::string("http://") + kServeHost + ":" + std::to_string(port_) + "/";
}

void DemoBackend::setTemplateOverride(int templateNumber) {
  // 0 clears the override; any other number is checked before the lock, since the fixtures are not
  // guarded by mutex_.
  if (templateNumber != 0 && !fixtures_->forTemplate(templateNumber)) {
    throw std::invalid_argument("no demo portal for template " + std::to_string(templateNumber));
  }
  std::lock_guard lock(mutex_);
  templateOverride_ = templateNumber;
}

int DemoBackend::templateOverride() const {
  std::lock_guard lock(mutex_);
  return templateOverride_;
}

// A copy taken under the lock, so callers can read while connection threads keep appending.
std::vector<DemoBackend::RecordedRequest> DemoBackend::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void DemoBackend::clearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

std::vector<DemoBackend::PayCallback> DemoBackend::payCallbacks() const {
  std::lock_guard lock(mutex_);
  return payCallbacks_;
}

std::vector<MemberStore::DeviceToken> DemoBackend::deviceTokens() const {
  return members_->deviceTokens();
}

std::vector<DemoBackend::UnifiedOrder> DemoBackend::unifiedOrders() const {
  std::lock_guard lock(mutex_);
  return unifiedOrders_;
}

// For example, 12 modules give the application id "712".
std::string DemoBackend::syntheticAppid(int modules) { return "7" + std::to_string(modules); }

std::vector<std::string> DemoBackend::portalIds() const { return fixtures_->appids(); }

std::string DemoBackend::keycodeFor(const std::string& appid) const {
  const auto* portal = fixtures_->find(appid);
  if (!portal) return {};
  // The keycode encodes the portal's name followed by its appid; an unknown appid or a failed
  // encoding gives "".
  return frame::encodeKeycode(keycodeKey_, portal->name + portal->appid).value_or("");
}

std::map<std::string, std::string> DemoBackend::publicParameters(const std::string& appid) const {
  // Every value except appid and keycode is fixed.
  return {{"os", "ios"},          {"appid", appid},        {"ver", "2.0.2"},
          {"IP", "error"},        {"phonetype", "1"},      {"times", "2015-06-01 08:05:09"},
          {"keycode", keycodeFor(appid)}};
}

double DemoBackend::now() const {
  // The clock's time in seconds, used only for expiring password-reset grants.
  return std::chrono::duration<double>(options_.clock->now()).count();
}

void DemoBackend::handle(const httplib::Request& req, httplib::Response& res) {
  std::string rawQuery;
  // The raw text after '?' in the target is parsed with frame::parseForm rather than taken from
  // httplib's parsed parameters.
  if (auto q = req.target.find('?'); q != std::string::npos) rawQuery = req.target.substr(q + 1);
  Fields query = frame::parseForm(rawQuery);
  Fields form;
  const std::string contentType = req.get_header_value("Content-Type");
  // rfind(…, 0) == 0 is a prefix test, so "application/x-www-form-urlencoded; charset=utf-8" also
  // parses; other POST bodies, such as the unified order's XML, leave form empty.
  if (req.method == "POST" &&
      (contentType.empty() || contentType.rfind("application/x-www-form-urlencoded", 0) == 0)) {
    form = frame::parseForm(req.body);
  }
  {
    std::lock_guard lock(mutex_);
    // Every request is recorded, including those that end in 404 or 500.
    requests_.push_back({req.method, req.path, query, form});
  }
  // Route names only: values may carry session ids and passwords.
  base::log::debug("demo: {} {} m={} c={} a={}", req.method, req.path, value(query, "m"),
                   value(query, "c"), value(query, "a"));

  // Roots configured with a trailing "/" produce "//index.php"; both reach the same route.
  std::string path = req.path;
  while (path.size() > 1 && path[0] == '/' && path[1] == '/') path.erase(0, 1);

  // Any exception from a route becomes a 500 with a refusal envelope instead of escaping into the
  // server.
  try {
    if (path == "/index.php") {
      if (req.method == "POST") {
        handleBackendPost(query, form, res);
      } else {
        handleBackendGet(query, res);
      }
      return;
    }
    // The raw body goes to the pay desk; the parsed order and its prepay id are recorded.
    if (req.method == "POST" && path == "/pay/unifiedorder") {
      auto outcome = payDesk_->unifiedOrder(req.body);
      {
        std::lock_guard lock(mutex_);
        unifiedOrders_.push_back({outcome.order, outcome.prepayId});
      }
      res.set_content(outcome.answer, "text/xml; charset=utf-8");
      return;
    }
    // Pay routes are tried before the images and pages; true means they wrote the answer.
    if (payRoutes_->handle(req.method, path, query, rootURL(), res)) return;
    auto pngUnder = [&](const std::string& prefix, int size) -> bool {
      // The path needs the prefix, a name of at least one character and ".png":
      // "/static/icons/home.png" gives name "home" and a 30×30 image, while under "/static/skin/"
      // the image is 16×16.
      if (path.rfind(prefix, 0) != 0 || path.size() < prefix.size() + 5 ||
          path.compare(path.size() - 4, 4, ".png") != 0) {
        return false;
      }
      std::string name = path.substr(prefix.size(), path.size() - prefix.size() - 4);
      if (!isResourceName(name)) return false;
      res.set_content(png::forName(name, size, size), "image/png");
      return true;
    };
    if (req.method == "GET" && (pngUnder("/static/icons/", 30) || pngUnder("/static/skin/", 16))) {
      return;
    }
    const std::string outside = "/outside/";
    // The size test needs at least one character of name before ".html"; a name that isPageName
    // rejects, or a page that does not render, falls through to the 404 below.
    if (req.method == "GET" && path.rfind(outside, 0) == 0 && path.size() > outside.size() + 5 &&
        path.compare(path.size() - 5, 5, ".html") == 0) {
      std::string name = path.substr(outside.size(), path.size() - outside.size() - 5);
      // The portal links to its partner with its own id, and the partner's links back carry it.
      PortalFixtures::Substitutions subs{rootURL(), frame::percentEscape(value(query, "appid")),
                                         std::to_string(port_)};
      if (PageRenderer::isPageName(name)) {
        if (auto html = pages_->render("outside_" + name, subs)) {
          res.set_content(*html, kHtml);
          return;
        }
      }
    }
    // Reached by every request no route answered; the 404 page gets an empty appid.
    res.status = 404;
    PortalFixtures::Substitutions subs{rootURL(), "", std::to_string(port_)};
    res.set_content(pages_->render("not_found", subs).value_or("not found"), kHtml);
  } catch (const std::exception& e) {
    base::log::error("demo: request failed: {}", e.what());
    res.status = 500;
    res.set_content(refuse("服务器错误"), kHtml);
  }
}

void DemoBackend::handleBackendGet(const Fields& query, httplib::Response& res) {
  const std::string m = value(query, "m"), c = value(query, "c"), a = value(query, "a");
  PortalFixtures::Substitutions subs{rootURL(), frame::percentEscape(value(query, "appid")),
                                     std::to_string(port_)};

  // Fields is a std::map, so the rebuilt target lists its keys sorted, not in request order:
  // "?m=product&c=cart&a=call_back_url&trade_no=7" becomes
  // "/index.php?a=call_back_url&c=cart&m=product&trade_no=7".
  if (m == "product" && c == "cart" && a == "call_back_url") {
    std::string target = "/index.php?";
    bool first = true;
    for (const auto& [k, v] : query) {
      target += (first ? "" : "&") + frame::percentEscape(k) + "=" + frame::percentEscape(v);
      first = false;
    }
    {
      std::lock_guard lock(mutex_);
      payCallbacks_.push_back({target, query});
    }
    base::log::info("demo: pay call-back recorded: trade_no={} result={}", value(query, "trade_no"),
                    value(query, "result"));
    res.set_content(ok("ok"), kHtml);
    return;
  }

  std::optional<std::string> html;
  if (m == "content" && c == "index") {
    // The guest label stays unless the session id names a member; members without a username, such
    // as OAuth ones, show their nickname.
    std::string member = "游客";
    if (auto who = members_->memberForSession(value(query, "session_id"))) {
      member = who->username.empty() ? who->nickname : who->username;
    }
    // Content pages whose names start with "outside_" or "message_", and "not_found" and "search",
    // are not rendered here; they are reached only through their own routes, and here they end in
    // 404.
    if (a.rfind("outside_", 0) != 0 && a != "not_found" && a != "search" &&
        a.rfind("message_", 0) != 0) {
      // The member's name is HTML-escaped before it goes into the page.
      html = pages_->render(a, subs, {{"member", PageRenderer::htmlEscape(member)}});
    }
  } else if (m == "search" && c == "index" && a == "search") {
    html = pages_->search(value(query, "type"), value(query, "keyword"), subs);
  } else if (m == "message" && c == "index" && (a == "custom_index" || a == "system_index")) {
    html = pages_->render(a == "custom_index" ? "message_custom" : "message_system", subs);
  } else if ((m == "about" || m == "feedback" || m == "unioninfo") && c == "index" && a == "index") {
    html = pages_->render(m, subs);
  } else if (m == "doc" && c == "index" && a == "index" && value(query, "cnt") == "agreement") {
    html = pages_->render("agreement", subs);
  }
  // Unmatched routes and pages that fail to render both end here; without a not_found page the
  // body is plain text.
  if (!html) {
    res.status = 404;
    html = pages_->render("not_found", subs).value_or("not found");
  }
  res.set_content(*html, kHtml);
}

// Returns the refusal text, or "" when the frame passes; checks run in order: appid, missing
// public parameters (listed comma-joined), keycode decoding, keycode content.
std::string DemoBackend::checkFrame(const Fields& query, const Fields& form) const {
  if (value(query, "appid").empty()) return "缺少appid参数";
  auto missing = frame::missingPublicParameters(form);
  if (!missing.empty()) {
    std::string names;
    for (const auto& name : missing) names += (names.empty() ? "" : ",") + name;
    return "缺少公共参数: " + names;
  }
  auto plain = frame::decodeKeycode(keycodeKey_, value(form, "keycode"));
  if (!plain) return "keycode校验失败";
  for (const auto& id : fixtures_->appids()) {
    const auto* portal = fixtures_->find(id);
    // The decoded text must equal the name followed by the appid of some fixture portal.
    if (*plain == portal->name + portal->appid) return {};
  }
  if (int t = templateOverride()) {
    // Any application id of the portal's name is served while a template is forced.
    const auto* portal = fixtures_->forTemplate(t);
    // While a template is forced, the forced portal's name followed by at least one more character
    // also passes.
    if (plain->size() > portal->name.size() && plain->rfind(portal->name, 0) == 0) return {};
  }
  return "keycode校验失败";
}

void DemoBackend::handleBackendPost(const Fields& query, const Fields& form,
                                    httplib::Response& res) {
  // Every POST to /index.php, member routes included, is refused here unless checkFrame passes.
  if (std::string refusal = checkFrame(query, form); !refusal.empty()) {
    res.set_content(refuse(refusal), kHtml);
    return;
  }
  const std::string m = value(query, "m"), c = value(query, "c"), a = value(query, "a");
  const std::string appid = value(query, "appid");
  PortalFixtures::Substitutions subs{rootURL(), frame::percentEscape(appid), std::to_string(port_)};

  // has() makes this route need no "a" key at all: "a=" with an empty value goes to the later
  // routes. A forced template wins over the query's appid.
  if (c == "data_app" && m.empty() && !has(query, "a")) {
    const PortalFixtures::Portal* portal = nullptr;
    if (int t = templateOverride()) {
      portal = fixtures_->forTemplate(t);
    } else {
      portal = fixtures_->find(appid);
    }
    if (!portal) {
      res.set_content(refuse("门户不存在"), kHtml);
      return;
    }
    // Substitutions are expanded first, then the merchant keys are written into the expanded
    // description.
    auto description = PortalFixtures::expand(portal->description, subs);
    PayRoutes::applyMerchantKeys(description);
    res.set_content(description.dump(), kHtml);
    return;
  }
  if (c == "data_app" && a == "devicebook") {
    std::string uuid = value(form, "UUID");
    if (uuid.empty()) {
      res.set_content(refuse("缺少UUID"), kHtml);
      return;
    }
    members_->addDeviceToken(appid, uuid);
    res.set_content(ok("ok"), kHtml);
    return;
  }
  if (m == "member" && c == "data_index") {
    res.set_content(memberRoute(a, form), kHtml);
    return;
  }
  if (has(query, "node")) {
    // The client names the node after the page's `a`; the settings screen's pages (about,
    // feedback, union info) share "a=index" with the home page and are told apart by `m`.
    std::string node = value(query, "node");
    // Settings pages arrive with "a=index" like the home page, so their `m` replaces the node the
    // client sent.
    if (m == "about" || m == "feedback" || m == "unioninfo") node = m;
    res.set_content(PortalFixtures::expand(fixtures_->barsFor(node), subs).dump(), kHtml);
    return;
  }
  res.set_content(refuse("未知的请求"), kHtml);
}

// Each action reads only the fields it needs; username and password are read for all of them,
// empty when absent.
std::string DemoBackend::memberRoute(const std::string& action, const Fields& form) {
  const std::string username = value(form, "username");
  const std::string password = value(form, "password");

  if (action == "register") {
    const std::string questionId = value(form, "question_id");
    const std::string answer = value(form, "answer");
    // The name must be 11 UTF-16 units, as in "13800000000"; checks stop at the first failure.
    if (utf16Length(username) != 11) return refuse("用户名必须为11位");
    if (!validPassword(password)) return refuse("密码长度为6-20位");
    if (!isQuestionId(questionId)) return refuse("请选择密保问题");
    if (answer.empty()) return refuse("请填写密保答案");
    // False from addMember is reported as a name already registered.
    if (!members_->addMember(username, password, questionId, answer)) {
      return refuse("该用户名已被注册");
    }
    return ok("注册成功");
  }
  if (action == "login") {
    if (username.empty() || password.empty()) return refuse("用户名和密码不能为空");
    auto member = members_->checkPassword(username, password);
    if (!member) return refuse("用户名或密码错误");
    // Each successful login opens a new session.
    return ok(memberRecord(*member, members_->openSession(member->id)));
  }
  if (action == "OAuth") {
    const std::string openid = value(form, "openid");
    if (openid.empty()) return refuse("缺少openid");
    // Creates the member for a new openid or updates the stored one, then opens a session either
    // way.
    auto member = members_->upsertOAuth(openid, value(form, "nickname"), value(form, "headimgurl"));
    return ok(memberRecord(member, members_->openSession(member.id)));
  }
  if (action == "modpassword") {
    const std::string fresh = value(form, "npassword");
    // The new password is checked before the old one, so a bad new password is refused without
    // checking the old.
    if (!validPassword(fresh)) return refuse("新密码长度为6-20位");
    if (!members_->checkPassword(username, password)) return refuse("用户名或原密码错误");
    members_->setPassword(username, fresh);
    return ok("密码修改成功");
  }
  if (action == "logout") {
    const std::string sessionId = value(form, "session_id");
    if (sessionId.empty()) return refuse("缺少session_id");
    // Ending a session that is already gone is still a log-out: the member must not stay
    // stuck in a session the backend no longer knows.
    members_->closeSession(sessionId);
    return ok("退出成功");
  }
  if (action == "isusername") {
    if (username.empty()) return refuse("请输入用户名");
    auto member = members_->findByName(username);
    if (!member) return refuse("用户名不存在");
    // The question id is returned so that the client can ask the member's own security question.
    return ok(nlohmann::json{{"username", member->username}, {"question_id", member->questionId}});
  }
  if (action == "ispwdquestion") {
    if (!members_->checkAnswer(username, value(form, "question_id"), value(form, "answer"))) {
      return refuse("密保答案错误");
    }
    std::lock_guard lock(mutex_);
    // The grant expires kResetGrantSeconds after now(); a second correct answer replaces the
    // earlier deadline.
    resetGrants_[username] = now() + kResetGrantSeconds;
    return ok("验证成功");
  }
  if (action == "resetpassword") {
    if (!validPassword(password)) return refuse("密码长度为6-20位");
    {
      // Only right after a correct security answer for this name, and only once: the route
      // itself carries no proof of who asks.
      std::lock_guard lock(mutex_);
      auto grant = resetGrants_.find(username);
      // An expired grant is removed here as well, so it cannot be used later.
      if (grant == resetGrants_.end() || grant->second < now()) {
        if (grant != resetGrants_.end()) resetGrants_.erase(grant);
        return refuse("请先回答密保问题");
      }
      // The grant is used up before setPassword runs, so even a reset that fails for an unknown
      // name consumes it.
      resetGrants_.erase(grant);
    }
    if (!members_->setPassword(username, password)) return refuse("用户名不存在");
    return ok("密码重置成功");
  }
  // Any action not matched above, including an empty one, is refused.
  return refuse("未知的会员操作");
}

}  // namespace demo
