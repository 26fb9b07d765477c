// The login flows against the reference account service on 127.0.0.1: password and phone-code
// login, the countdown on the test's clock, the real-name prompt and form, QR login with its
// polling, and the replies that must not loop or open a second form.
#include <gtest/gtest.h>

#include "account_fixture.h"

using namespace ostra;
using namespace ostra::account;
using view::ViewButton;

namespace {

// Fixture adding one typing helper to the account-service fixture; the tests drive login_ and read
// view_, state_, prompt_, the fake clock and the counters it keeps, such as gamesStarted and
// opened.
class LoginFlowTest : public test::AccountServiceTest {
  protected:
    // Only fills the two edits, as a player would; nothing is sent until the test calls the login
    // method that reads them.
    void Type(const QString& account, const QString& password) {
        view_.accountText = account;
        view_.passwordText = password;
    }
};

}  // namespace

// Password login: no box, exactly one game start, and every login field matches what the reference
// service holds for alice. The user id fills three fields and the token two.
TEST_F(LoginFlowTest, PasswordLoginFillsTheLoginAndStartsTheGame) {
    Type("alice", "pw-alice");
    login_->StartGameLogin();
    // Streaming the box texts shows which message appeared when the expectation fails.
    EXPECT_TRUE(prompt_.boxes.isEmpty()) << BoxTexts().join('|').toStdString();
    EXPECT_EQ(gamesStarted, 1);
    const auto& l = state_.login;
    const auto alice = server_->Account("alice");
    EXPECT_EQ(l.g_sLoginAccount, "alice");
    EXPECT_EQ(l.g_sLoginPassword, "pw-alice");
    EXPECT_EQ(l.g_sUserId, alice->userId);
    EXPECT_EQ(l.g_sExtUid, alice->userId);
    EXPECT_EQ(l.g_sOriginalUserId, alice->userId);
    EXPECT_EQ(l.g_sToken, alice->token);
    EXPECT_EQ(l.g_sExtToken, alice->token);
    // Only checked to be filled; no service value is compared with it.
    EXPECT_FALSE(l.g_sUserToken.isEmpty());
    EXPECT_EQ(l.g_sUid, alice->uid);
    EXPECT_EQ(l.g_sSmallId, alice->smallId);
    EXPECT_EQ(l.g_sAccount, "alice");
}

// Each row is what the edits hold and the single error box expected. The first two are refused in
// the client; the last two are refusals from the service.
TEST_F(LoginFlowTest, EmptyEditsAndRefusedLoginsShowTheirBoxes) {
    const std::tuple<QString, QString, QString> rows[] = {
        {"", "x", "用户名不能为空！"},
        {"alice", "", "密码不能为空！"},
        {"alice", "wrong", "密码错误"},
        {"nobody", "x", "登录失败，账号不存在"},
    };
    for (const auto& [account, password, box] : rows) {
        // Boxes pile up across rows, so each row starts empty to compare against exactly one text.
        prompt_.boxes.clear();
        Type(account, password);
        login_->StartGameLogin();
        ASSERT_EQ(BoxTexts(), QStringList{box});
        EXPECT_EQ(prompt_.boxes[0].title, "提示");
        EXPECT_EQ(prompt_.boxes[0].icon, view::PromptIcon::Error);
    }
    EXPECT_EQ(gamesStarted, 0);
    EXPECT_EQ(Requests("/v1/login"), 2);  // the empty edits sent nothing
}

TEST_F(LoginFlowTest, PhoneCodeLoginWithItsCountdown) {
    // The hint is the caption the button must get back when the countdown ends, checked after the
    // last tick.
    view_.buttonHint[ViewButton::Phone] = QStringLiteral("获取验证码");
    // With the exchange box unchecked, SetLoginPasswd switches password login off and shows the
    // phone button.
    view_.loginExchangeChecked = false;
    login_->SetLoginPasswd();
    EXPECT_FALSE(state_.login.g_boLoginByPassword);
    EXPECT_TRUE(view_.buttonVisible[ViewButton::Phone]);

    Type("13800000001", "");
    // Asking for a code makes the service keep a six-character code for the number, read back
    // through server_. The state gets the sms_login code type and a phone token, and the button is
    // disabled with caption 60 while the phone timer runs.
    login_->PhoneLbMouseDown();
    const QString code = server_->PhoneCode("13800000001");
    ASSERT_EQ(code.size(), 6);
    EXPECT_EQ(state_.login.g_sCodeType, "sms_login");
    EXPECT_FALSE(state_.login.g_sPhoneToken.isEmpty());
    EXPECT_FALSE(view_.buttonEnabled[ViewButton::Phone]);
    EXPECT_EQ(view_.buttonCaption[ViewButton::Phone], "60");
    EXPECT_TRUE(phoneTimer);

    // Offsets in milliseconds from the request, with the caption each must show. At 29500 ms there
    // are 30500 ms left and the caption reads 30. At exactly 60000 ms it reads 0, and the button
    // is still disabled.
    const QList<std::pair<qint64, QString>> ticks = {
        {1000, "59秒后"}, {29500, "30秒后"}, {60000, "0秒后"}};
    // Offsets count from the clock at the request, so they hold whatever the fixture's clock
    // started at.
    const qint64 start = clock_.now;
    for (const auto& [at, caption] : ticks) {
        clock_.now = start + at;
        login_->PhoneCountdownTimer();
        EXPECT_EQ(view_.buttonCaption[ViewButton::Phone], caption);
        EXPECT_FALSE(view_.buttonEnabled[ViewButton::Phone]);
        EXPECT_TRUE(phoneTimer);
    }
    // One second past the end: the countdown finishes, gives the button back with its hint and
    // stops the timer.
    clock_.now = start + 61000;
    login_->PhoneCountdownTimer();
    EXPECT_EQ(view_.buttonCaption[ViewButton::Phone], "获取验证码");
    EXPECT_TRUE(view_.buttonEnabled[ViewButton::Phone]);
    EXPECT_FALSE(phoneTimer);

    // The code goes into the password edit, and the number into the account edit.
    Type("13800000001", code);
    login_->StartGameLogin();
    EXPECT_TRUE(prompt_.boxes.isEmpty()) << BoxTexts().join('|').toStdString();
    EXPECT_EQ(gamesStarted, 1);
    EXPECT_EQ(state_.login.g_sAccount, "alice");  // the number's account
    // A code is good for one login.
    login_->StartGameLogin();
    EXPECT_EQ(BoxTexts(), QStringList{"验证码错误"});
}

