// The account forms' models: every input check with its text and focus, and registration,
// phone registration, password change and real-name binding against the reference service.
#include <gtest/gtest.h>

#include "account_fixture.h"

using namespace ostra;
using namespace ostra::account;
using view::AccountForm;

namespace {

// Reuses the account-service fixture's members (forms_, prompt_, server_, view_, state_, login_,
// http_, clock_, gamesStarted) and adds a helper that consumes the recorded prompt boxes.
class AccountFormsTest : public test::AccountServiceTest {
  protected:
    // The only box shown since the last call: its title and text.
    QString OnlyBox() {
        // When the count is not exactly one, a marker such as "<0 boxes: >" or "<2 boxes: a|b>" is
        // returned instead, so the failing comparison shows what was raised; in that case the
        // boxes are left in place.
        if (prompt_.boxes.size() != 1)
            return QStringLiteral("<%1 boxes: %2>")
                .arg(prompt_.boxes.size())
                .arg(BoxTexts().join('|'));
        const QString box = prompt_.boxes[0].title + u'/' + prompt_.boxes[0].text;
        // Clearing makes each call see only the boxes raised since the previous call, which is why
        // the checks right after it can expect zero boxes.
        prompt_.boxes.clear();
        return box;
    }
};

// One table row: the input values in the order the test assigns them to the form's fields, the
// expected box and the expected focus target.
struct CheckRow {
    QStringList fields;
    const char* box;    // "title/text", or empty when the check passes
    const char* focus;  // control the focus goes to
};

}  // namespace

// The rows pin the order of the checks: account empty, account length, password empty, password
// length, then the match of the two passwords. " abc " fails and " abcd " passes, so lengths are
// taken after trimming and four characters are enough. "ABCD" against "abcd" fails, so the
// comparison is case-sensitive.
TEST_F(AccountFormsTest, NewAccountChecks) {
    TNewAccountForm& form = forms_->NewAccount();
    const CheckRow rows[] = {
        {{"  ", "abcd", "abcd"}, "提示信息/账号必须输入！", "edID"},
        {{" abc ", "abcd", "abcd"}, "提示信息/账号长度必须大于4位！", "edID"},
        {{"abcd", " ", " "}, "提示信息/密码不可为空！", "edPwd"},
        {{"abcd", "abc", "abc"}, "提示信息/密码长度必须大于4位！", "edPwd"},
        {{"abcd", "abcd", "abcde"}, "提示信息/两次密码输入不一致！", "edPwd"},
        {{"abcd", "abcd", "ABCD"}, "提示信息/两次密码输入不一致！", "edPwd"},
        {{" abcd ", "abcd", "abcd"}, "", ""},
    };
    for (const CheckRow& row : rows) {
        form.edID = row.fields[0];
        form.edPwd = row.fields[1];
        form.edPwd1 = row.fields[2];
        // Focus is cleared before each row, so the passing row's empty expected focus shows that
        // CheckInput moves no focus on success.
        form.FocusControl.clear();
        // CheckInput returns true exactly when the row expects no box; an empty box string tests
        // as *row.box == 0.
        EXPECT_EQ(form.CheckInput(), *row.box == 0);
        if (*row.box) {
            EXPECT_EQ(OnlyBox(), QString::fromUtf8(row.box));
        }
        EXPECT_EQ(form.FocusControl, row.focus);
    }
    // A Chinese name is refused before anything is sent.
    form.edID = QStringLiteral("玩家abcd");
    // Both passwords are set so that only the account text can fail; the refusal has a different
    // title from CheckInput's boxes, and the empty server log shows that no request was made.
    form.edPwd = form.edPwd1 = "abcd";
    form.sbOKClick();
    EXPECT_EQ(OnlyBox(), "提示/账号不支持中文.");
    EXPECT_EQ(form.FocusControl, "edID");
    EXPECT_TRUE(server_->Log().isEmpty());
}

