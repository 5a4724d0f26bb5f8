// The portal's pages, icons, the pay call-back and the request recorder.
#include <gtest/gtest.h>

#include "demo/DemoTestFixture.h"
#include "demo/src/Png.h"

namespace demotest {
namespace {

using PagesTest = DemoBackendTest;

// Returns the text between the first "<title>" and "</title>", e.g. "<title>首页</title>" gives
// "首页"; 7 is the length of "<title>". Empty if either tag is missing.
std::string titleOf(const std::string& html) {
  auto open = html.find("<title>");
  auto close = html.find("</title>");
  if (open == std::string::npos || close == std::string::npos) return {};
  return html.substr(open + 7, close - open - 7);
}

TEST_F(PagesTest, BackendPagesAtTheirRoutes) {
  struct Case {
    std::string target;
    std::string title;
  };
  const Case cases[] = {
      {"index.php?m=content&c=index&a=index&appid=1001", "首页"},
      {"index.php?m=search&c=index&a=search&type=1&keyword=tea&appid=1001", "搜索结果"},
      {"index.php?m=message&c=index&a=custom_index&appid=1001&shopid=1&memberid=6", "客服消息"},
      {"index.php?m=message&c=index&a=system_index&appid=1001&shopid=1&memberid=6", "系统消息"},
      {"index.php?m=about&c=index&a=index&appid=1001", "关于我们"},
      {"index.php?m=feedback&c=index&a=index&appid=1001", "意见反馈"},
      {"index.php?m=unioninfo&c=index&a=index&appid=1001", "联盟信息"},
      {"index.php?m=doc&c=index&a=index&appid=1001&cnt=agreement", "用户协议"},
      // Roots given with a trailing "/" are followed by "/index.php" all the same.
      {"/index.php?m=about&c=index&a=index&appid=1001", "关于我们"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    auto res = get(c.target);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(titleOf(res->body), c.title);
    // No template placeholder may remain, and the page must contain the server's root URL.
    EXPECT_EQ(res->body.find("{{"), std::string::npos);
    EXPECT_NE(res->body.find(backend->rootURL()), std::string::npos);
  }
}

// Each bridge page must contain a jscall link, a JSON.stringify call and its own expected field.
TEST_F(PagesTest, ScriptPagesReturnEachBridgeResult) {
  struct Case {
    const char* page;
    const char* expected;
  };
  const Case cases[] = {{"js_blank", "target: \"blank\""},
                        {"js_refreshnode", "target: \"refreshNode\""},
                        {"js_self", "target: \"self\""},
                        {"js_share", "url: \"share\""},
                        {"js_wxpay", "target: \"wxpay\""},
                        {"js_alipay", "target: \"alipay\""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    auto res = get(std::string("index.php?m=content&c=index&a=") + c.page + "&appid=1001");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_NE(res->body.find(c.expected), std::string::npos);
    EXPECT_NE(res->body.find("href=\"jscall://"), std::string::npos);
    EXPECT_NE(res->body.find("JSON.stringify"), std::string::npos);
  }
  // Payment orders stand beside "url" and "target" at the top level of the result.
  auto pay = get("index.php?m=content&c=index&a=js_wxpay&appid=1001");
  EXPECT_NE(pay->body.find("product_name: \"演示产品\", price: \"1\", trade_no: \"DEMO1001\""),
            std::string::npos);
}

// The home page must link to each native scheme, https, an in-page anchor and the outside page.
TEST_F(PagesTest, HomePageLinksEveryScheme) {
  auto res = get("index.php?m=content&c=index&a=index&appid=1001");
  for (const char* link : {"href=\"login://", "href=\"setting://", "href=\"message://",
                           "href=\"https://", "#top\"", "/outside/partner.html"}) {
    EXPECT_NE(res->body.find(link), std::string::npos) << link;
  }
}

// Every link back to the portal carries its application id, also from the outside page,
// which knows it from the link that led there.
TEST_F(PagesTest, LinksToThePortalCarryItsAppid) {
  for (const char* target : {"index.php?m=content&c=index&a=index&appid=1001",
                             "index.php?m=unioninfo&c=index&a=index&appid=1001", "outside/partner.html?appid=1001"}) {
    SCOPED_TRACE(target);
    auto res = get(target);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    const std::string& body = res->body;
    int links = 0;
    for (auto at = body.find("href=\""); at != std::string::npos; at = body.find("href=\"", at + 1)) {
      const auto end = body.find('"', at + 6);
      const std::string href = body.substr(at + 6, end - at - 6);
      if (href.rfind("http://", 0) != 0) continue;  // native schemes and https
      ++links;
      EXPECT_NE(href.find("appid=1001"), std::string::npos) << href;
    }
    // At least one http link is required, so the test cannot pass on a page without any.
    EXPECT_GT(links, 0);
  }
}

TEST_F(PagesTest, SearchEscapesTheKeywordAndNamesTheType) {
  // The keyword decodes to "<script>x{{root}}"; it must be HTML-escaped, braces included as
  // numeric entities, so it can act neither as markup nor as a placeholder.
  auto res = get("index.php?m=search&c=index&a=search&type=3&keyword=%3Cscript%3Ex%7B%7Broot%7D%7D&appid=1001");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body.find("<script>x"), std::string::npos);
  EXPECT_NE(res->body.find("&lt;script&gt;x&#123;&#123;root&#125;&#125;"), std::string::npos);
  EXPECT_NE(res->body.find("资讯"), std::string::npos);

  // An empty keyword still gets status 200 and the no-results message.
  auto empty = get("index.php?m=search&c=index&a=search&type=1&keyword=&appid=1001");
  EXPECT_EQ(empty->status, 200);
  EXPECT_NE(empty->body.find("没有找到相关结果"), std::string::npos);
}

TEST_F(PagesTest, UnknownAndHostilePageNamesAreNotFound) {
  // Unknown names, path traversal in the action or path, an unknown doc cnt and internal page
  // names must all give 404.
  for (const char* target : {"index.php?m=content&c=index&a=nothing&appid=1001",
                             "index.php?m=content&c=index&a=..%2F..%2Fetc%2Fpasswd&appid=1001",
                             "index.php?m=content&c=index&a=not_found&appid=1001",
                             "index.php?m=content&c=index&a=outside_partner&appid=1001",
                             "index.php?m=doc&c=index&a=index&appid=1001&cnt=other",
                             "outside/..%2Findex.html", "static/icons/..%2Fx.png", "nothing.html"}) {
    SCOPED_TRACE(target);
    auto res = get(target);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
  }
}

TEST_F(PagesTest, IconsAndSkinImagesArePng) {
  for (const char* target : {"static/icons/home.png", "static/skin/user_login_btn.png"}) {
    auto res = get(target);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/png");
    // A PNG starts with an 8-byte signature, then the 4-byte length and the type "IHDR" at bytes
    // 12 to 15.
    ASSERT_GT(res->body.size(), 24u);
    EXPECT_EQ(res->body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(res->body.substr(12, 4), "IHDR");
  }
  // Different icons must have different bytes.
  EXPECT_NE(get("static/icons/home.png")->body, get("static/icons/cart.png")->body);
}

TEST_F(PagesTest, PngHeaderCarriesTheSize) {
  std::string png = demo::png::solid(3, 700, 1, 2, 3);
  // Reads 4 bytes as a big-endian unsigned number, the byte order PNG uses.
  auto be32 = [&](std::size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  // In IHDR, width is at bytes 16 to 19 and height at 20 to 23, so the first two arguments must
  // land there as 3 and 700.
  EXPECT_EQ(be32(16), 3u);
  EXPECT_EQ(be32(20), 700u);
  // A first argument of 0 throws.
  EXPECT_THROW(demo::png::solid(0, 1, 0, 0, 0), std::invalid_argument);
}

TEST_F(PagesTest, PayCallBackIsRecorded) {
  auto res = get("index.php?m=product&c=cart&a=call_back_url&appid=1001&out_trade_no=out_trade_no"
                 "&trade_no=DEMO1001&result=success&session_id=s1");
  ASSERT_TRUE(res);
  EXPECT_EQ(nlohmann::json::parse(res->body)["flag"], 1);
  get("/index.php?m=product&c=cart&a=call_back_url&trade_no=%E8%AE%A2%E5%8D%95");
  auto calls = backend->payCallbacks();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].query.at("trade_no"), "DEMO1001");
  EXPECT_EQ(calls[0].query.at("out_trade_no"), "out_trade_no");
  EXPECT_EQ(calls[0].query.at("result"), "success");
  EXPECT_EQ(calls[0].query.at("session_id"), "s1");
  EXPECT_EQ(calls[1].query.at("trade_no"), "订单");
}

TEST_F(PagesTest, EveryRequestIsRecorded) {
  // Clears earlier requests so only the two below are counted, in order.
  backend->clearRequests();
  get("index.php?m=about&c=index&a=index&appid=1001");
  post("index.php?c=data_app&appid=1001", {{"extra", "a b"}});
  auto recorded = backend->requests();
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(recorded[0].method, "GET");
  EXPECT_EQ(recorded[0].path, "/index.php");
  EXPECT_EQ(recorded[0].query.at("m"), "about");
  EXPECT_TRUE(recorded[0].form.empty());
  EXPECT_EQ(recorded[1].method, "POST");
  EXPECT_EQ(recorded[1].query.at("c"), "data_app");
  EXPECT_EQ(recorded[1].form.at("extra"), "a b");
  // The POST's form also holds os=ios, which this test did not pass itself.
  EXPECT_EQ(recorded[1].form.at("os"), "ios");
}

TEST_F(PagesTest, ServesOnLoopbackOnly) {
  // The root URL is the loopback address with the backend's port and a trailing slash.
  EXPECT_EQ(backend->rootURL(), "http://127.0.0.1:" + std::to_string(backend->port()) + "/");
  auto o = options();
  o.host = "0.0.0.0";
  demo::DemoBackend other(o);
  EXPECT_THROW(other.start(), std::invalid_argument);
}

}  // namespace
}  // namespace demotest
