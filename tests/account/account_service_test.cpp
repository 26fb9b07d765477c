// The reply envelope of SendPost: every box text in one table, the silent paths, and what is
// posted where. The transfer is a fake that answers what each row says.
#include <gtest/gtest.h>

#include "account/account_service.h"
#include "account_fixture.h"

using namespace ostra;
using namespace ostra::account;

namespace {

// Answers every Get and PostForm with the same canned reply, and records the number of posts and
// the last URL and body posted.
class CannedHttp : public platform::IHttpClient {
  public:
    platform::HttpResult Get(const QUrl&, const platform::HttpOptions&) override { return reply; }
    platform::HttpResult PostForm(const QUrl& url, const QByteArray& body,
                                  const platform::HttpOptions&) override {
        ++posts;
        postedUrl = url;
        postedBody = body;
        return reply;
    }
    platform::HttpResult reply;
    int posts = 0;
    QUrl postedUrl;
    QByteArray postedBody;
};

// A successful transfer with status 200, the given body and no error text.
platform::HttpResult Body(const char* json) {
    return {true, 200, QByteArray(json), {}};
}

// aError is the failure title passed to SendPost; result is what SendPost is expected to return.
struct EnvelopeRow {
    platform::HttpResult reply;
    const char* aError;
    bool credential;  // a login credential is kept
    bool result;
    const char* box;   // nullptr: no box
    const char* data;  // ResultStr on success
};

}  // namespace

// From the rows: success needs a msg and a data object, and the result is that object's compact
// JSON. An empty body fails silently, and a body that is not a JSON object gives the connection
// box. Some messages map to fixed texts whatever the title; others, such as the password message,
// are shown as they are. Waiting for a scan is silent, a missing msg gives an empty box, and a
// failed transfer joins the title, ", 原因:" and a Chinese reason, so an empty title leaves the text
// starting with a comma.
TEST(AccountEnvelope, EveryBoxText) {
    const EnvelopeRow rows[] = {
        {Body(R"({"msg":"登录成功","data":{"user_id":"7"}})"), "登录失败", false, true, nullptr,
         R"({"user_id":"7"})"},
        {Body(""), "登录失败", false, false, nullptr, nullptr},
        {Body("<html>busy</html>"), "登录失败", false, false, "连接服务器失败.", nullptr},
        {Body("[1,2]"), "", false, false, "连接服务器失败.", nullptr},
        {Body(R"({"msg":"账号已存在"})"), "注册失败", false, false, "登录失败，账号已存在",
         nullptr},
        {Body(R"({"msg":"账号不存在"})"), "", false, false, "登录失败，账号不存在", nullptr},
        {Body(R"({"msg":"成功"})"), "实名认证", false, false, "获取令牌错误！", nullptr},
        {Body(R"({"msg":"成功","data":null})"), "", false, false, "获取令牌错误！", nullptr},
        {Body(R"({"msg":"密码错误"})"), "登录失败", false, false, "密码错误", nullptr},
        {Body(R"({"msg":"密码错误"})"), "登录失败", true, false, nullptr, nullptr},
        {Body(R"({"msg":"等待扫码"})"), "", false, false, nullptr, nullptr},
        {Body(R"({"data":{}})"), "手机验证码", false, false, "", nullptr},
        // The network library's words go to the trace; the player reads Chinese.
        {{false, 0, {}, "Connection refused", platform::NetworkFailure::Refused},
         "手机验证码",
         false,
         false,
         "手机验证码, 原因:拒绝连接",
         nullptr},
        {{false, 500, {}, "server replied: Internal Server Error"},
         "",
         false,
         false,
         ", 原因:服务器返回错误 500",
         nullptr},
    };
    for (const EnvelopeRow& row : rows) {
        SCOPED_TRACE(row.reply.body.toStdString() + " / " + row.reply.error.toStdString());
        CannedHttp http;
        http.reply = row.reply;
        test::RecordingPrompt prompt;
        // A fresh login state per row, so a credential dropped in one row cannot affect the next.
        state::TLoginState login;
        if (row.credential) {
            login.g_sLoginCredential = "cred";
            login.g_sCredentialAccount = "alice";
        }
        TAccountService service(http, prompt, login, "http://127.0.0.1:9");
        QString result;
        EXPECT_EQ(service.SendPost("http://127.0.0.1:9/v1/login", QString::fromUtf8(row.aError),
                                   {"a=1"}, result),
                  row.result);
        // Every box shares the same title, the error icon and a single OK button.
        if (row.box) {
            ASSERT_EQ(prompt.boxes.size(), 1);
            EXPECT_EQ(prompt.boxes[0].text, QString::fromUtf8(row.box));
            EXPECT_EQ(prompt.boxes[0].title, "提示");
            EXPECT_EQ(prompt.boxes[0].icon, view::PromptIcon::Error);
            EXPECT_EQ(prompt.boxes[0].buttons, view::PromptButtons::Ok);
        } else {
            EXPECT_TRUE(prompt.boxes.isEmpty());
        }
        if (row.data) {
            EXPECT_EQ(result, QString::fromUtf8(row.data));
        }
        // The silent path drops the credential, once.
        if (row.credential) {
            EXPECT_TRUE(login.g_sLoginCredential.isEmpty() && login.g_sCredentialAccount.isEmpty());
        }
    }
}

// Send posts to the host joined with the request's path, with FormBody of the signed lines as the
// body, and DataObject parses the result back into the data object.
TEST(AccountEnvelope, PostsTheSignedBodyToHostAndPathAndOnlyToWebAddresses) {
    CannedHttp http;
    http.reply = Body(R"({"msg":"发送成功","data":{"sessionid":"s"}})");
    test::RecordingPrompt prompt;
    state::TLauncherState s = test::SampleState();
    TAccountService service(http, prompt, s.login, "https://accounts.example.org");
    const TAccountRequest request = TAccountRequests(s).PhoneCode(5, "13800000000");
    QString result;
    EXPECT_TRUE(service.Send(request, result));
    EXPECT_EQ(http.postedUrl.toString(), "https://accounts.example.org/v1/phone_code");
    EXPECT_EQ(http.postedBody, FormBody(request.params));
    EXPECT_EQ(DataObject(result).value(u"sessionid").toString(), "s");

    // A host that is not a web address is never posted to.
    TAccountService elsewhere(http, prompt, s.login, "file:///tmp/x");
    // A file: host fails before any transfer: the post count stays 1 and the box carries the
    // request's failure title with a reason.
    EXPECT_FALSE(elsewhere.Send(request, result));
    EXPECT_EQ(http.posts, 1);
    ASSERT_EQ(prompt.boxes.size(), 1);
    EXPECT_TRUE(prompt.boxes[0].text.startsWith("手机验证码, 原因:"));
}

// Integers print without a decimal point, doubles in their short form, strings as they are, and an
// undefined value as empty text; a result that is not a JSON object gives an empty object.
TEST(AccountEnvelope, MemberTexts) {
    EXPECT_EQ(JsonText(QJsonValue(10001)), "10001");
    EXPECT_EQ(JsonText(QJsonValue(1.5)), "1.5");
    EXPECT_EQ(JsonText(QJsonValue("x")), "x");
    EXPECT_EQ(JsonText(QJsonValue()), "");
    EXPECT_TRUE(DataObject("[1]").isEmpty());
}