// A number the service refuses shows that box and never starts the phone timer.
TEST_F(LoginFlowTest, ANumberTheServiceRefusesStartsNoCountdown) {
    Type("123", "");
    login_->PhoneLbMouseDown();
    EXPECT_EQ(BoxTexts(), QStringList{"手机号无效"});
    EXPECT_FALSE(phoneTimer);
    // Without a countdown running, the first tick only gives the button back.
    login_->PhoneCountdownTimer();
    EXPECT_TRUE(view_.buttonEnabled[ViewButton::Phone]);
}

TEST_F(LoginFlowTest, UnverifiedAccountWithAnAddressIsAskedToGoThere) {
    // The same unverified login runs twice, once refusing the question and once accepting it.
    for (view::PromptAnswer answer : {view::PromptAnswer::Cancel, view::PromptAnswer::Ok}) {
        prompt_.boxes.clear();
        // The fake prompt returns this answer for the question box.
        prompt_.answer = answer;
        Type("bob", "pw-bob");
        login_->StartGameLogin();
        ASSERT_EQ(prompt_.boxes.size(), 1);
        EXPECT_EQ(prompt_.boxes[0].title, "实名认证提示");
        EXPECT_EQ(
            prompt_.boxes[0].text,
            "检测账户未实名认证，确认跳转到网站进行实名认证？\r\nhttps://real.example/verify");
        EXPECT_EQ(prompt_.boxes[0].buttons, view::PromptButtons::OkCancel);
        EXPECT_EQ(prompt_.boxes[0].icon, view::PromptIcon::Question);
        // Logged out either way: the next start logs in again.
        EXPECT_TRUE(state_.login.g_sUserId.isEmpty());
        EXPECT_TRUE(state_.login.g_sSmallId.isEmpty());
        // The small user name keeps the typed account while the ids are cleared.
        EXPECT_EQ(state_.login.g_sSmallUserName, "bob");
    }
    // Only the Ok pass opens the address, so one entry after both passes.
    EXPECT_EQ(opened, QStringList{"https://real.example/verify"});
    EXPECT_EQ(gamesStarted, 0);
}

// Replies are fed straight to LoginParamReturn with no request, to check how each reply is
// handled.
TEST_F(LoginFlowTest, RepliesThatMustNotStartTheGame) {
    // Verified but without ext: logged in, nothing shown, nothing started.
    // The flag as a number, as text and as a JSON boolean counts the same.
    for (const char* flag : {"1", "\"1\"", "true"}) {
        // Cleared so that each spelling of the flag has to set the id again.
        state_.login.g_sUserId.clear();
        login_->LoginParamReturn(
            "alice", QStringLiteral(R"({"is_real":%1,"user_id":"5"})").arg(QLatin1String(flag)));
        EXPECT_EQ(state_.login.g_sUserId, "5") << flag;
        EXPECT_EQ(gamesStarted, 0);
        EXPECT_TRUE(prompt_.boxes.isEmpty()) << flag;
        EXPECT_TRUE(opened.isEmpty()) << flag << ": no verification page for a verified player";
    }
    // Verified but no user id: starting would only log in again, for ever.
    login_->LoginParamReturn("alice", R"({"is_real":"1","user_id":"","ext":{"uid":"u1"}})");
    EXPECT_EQ(gamesStarted, 0);
    EXPECT_EQ(BoxTexts(), QStringList{"获取令牌错误！"});
    EXPECT_EQ(state_.login.g_sUid, "u1");
}

