// The request frame: every POST must carry the public parameters, the application id in the
// URL and a key code that deciphers to a known demo portal.
#include <gtest/gtest.h>

#include "demo/DemoTestFixture.h"
#include "demo/src/Frame.h"
#include "platform/crypto/Crypto.h"

namespace demotest {
namespace {

// The description route for portal 1001, the target of most framed POSTs in this file.
const char* kDescription = "index.php?c=data_app&appid=1001";

// The value defaults -1 and "x" never match, so a missing flag or info fails just like a wrong
// one; an empty msgPart matches any message.
void expectRefusal(const nlohmann::json& answer, const std::string& msgPart) {
  ASSERT_TRUE(answer.is_object()) << answer;
  EXPECT_EQ(answer.value("flag", -1), 0);
  EXPECT_EQ(answer.value("info", std::string("x")), "");
  ASSERT_TRUE(answer["msg"].is_string());
  EXPECT_NE(answer["msg"].get<std::string>().find(msgPart), std::string::npos) << answer;
  EXPECT_FALSE(answer.contains("modules"));
}

using FrameTest = DemoBackendTest;

// The body is JSON even though it is typed text/html, and a successful answer carries no flag.
TEST_F(FrameTest, WellFormedRequestIsAnsweredAsHtmlTypedJson) {
  Fields form = backend->publicParameters("1001");
  auto res = postRaw(kDescription, form);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
  auto body = nlohmann::json::parse(res->body);
  EXPECT_EQ(body["id"], "1001");
  EXPECT_FALSE(body.contains("flag"));
}

TEST_F(FrameTest, EachMissingPublicParameterIsRefusedByName) {
  // Drops each public parameter in turn from an otherwise complete form; the refusal message must
  // name the missing one.
  for (const auto& name : demo::frame::publicParameterNames()) {
    Fields form = backend->publicParameters("1001");
    form.erase(name);
    auto res = postRaw(kDescription, form);
    ASSERT_TRUE(res) << name;
    expectRefusal(nlohmann::json::parse(res->body), name);
  }
}

TEST_F(FrameTest, EmptyPublicParameterCountsAsMissing) {
  expectRefusal(post(kDescription, {{"times", ""}}), "times");
}

TEST_F(FrameTest, ApplicationIdMissingFromUrlIsRefused) {
  expectRefusal(post("index.php?c=data_app"), "appid");
}

TEST_F(FrameTest, BadKeyCodesAreRefused) {
  std::string key = demo::frame::buildKeycodeKey();
  // 8 bytes is the DES key length the key codes are enciphered with.
  ASSERT_EQ(key.size(), 8u);
  struct Case {
    const char* what;
    std::string keycode;
  };
  // Each case fails in a different way (bad Base64, bad cipher length, wrong key, unknown id,
  // other name, no id), and all must be refused naming keycode.
  const Case cases[] = {
      {"not base64", "@@@not-base64@@@"},
      {"not a cipher block", crypto::base64Encode("short")},
      {"wrong key", demo::frame::encodeKeycode("87654321", "demoportal1001").value_or("")},
      {"unknown portal id", demo::frame::encodeKeycode(key, "demoportal9999").value_or("")},
      {"other portal name", demo::frame::encodeKeycode(key, "otherportal1001").value_or("")},
      {"name without id", demo::frame::encodeKeycode(key, "demoportal").value_or("")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // value_or("") turns a failed encoding into an empty string, so this check makes sure each
    // case reaches the backend with a real key code.
    ASSERT_FALSE(c.keycode.empty());
    expectRefusal(post(kDescription, {{"keycode", c.keycode}}), "keycode");
  }
}

TEST_F(FrameTest, KeyCodeOfAnotherKnownPortalIsAccepted) {
  // The key code comes from the build's own id, while `appid` may be a cached one.
  auto answer = post(kDescription, {{"keycode", backend->keycodeFor("1002")}});
  EXPECT_EQ(answer["id"], "1001");
}

TEST_F(FrameTest, KeyCodeMatchesTheClientCipherOfTheBuildKey) {
  // The client enciphers "name + appid" with the same key: DES-ECB, PKCS#7, Base64.
  std::string key = demo::frame::buildKeycodeKey();
  // Builds the key code independently from DES and Base64; the backend's key code must equal it,
  // and decoding must return the plain text.
  auto cipher = crypto::desEcbEncrypt(key, "demoportal1001");
  ASSERT_TRUE(cipher);
  EXPECT_EQ(backend->keycodeFor("1001"), crypto::base64Encode(*cipher));
  EXPECT_EQ(demo::frame::decodeKeycode(key, crypto::base64Encode(*cipher)), "demoportal1001");
}

TEST_F(FrameTest, MalformedBodyAndUnknownRouteGetEnvelopes) {
  // Broken percent escapes in the body must still get a refusal envelope, not an error page; the
  // empty msgPart accepts any message.
  auto res = client->Post("/index.php?c=data_app&appid=1001", "%%%=&&=%zz&keycode=%",
                          "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  expectRefusal(nlohmann::json::parse(res->body), "");

  // An unknown module, controller and action must be refused with a message containing "未知".
  expectRefusal(post("index.php?m=nothing&c=none&a=none&appid=1001"), "未知");
}

// A GET of a page succeeds without public parameters or a key code.
TEST_F(FrameTest, GetPagesNeedNoFrame) {
  auto res = get("index.php?m=about&c=index&a=index&appid=1001");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

}  // namespace
}  // namespace demotest