TEST_F(AccountFormsTest, RegistrationLeavesThePlayerLoggedOutWithTheNewName) {
    // The fake view reports this size for the form, and ShowNewAccount centres the form from it.
    view_.formSize[AccountForm::NewAccount] = QSize(301, 201);
    forms_->ShowNewAccount(nullptr);
    ASSERT_EQ(view_.shownForms.size(), 1);
    EXPECT_EQ(view_.shownForms[0].second, QPoint(383, 230));  // 100 + (867 - 301) / 2, ...
    TNewAccountForm& form = forms_->NewAccount();
    EXPECT_TRUE(form.Showing);
    int closed = 0;
    // Counts the form's closed events, so the test can show that one successful registration
    // closes the form exactly once.
    form.events.closed = [&] { ++closed; };

    form.edID = "dave";
    form.edPwd = form.edPwd1 = "pw-dave";
    form.edName = QStringLiteral("大卫");
    form.EditNo = "110101199003070000";
    form.sbOKClick();
    EXPECT_EQ(OnlyBox(), "提示/注册成功。");
    EXPECT_EQ(prompt_.boxes.size(), 0);
    const auto dave = server_->Account("dave");
    ASSERT_TRUE(dave);
    EXPECT_EQ(dave->password, "pw-dave");
    EXPECT_EQ(dave->truename, QStringLiteral("大卫"));
    // The login state takes the new account name and the uid from the server's record, but the
    // user id stays empty, so the player is not logged in.
    EXPECT_EQ(state_.login.g_sAccount, "dave");
    EXPECT_EQ(state_.login.g_sUid, dave->uid);
    EXPECT_TRUE(state_.login.g_sUserId.isEmpty());
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(form.Showing);
    EXPECT_TRUE(form.edID.isEmpty() && form.edPwd.isEmpty() && form.edName.isEmpty());
    EXPECT_EQ(form.EditNo, "110101199003070000");  // closing leaves the card number

    // A second attempt with the same id is refused as a duplicate; edName is now empty and EditNo
    // still holds the card number.
    form.edID = "dave";
    form.edPwd = form.edPwd1 = "pw-dave";
    form.sbOKClick();
    EXPECT_EQ(OnlyBox(), "提示/注册失败，账号已存在");

    // The fields still hold the refused "dave" input because only success closes and clears the
    // form. With the transfer stopped, the reason text depends on the failure, so only the prefix
    // is compared.
    http_.Stop();
    form.sbOKClick();
    ASSERT_EQ(prompt_.boxes.size(), 1);
    EXPECT_TRUE(prompt_.boxes[0].text.startsWith("注册失败, 原因:"));
}

// The rows pin the checks: phone empty, phone length (ten digits fail, eleven pass), code empty,
// and only then the digits check, which uses a different title. Here edPwd holds the code and
// EditPasswd the chosen password.
TEST_F(AccountFormsTest, PhoneRegistrationWithItsCodeCountdown) {
    TPhoneRegAccountForm& form = forms_->PhoneRegAccount();
    EXPECT_EQ(form.SendRegPhoneBtnHint, "发送");
    const CheckRow rows[] = {
        {{" ", "1"}, "提示信息/手机号必须输入！", "edID"},
        {{"1380000000", "1"}, "提示信息/手机号长度必须大于11位！", "edID"},
        {{"13800000002", "  "}, "提示信息/密码不可为空！", "edPwd"},
        {{"1380000000a", "1"}, "提示/手机号必须是数字.", "edID"},
    };
    // Unlike the new-account table, every row goes through sbOKClick and expects a box; the empty
    // server log afterwards shows that no row reached the service.
    for (const CheckRow& row : rows) {
        form.edID = row.fields[0];
        form.edPwd = row.fields[1];
        form.FocusControl.clear();
        form.sbOKClick();
        EXPECT_EQ(OnlyBox(), QString::fromUtf8(row.box));
        EXPECT_EQ(form.FocusControl, row.focus);
    }
    EXPECT_TRUE(server_->Log().isEmpty());

    form.edID = "13800000002";
    // The code must now be recorded by the server; on failure the streamed box texts tell why.
    form.SendRegPhoneBtnClick();
    const QString code = server_->PhoneCode("13800000002");
    ASSERT_FALSE(code.isEmpty()) << BoxTexts().join('|').toStdString();
    EXPECT_FALSE(form.SendRegPhoneBtnEnabled);
    EXPECT_EQ(form.SendRegPhoneBtnCaption, "60");
    EXPECT_TRUE(form.Timer1.isActive());
    // The caption follows the fake clock rather than the number of ticks: after 1000 ms one tick
    // shows 60 - 1 = 59, and the next single tick after 59000 more ms ends the countdown, where a
    // per-tick count would show 58.
    clock_.Advance(1000);
    form.Timer1Timer();
    EXPECT_EQ(form.SendRegPhoneBtnCaption, "59秒后");
    clock_.Advance(59000);  // the countdown has reached its end
    form.Timer1Timer();
    EXPECT_EQ(form.SendRegPhoneBtnCaption, "发送");
    EXPECT_TRUE(form.SendRegPhoneBtnEnabled);
    EXPECT_FALSE(form.Timer1.isActive());

    // Picks a code that always differs from the real one: "111111" when the server's code happens
    // to be "000000".
    form.edPwd = "000000" == code ? "111111" : "000000";
    form.EditPasswd = "pw-phone";
    form.sbOKClick();
    EXPECT_EQ(OnlyBox(), "提示/验证码错误");
    form.edPwd = code;
    form.sbOKClick();
    // The phone registration's success box uses its own title, unlike the other boxes in this
    // form.
    EXPECT_EQ(OnlyBox(), "账号注册/注册成功。");
    const auto account = server_->Account("13800000002");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->password, "pw-phone");
    EXPECT_EQ(state_.login.g_sAccount, "13800000002");
    EXPECT_EQ(state_.login.g_sSmallId, account->smallId);

    // The new account logs in with its password.
    view_.accountText = "13800000002";
    view_.passwordText = "pw-phone";
    login_->StartGameLogin();
    EXPECT_EQ(gamesStarted, 1);
}

