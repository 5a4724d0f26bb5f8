// The backend's response envelope and the logged-in member.
#include <gtest/gtest.h>

#include "foundation/models/ResponseModel.h"
#include "foundation/models/UserModel.h"

namespace {

using Json = nlohmann::json;
using foundation::ResponseModel;
using foundation::UserModel;

// Success is a flag equal to 1: the number 1 or 1.0, true, or a text whose leading number is 1
// after blanks, so 01 and " 1 ok" pass while 12, x1, the empty text, null, absent, arrays and
// objects fail.
TEST(ResponseModel, IsSuccess) {
  struct Case {
    const char* json;
    bool success;
  };
  const Case cases[] = {
      {R"({"flag": 1})", true},       {R"({"flag": "1"})", true},    {R"({"flag": true})", true},
      {R"({"flag": " 1 ok"})", true}, {R"({"flag": "01"})", true},   {R"({"flag": 1.0})", true},
      {R"({"flag": 0})", false},      {R"({"flag": "0"})", false},   {R"({"flag": 2})", false},
      {R"({"flag": "12"})", false},   {R"({"flag": false})", false}, {R"({"flag": null})", false},
      {R"({})", false},               {R"({"flag": ""})", false},    {R"({"flag": "x1"})", false},
      {R"({"flag": [1]})", false},    {R"({"flag": {"a": 1}})", false},
  };
  for (const auto& c : cases) {
    auto r = ResponseModel::fromJSON(Json::parse(c.json));
    ASSERT_TRUE(r) << c.json;
    EXPECT_EQ(r->isSuccess(), c.success) << c.json;
  }
}

// Values keep their sent JSON type; toJSON leaves out the null info and the unknown x, and mapping
// that output again gives an equal msg.
TEST(ResponseModel, KeepsValuesAsSent) {
  auto r = ResponseModel::fromJSON(Json::parse(
      R"({"flag": "1", "info": null, "msg": {"session_id": "abc", "name": "n"}, "x": 1})"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->flag().raw(), Json("1"));
  EXPECT_TRUE(r->info().isNil());
  EXPECT_TRUE(r->msg().raw().is_object());
  EXPECT_EQ(r->toJSON(), Json::parse(R"({"flag": "1", "msg": {"session_id": "abc", "name": "n"}})"));
  auto back = ResponseModel::fromJSON(r->toJSON());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->msg(), r->msg());

  auto failure = ResponseModel::fromJSON(Json::parse(R"({"flag": 0, "msg": "用户名已存在"})"));
  ASSERT_TRUE(failure);
  EXPECT_FALSE(failure->isSuccess());
  EXPECT_EQ(failure->msg().text(), "用户名已存在");
}

// Anything other than a JSON object fails with a non-empty message.
TEST(ResponseModel, NotAnObjectIsAnError) {
  for (const Json& in : std::vector<Json>{Json(), Json("ok"), Json::array({1}), Json(1)}) {
    auto r = ResponseModel::fromJSON(in);
    EXPECT_FALSE(r) << in.dump();
    EXPECT_FALSE(r.error().message.empty());
  }
}

TEST(UserModel, SessionIdFromTheLogInMessage) {
  // Only session_id is read, so the camel-case sessionId is ignored and toJSON writes back just
  // that key; a bare text in place of the object fails.
  auto r = UserModel::fromJSON(Json::parse(R"({"session_id": "s-1", "sessionId": "no", "name": "n"})"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->sessionId().text(), "s-1");
  EXPECT_EQ(r->toJSON(), Json::parse(R"({"session_id": "s-1"})"));
  EXPECT_EQ(UserModel::JSONKeyPathsByPropertyKey().at("sessionId"), "session_id");

  auto missing = UserModel::fromJSON(Json::object({{"name", "n"}}));
  ASSERT_TRUE(missing);
  EXPECT_TRUE(missing->sessionId().isNil());

  // A log-in answer whose message is a text does not map.
  EXPECT_FALSE(UserModel::fromJSON(Json("登录成功")));
}

}  // namespace