TEST_F(LoginFlowTest, QrLoginPollsUntilScannedThenStartsTheGame) {
    // Asking for the WeiXin address opens the QR page for the new query key, starts the polling
    // timer and records the clock in QueryTickCount.
    login_->LoginQueryQQandWXUrl(kThirdLoginWeiXin);
    ASSERT_EQ(opened.size(), 1);
    const QString key = state_.login.g_sQueryKey;
    EXPECT_EQ(opened[0], http_.base() + "/qr/" + key);
    EXPECT_TRUE(queryTimer);
    EXPECT_EQ(login_->QueryTickCount, clock_.now);

    // Polls run 3000 ms apart; the first one finds the key not yet scanned.
    clock_.Advance(3000);
    login_->QrQueryTimer();
    EXPECT_TRUE(prompt_.boxes.isEmpty());  // not scanned yet: silent
    EXPECT_EQ(gamesStarted, 0);
    // Marks the key as scanned on the reference service, so the next poll gets alice's login,
    // starts the game and stops polling.
    ASSERT_TRUE(server_->MarkScanned(key, "alice"));
    clock_.Advance(3000);
    login_->QrQueryTimer();
    EXPECT_EQ(gamesStarted, 1);
    EXPECT_FALSE(queryTimer);
    EXPECT_EQ(state_.login.g_sUserId, server_->Account("alice")->userId);
    EXPECT_EQ(Requests("/v1/get_third_login_result"), 2);
}

TEST_F(LoginFlowTest, QrPollingStopsAfterSixtySeconds) {
    login_->LoginQueryQQandWXUrl(kThirdLoginQQ);
    ASSERT_TRUE(queryTimer);
    int ticks = 0;
    // Stops when the timer goes off; the cap of 30 only guards against a timer that never stops.
    while (queryTimer && ticks < 30) {
        clock_.Advance(3000);
        login_->QrQueryTimer();
        ++ticks;
    }
    // Twenty ticks of 3000 ms reach 60000 ms. There are only 19 requests, so the tick that reaches
    // 60 s stops polling without asking.
    EXPECT_EQ(ticks, 20);
    EXPECT_EQ(Requests("/v1/get_third_login_result"), 19);
    EXPECT_TRUE(prompt_.boxes.isEmpty());
}

TEST_F(LoginFlowTest, ARefusedQrAddressStartsNothingAndTransferFailuresShowTheirBox) {
    // The service refuses an unknown login kind: silent, no polling.
    login_->LoginQueryQQandWXUrl(7);
    EXPECT_FALSE(queryTimer);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(prompt_.boxes.isEmpty());

    // With the HTTP server stopped, the query fails in transfer. The box starts with the reason
    // marker, and nothing is prefixed before it.
    http_.Stop();
    login_->LoginQueryQQandWXQuery();
    ASSERT_EQ(prompt_.boxes.size(), 1);
    EXPECT_TRUE(prompt_.boxes[0].text.startsWith(", 原因:")) << prompt_.boxes[0].text.toStdString();
}

TEST_F(LoginFlowTest, OneRealNameFormAndOneResultAtATime) {
    login_->LoginQueryQQandWXUrl(kThirdLoginWeiXin);
    // carol is unverified, so the scanned login leads to the real-name form.
    ASSERT_TRUE(server_->MarkScanned(state_.login.g_sQueryKey, "carol"));
    // While the form is open the polling timer still fires, and the password login may
    // bring another unverified reply: neither opens a second form or polls again.
    view_.onShowForm = [this](view::AccountForm) {
        clock_.Advance(3000);
        login_->QrQueryTimer();
        login_->LoginParamReturn("carol", R"({"is_real":0,"user_id":"9"})");
    };
    clock_.Advance(3000);
    login_->QrQueryTimer();
    EXPECT_EQ(realNameForms, 1);
    EXPECT_EQ(view_.shownForms.size(), 1);
    // One poll only: the tick inside the form sent no second query.
    EXPECT_EQ(Requests("/v1/get_third_login_result"), 1);
    EXPECT_TRUE(state_.login.g_sUserId.isEmpty());
    EXPECT_EQ(gamesStarted, 0);
}

TEST_F(LoginFlowTest, APollingTickDuringAnotherRequestWaitsForTheNextOne) {
    login_->LoginQueryQQandWXUrl(kThirdLoginWeiXin);
    ASSERT_TRUE(queryTimer);
    // duringPost runs inside the client's post, while the password login request is still waiting
    // for its reply.
    client_.duringPost = [this] {
        clock_.Advance(3000);
        login_->QrQueryTimer();
    };
    Type("alice", "pw-alice");
    login_->StartGameLogin();
    EXPECT_EQ(gamesStarted, 1);
    // The tick during the login request was skipped rather than queued; the tick after it polls as
    // usual.
    EXPECT_EQ(Requests("/v1/get_third_login_result"), 0);
    clock_.Advance(3000);
    login_->QrQueryTimer();
    EXPECT_EQ(Requests("/v1/get_third_login_result"), 1);
}