// Every box uses the same title, and btnOKEnabled stays true after an input error. " pw " against
// "pw" is refused as unchanged, so the old password is trimmed before the comparison, and "new"
// against "NEW" shows that the new passwords are compared case-sensitively. The rows' focus column
// is not checked here.
TEST_F(AccountFormsTest, ChangePasswordChecksAndChange) {
    TChangePasswordForm& form = forms_->ChangePassword();
    const CheckRow rows[] = {
        {{" ", "a", "b", "b"}, "提示/帐号必须输入", ""},
        {{"alice", " ", "b", "b"}, "提示/旧密码必须输入", ""},
        {{"alice", "a", " ", " "}, "提示/两次新密码必须输入且必须保持一致", ""},
        {{"alice", "a", "new", "NEW"}, "提示/两次新密码必须输入且必须保持一致", ""},
        {{"alice", " pw ", "pw", "pw"}, "提示/密码修改时新旧密码不能完全一致", ""},
    };
    for (const CheckRow& row : rows) {
        form.edtID = row.fields[0];
        form.edtOld = row.fields[1];
        form.edtNew = row.fields[2];
        form.edtNew1 = row.fields[3];
        form.btnOKClick();
        EXPECT_EQ(OnlyBox(), QString::fromUtf8(row.box));
        EXPECT_TRUE(form.btnOKEnabled);
    }

    view_.formSize[AccountForm::ChangePassword] = QSize(320, 240);
    // The hook runs while ShowChangePassword is showing the form. A wrong old password raises a
    // box and disables OK; the retry with the right one then changes the password.
    view_.onShowForm = [&](AccountForm) {
        form.edtID = "alice";
        form.edtOld = "wrong";
        form.edtNew = form.edtNew1 = "pw-new";
        form.btnOKClick();
        EXPECT_EQ(OnlyBox(), "提示/旧密码错误");
        EXPECT_FALSE(form.btnOKEnabled);  // until the form is closed
        form.edtOld = "pw-alice";
        form.btnOKClick();
    };
    forms_->ShowChangePassword();
    // The wrong-password box was consumed inside the hook, so only the success box is left once
    // ShowChangePassword returns.
    EXPECT_EQ(OnlyBox(), "提示/密码修改成功");
    EXPECT_EQ(prompt_.boxes.size(), 0);
    EXPECT_EQ(server_->Account("alice")->password, "pw-new");
    EXPECT_FALSE(form.Showing);
    EXPECT_TRUE(form.btnOKEnabled);
    EXPECT_TRUE(form.edtID.isEmpty() && form.edtNew.isEmpty());
}

// Each press reports the first field that is still empty; filling the fields one at a time walks
// through all seven messages. After all are filled, no box is raised, OK stays disabled and
// nothing reaches the server, until BitBtn2Click re-enables OK and clears the answers.
TEST_F(AccountFormsTest, RecoveryChecksAndSendsNothing) {
    TGetBackPasswordForm& form = forms_->GetBackPassword();
    const QStringList texts = {"帐号不能为空",  "生日不能为空",  "问题1不能为空", "问题2不能为空",
                               "答案1不能为空", "答案2不能为空", "新密码不能为空"};
    // Pointers into the form's fields, in the same order as texts; filling order[i] after the i-th
    // box makes the next press report texts[i + 1].
    QString* order[] = {&form.edtID, &form.edBtd, &form.edQ1, &form.edQ2,
                        &form.edA1,  &form.edA2,  &form.edPwd};
    for (int i = 0; i < 7; ++i) {
        form.btnOKClick();
        EXPECT_EQ(OnlyBox(), QStringLiteral("提示/") + texts[i]);
        *order[i] = "x";
    }
    form.btnOKClick();
    EXPECT_TRUE(prompt_.boxes.isEmpty());
    EXPECT_FALSE(form.btnOKEnabled);
    EXPECT_TRUE(server_->Log().isEmpty());
    form.BitBtn2Click();
    EXPECT_TRUE(form.btnOKEnabled);
    EXPECT_TRUE(form.edA2.isEmpty());
}

