// The reference account service itself: it refuses bad signatures with a message, keeps
// passwords out of its log, answers its control paths, and runs as ostra-devserver.
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "account_fixture.h"
#include "support/temp_dir.h"

using namespace ostra;
using namespace ostra::account;

namespace {

// Uses the shared account-service fixture unchanged.
class AccountServerTest : public test::AccountServiceTest {};

// Uses a fresh real HTTP client for each call, either posting an empty form or issuing a plain
// GET, to reach the server's control paths outside the signed protocol.
platform::HttpResult Control(const QString& url, bool post) {
    platform::QtHttpClient http;
    return post ? http.PostForm(QUrl(url), {}, {}) : http.Get(QUrl(url), {});
}

}  // namespace

// The second argument gives the key the requests are signed with, so a wrong one yields a
// signature the server refuses.
TEST_F(AccountServerTest, ABadSignatureGetsAMessageSayingSo) {
    QString data;
    EXPECT_FALSE(service_->Send(
        TAccountRequests(state_, "not-the-secret").Login("alice", "pw-alice"), data));
    EXPECT_EQ(BoxTexts(), QStringList{"签名错误"});
    // A request whose values were changed after signing is refused the same way.
    TAccountRequest request = TAccountRequests(state_).Login("alice", "pw-alice");
    // The username is swapped after signing, so the sign line no longer matches the values.
    request.params.replace(request.params.indexOf("username=alice"), "username=bob");
    EXPECT_FALSE(service_->Send(request, data));
    EXPECT_EQ(BoxTexts().last(), "签名错误");
    // Both requests reached the server, so the refusal comes from the service and not from the
    // client.
    EXPECT_EQ(Requests("/v1/login"), 2);
}

// A login and a password change put the old password, the new password and the token through the
// service; none of them may appear in the log, while a phone code is logged with its number.
TEST_F(AccountServerTest, PasswordsNeverReachTheLogButPhoneCodesDo) {
    view_.accountText = "alice";
    view_.passwordText = "pw-alice";
    login_->StartGameLogin();
    EXPECT_TRUE(operations_->ChangePasswdParam("alice", "pw-secret-2", "pw-secret-2", "pw-alice"));
    EXPECT_TRUE(login_->PhoneCodeParam(kPhoneCodeRegister, "13900000000"));
    const QString log = server_->Log().join(u'\n');
    EXPECT_FALSE(log.contains("pw-alice"));
    EXPECT_FALSE(log.contains("pw-secret-2"));
    EXPECT_FALSE(log.contains(state_.login.g_sToken));
    EXPECT_TRUE(log.contains("phone code 13900000000: " + server_->PhoneCode("13900000000")));
}

// The phone_code control path returns the stored code as its body and 404 for a number without
// one. The real_name path marks bob as verified, so his login starts a game.
TEST_F(AccountServerTest, ControlPaths) {
    EXPECT_TRUE(login_->PhoneCodeParam(kPhoneCodeLogin, "13800000001"));
    const platform::HttpResult code =
        Control(http_.base() + "/control/phone_code?phone=13800000001", false);
    EXPECT_EQ(QString::fromUtf8(code.body), server_->PhoneCode("13800000001"));
    EXPECT_EQ(Control(http_.base() + "/control/phone_code?phone=1", false).status, 404);

    EXPECT_TRUE(Control(http_.base() + "/control/real_name?username=bob&is_real=1", true).ok);
    view_.accountText = "bob";
    view_.passwordText = "pw-bob";
    login_->StartGameLogin();
    EXPECT_EQ(gamesStarted, 1);

    // The QR page URL is the one the launcher opened. Scanning with the known query key succeeds
    // and an unknown key fails; the query then logs alice in and starts the second game.
    login_->LoginQueryQQandWXUrl(kThirdLoginQQ);
    EXPECT_TRUE(Control(opened.last(), false).ok);  // the QR page
    EXPECT_TRUE(Control(http_.base() + "/control/qr_scan?query_key=" + state_.login.g_sQueryKey +
                            "&username=alice",
                        true)
                    .ok);
    EXPECT_FALSE(Control(http_.base() + "/control/qr_scan?query_key=none&username=alice", true).ok);
    login_->LoginQueryQQandWXQuery();
    EXPECT_EQ(gamesStarted, 2);
}

TEST(AccountServerProgram, ListensPrintsItsAddressAndTheLog) {
    test::TempDir dir;
    const QString data =
        dir.write("accounts.json", R"({"accounts": [{"username": "u1", "password": "p1"}]})");
    QProcess server;
    server.start(test::ProgramPath("ostra-devserver"),
                 {"--account", "--account-port", "0", "--account-data", data});
    ASSERT_TRUE(server.waitForStarted(10000));
    ASSERT_TRUE(server.waitForReadyRead(10000));
    const QString first = QString::fromUtf8(server.readLine()).trimmed();
    const QRegularExpressionMatch m =
        QRegularExpression("^account (http://127\\.0\\.0\\.1:\\d+)$").match(first);
    ASSERT_TRUE(m.hasMatch()) << first.toStdString();

    platform::QtHttpClient http;
    test::RecordingPrompt prompt;
    state::TLauncherState state = test::SampleState();
    TAccountService service(http, prompt, state.login, m.captured(1));
    QString reply;
    EXPECT_TRUE(service.Send(TAccountRequests(state).Login("u1", "p1"), reply));
    // 5 is passed as a raw code kind; any reply only needs to succeed so that the code line gets
    // logged.
    EXPECT_TRUE(service.Send(TAccountRequests(state).PhoneCode(5, "13700000000"), reply));
    QString log = QString::fromUtf8(server.readAll());
    // Output arrives in pieces, so reading continues until the phone-code line shows up or a
    // ten-second wait fails.
    while (!log.contains("phone code 13700000000: ") && server.waitForReadyRead(10000))
        log += QString::fromUtf8(server.readAll());
    EXPECT_TRUE(log.contains("/v1/login username=u1 -> 登录成功")) << log.toStdString();
    // Checks that the password does not appear followed by a space, as it would after a logged
    // name.
    EXPECT_FALSE(log.contains("p1 "));
    server.terminate();
    EXPECT_TRUE(server.waitForFinished(10000));
    EXPECT_EQ(server.exitCode(), 0);
}