TEST_F(AccountFormsTest, RealNameBindingFromTheLogin) {
    // A 51x51 form on a 100x100 window at the origin; the two centring helpers differ by one on
    // these sizes.
    view_.formSize[AccountForm::RealName] = QSize(51, 51);
    view_.geometry = QRect(0, 0, 100, 100);
    // Runs when the login shows the real-name form: an empty card id keeps the form open with a
    // box, and a filled one binds the name and closes the form.
    view_.onShowForm = [&](AccountForm form) {
        ASSERT_EQ(form, AccountForm::RealName);
        TRealNameForm* realName = forms_->RealName();
        ASSERT_TRUE(realName);
        realName->editCardName = QStringLiteral("卡罗尔 张");
        realName->EditCardId = "";
        realName->Button1Click();
        EXPECT_EQ(OnlyBox(), "提示/身份证号不能为空");
        EXPECT_TRUE(realName->Showing);
        realName->EditCardId = "110101199003070000";
        realName->Button1Click();
        EXPECT_FALSE(realName->Showing);
    };
    view_.accountText = "carol";
    view_.passwordText = "pw-carol";
    login_->StartGameLogin();
    EXPECT_EQ(OnlyBox(), "实名认证成功/已完成认证！请重新登录进入游戏");
    ASSERT_EQ(view_.shownForms.size(), 1);
    // Half the main window less half the form: 50 - 25, where centring the difference gives 24.
    EXPECT_EQ(view_.shownForms[0].second, QPoint(25, 25));
    // RealName() returns null once the binding has finished, so the form object does not outlive
    // it.
    EXPECT_EQ(forms_->RealName(), nullptr);
    const auto carol = server_->Account("carol");
    EXPECT_EQ(carol->isReal, 1);
    EXPECT_EQ(carol->truename, QStringLiteral("卡罗尔 张"));
    // Verified, and logged out: the next start logs in and goes straight to the game.
    EXPECT_TRUE(state_.login.g_sUserId.isEmpty());
    EXPECT_TRUE(state_.login.g_sSmallId.isEmpty());
    // The binding login starts no game; only the second StartGameLogin does.
    EXPECT_EQ(gamesStarted, 0);
    login_->StartGameLogin();
    EXPECT_EQ(gamesStarted, 1);
}

TEST_F(AccountFormsTest, CancellingTheRealNameFormLogsOutAndCentring) {
    // Button2Click cancels the form inside the hook; the player ends up logged out with no box and
    // no bind request.
    view_.onShowForm = [&](AccountForm) { forms_->RealName()->Button2Click(); };
    view_.accountText = "carol";
    view_.passwordText = "pw-carol";
    login_->StartGameLogin();
    EXPECT_TRUE(state_.login.g_sUserId.isEmpty());
    EXPECT_TRUE(prompt_.boxes.isEmpty());
    EXPECT_EQ(Requests("/v1/bind_name"), 0);

    // (100 - 51) / 2 = 24. In the second case 10 + (50 - 101) / 2 = 10 - 25 = -15, since C++
    // division truncates toward zero, and by halves 10 + 25 - 50 = -15, so the two helpers agree
    // here.
    EXPECT_EQ(CentredOn(QRect(0, 0, 100, 100), QSize(51, 51)), QPoint(24, 24));
    EXPECT_EQ(CentredOn(QRect(10, 10, 50, 50), QSize(101, 101)), QPoint(-15, -15));
    EXPECT_EQ(CentredByHalves(QRect(10, 10, 50, 50), QSize(101, 101)), QPoint(-15, -15));
    // A window without the form shows nothing.
    view_.forms = false;
    forms_->ShowPhoneRegAccount();
    EXPECT_FALSE(forms_->PhoneRegAccount().Showing);
}
