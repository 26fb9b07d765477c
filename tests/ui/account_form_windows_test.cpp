// The account forms' windows offscreen, driven through their widgets: captions, labels, limits
// and masks; the input checks' boxes and where they put the focus; placement centred on the
// main window; registration against the reference service; the modal forms' submit button and
// the game link's closing and enabling; the real-name window's life.
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include "form_windows_fixture.h"

using namespace ostra;
using view::AccountForm;
using view::ViewForm;

namespace {

// Adds the two helpers the account-form tests need on top of the shared fixture: finding the label
// a form layout gives an edit, and typing into edits the way a player would.
class AccountWindowsTest : public test::FormWindowsTest {
  protected:
    // The label the form layout shows before `field` (alone or in a row of its own).
    static QString LabelOf(QWidget* field) {
        // Searches every form layout under the field's top-level window and returns the first row
        // whose field matches. It returns an empty string when the field sits in no form row, or
        // when that row's label is missing or is not a QLabel.
        for (QFormLayout* form : field->window()->findChildren<QFormLayout*>())
            for (int row = 0; row < form->rowCount(); ++row) {
                // Rows that span both columns have no field item, so itemAt gives null here and
                // the row is skipped.
                QLayoutItem* item = form->itemAt(row, QFormLayout::FieldRole);
                QLayout* inner = item ? item->layout() : nullptr;
                // The field may be the row's widget itself, or a direct member of a nested layout
                // such as an edit with a note beside it. indexOf only sees that layout's own
                // items, not deeper layouts.
                if (!item || (item->widget() != field && !(inner && inner->indexOf(field) >= 0)))
                    continue;
                QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole);
                // The label item may be a spacer or a layout with no widget. qobject_cast of a
                // null pointer gives null, so those rows give an empty label.
                auto* l = label ? qobject_cast<QLabel*>(label->widget()) : nullptr;
                return l ? l->text() : QString();
            }
        return {};
    }

    // Types each text into its edit as the player would (emptying it first); characters the
    // test keyboard has no key for go in as an input method would put them.
    static void Type(const QList<std::pair<QLineEdit*, QString>>& texts) {
        for (const auto& [edit, text] : texts) {
            // Clearing first keeps one row's text from running into the next row's.
            edit->clear();
            // ASCII goes through real key clicks, so maxLength and the edit's key handling apply
            // just as for a keystroke. Other characters, such as the Chinese names, are inserted
            // directly.
            for (QChar c : text)
                if (c.unicode() < 0x80)
                    QTest::keyClick(edit, c.toLatin1());
                else
                    edit->insert(c);
        }
    }
};

// What one edit should look like: its form label in UTF-8, its length limit, and whether it echoes
// as a password.
struct EditSpec {
    QLineEdit* edit;
    const char* label;
    int maxLength;  // 32767: the toolkit's own
    bool masked;
};

// The label lookup is passed in because LabelOf is a protected member of the fixture and this free
// function lies outside it. The trace names the edit's objectName, so a failure says which edit
// broke.
void ExpectEdits(const QList<EditSpec>& specs, const std::function<QString(QWidget*)>& labelOf) {
    for (const EditSpec& s : specs) {
        SCOPED_TRACE(s.edit->objectName().toStdString());
        EXPECT_EQ(labelOf(s.edit), QString::fromUtf8(s.label));
        EXPECT_EQ(s.edit->maxLength(), s.maxLength);
        // Only Password echo counts as masked. Any other echo mode, NoEcho included, reads as
        // unmasked.
        EXPECT_EQ(s.edit->echoMode() == QLineEdit::Password, s.masked);
    }
}

}  // namespace

TEST_F(AccountWindowsTest, NewAccountWindowAndItsChecks) {
    ui::TFrmNewAccount& w = *host_->FrmNewAccount;
    EXPECT_EQ(w.windowTitle(), "注册新帐号");
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(w.isModal());
    EXPECT_EQ(w.size(), QSize(329, 300));
    EXPECT_EQ(w.RegPage->height(), 230);
    // ASSERT rather than EXPECT, because the next line reads tab 0.
    ASSERT_EQ(w.RegPage->count(), 1);
    EXPECT_EQ(w.RegPage->tabText(0), "普通账号");
    ExpectEdits({{w.edID, "帐号:", 20, false},
                 {w.edPwd, "密码:", 10, true},
                 {w.edPwd1, "确认密码:", 10, true},
                 {w.edName, "姓名:", 32767, false},
                 {w.EditNo, "身份证号:", 32767, false}},
                &LabelOf);
    EXPECT_EQ(w.PwdNote->text(), "最大长度10");
    EXPECT_EQ(w.sbOK->text(), "确定");
    EXPECT_TRUE(w.sbOK->isDefault());
    EXPECT_EQ(w.BtnCancel->text(), "取消");

    app_->ShowNewAccount();
    // Centred: 100 + (867 - 329) / 2, 100 + (461 - 300) / 2.
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.pos(), QPoint(369, 180));

    // The limits hold what is typed.
    Type({{w.edID, QString(25, u'a')}, {w.edPwd, QString(12, u'p')}});
    // The model mirrors the widgets: 25 typed 'a's come out as 20 because of the edit's limit of
    // 20, and 12 'p's come out as 10.
    EXPECT_EQ(app_->AccountForms().NewAccount().edID, QString(20, u'a'));
    EXPECT_EQ(app_->AccountForms().NewAccount().edPwd, QString(10, u'p'));

    // Each row passes the checks before its failing one, so the rows together pin down the order
    // of the checks. Since "abcd" gets past the account checks in the later rows, four characters
    // are accepted as an account. " abc " is five characters yet fails on length, so the account
    // is trimmed before it is measured.
    struct Row {
        const char* id;
        const char* pwd;
        const char* pwd1;
        const char* box;
        const char* focus;
    } rows[] = {
        {"  ", "abcd", "abcd", "提示信息/账号必须输入！", "edID"},
        {" abc ", "abcd", "abcd", "提示信息/账号长度必须大于4位！", "edID"},
        {"abcd", "abc", "abc", "提示信息/密码长度必须大于4位！", "edPwd"},
        {"abcd", "abcd", "abcde", "提示信息/两次密码输入不一致！", "edPwd"},
        {"玩家abcd", "abcd", "abcd", "提示/账号不支持中文.", "edID"},
    };
    for (const Row& row : rows) {
        Type({{w.edID, QString::fromUtf8(row.id)},
              {w.edPwd, QString::fromUtf8(row.pwd)},
              {w.edPwd1, QString::fromUtf8(row.pwd1)}});
        // Focus is moved off the edits before submitting. Otherwise it would stay in edPwd1, where
        // typing ended, and the expected focus would not prove that the check moved it.
        w.edName->setFocus();
        QTest::mouseClick(w.sbOK, Qt::LeftButton);
        // TakeBoxes also empties the record, so each row sees only its own box: exactly one box
        // per refused submit.
        EXPECT_EQ(TakeBoxes(), QStringList{QString::fromUtf8(row.box)});
        EXPECT_EQ(FocusName(w), row.focus);
    }
    // The service log stays empty: none of the refused submits sent a request.
    EXPECT_EQ(accounts_->Log().size(), 0);

    // Escape is the cancel button: the form closes and empties its fields.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.edID->text().isEmpty());
    EXPECT_TRUE(app_->AccountForms().NewAccount().edPwd1.isEmpty());
}

TEST_F(AccountWindowsTest, NewAccountRegistersThroughTheService) {
    ui::TFrmNewAccount& w = *host_->FrmNewAccount;
    app_->ShowNewAccount();
    // The name goes in through insert, since it is not ASCII.
    Type({{w.edID, "dave1"}, {w.edPwd, "pw123"}, {w.edPwd1, "pw123"}, {w.edName, "大卫"}});
    // Enter presses the default button.
    QTest::keyClick(w.edPwd1, Qt::Key_Return);
    EXPECT_EQ(TakeBoxes(), QStringList{"提示/注册成功。"});
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.edID->text().isEmpty());
    // The new account becomes the login account, but the user id stays empty: registering does not
    // log in.
    EXPECT_EQ(app_->State().login.g_sAccount, "dave1");
    EXPECT_TRUE(app_->State().login.g_sUserId.isEmpty());

    // The game link closes the form, or enables its button again.
    app_->ShowNewAccount();
    EXPECT_TRUE(w.isVisible());
    // The model's flag is cleared first, so the check shows that EnableFormSubmit from the view
    // turns the button back on.
    app_->AccountForms().NewAccount().sbOKEnabled = false;
    main_->View().EnableFormSubmit(ViewForm::NewAccount);
    EXPECT_TRUE(w.sbOK->isEnabled());
    main_->View().CloseForm(ViewForm::NewAccount);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(AccountWindowsTest, PhoneRegistrationWindow) {
    ui::TFrmPhoneRegAccount& w = *host_->FrmPhoneRegAccount;
    EXPECT_EQ(w.windowTitle(), "手机账号注册");
    EXPECT_EQ(w.GroupBox->title(), "注册账号");
    // Unlike the new-account form, the code edit is not masked. Only the password is, with a limit
    // of 32.
    ExpectEdits({{w.edID, "手机号", 20, false},
                 {w.edPwd, "验证码", 10, false},
                 {w.EditPasswd, "设置密码", 32, true}},
                &LabelOf);
    EXPECT_EQ(w.SendRegPhoneBtn->text(), "发送");
    EXPECT_EQ(w.SendRegPhoneBtn->toolTip(), "发送");
    EXPECT_TRUE(w.sbOK->isDefault());

    app_->ShowPhoneRegAccount();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isModal());
    // Centred on the 867×461 main window at (100, 100) using the form's own size, so no size is
    // fixed here.
    EXPECT_EQ(w.pos(), QPoint(100 + (867 - w.width()) / 2, 100 + (461 - w.height()) / 2));

    // "13800000001" (11 digits) passes the length check. "1380000000a" is also 11 characters but
    // fails as not numeric, so length is checked before digits. The 10-digit row fails on length.
    struct Row {
        const char* phone;
        const char* code;
        const char* box;
        const char* focus;
    } rows[] = {
        {" ", "1234", "提示信息/手机号必须输入！", "edID"},
        {"1380000000", "1234", "提示信息/手机号长度必须大于11位！", "edID"},
        {"13800000001", " ", "提示信息/密码不可为空！", "edPwd"},
        {"1380000000a", "1234", "提示/手机号必须是数字.", "edID"},
    };
    for (const Row& row : rows) {
        Type({{w.edID, row.phone}, {w.edPwd, row.code}});
        // Same reason as in the new-account rows: focus starts away from the edits the checks can
        // point at.
        w.EditPasswd->setFocus();
        QTest::mouseClick(w.sbOK, Qt::LeftButton);
        EXPECT_EQ(TakeBoxes(), QStringList{QString::fromUtf8(row.box)});
        EXPECT_EQ(FocusName(w), row.focus);
    }

    // The code countdown shows on the send button and gives it back after 60 seconds.
    account::TPhoneRegAccountForm& model = app_->AccountForms().PhoneRegAccount();
    model.SendRegPhoneBtnEnabled = false;
    // The countdown ends 60000 ms from now. After 1500 ms, 58500 ms remain and the button shows
    // 58, so part-seconds are dropped. The timer handler is called directly, with no real timer
    // waiting.
    model.FPhoneRegTickCount = clock_.TickMs() + 60000;
    clock_.Advance(1500);
    model.Timer1Timer();
    EXPECT_EQ(w.SendRegPhoneBtn->text(), "58秒后");
    EXPECT_FALSE(w.SendRegPhoneBtn->isEnabled());
    // At 61500 ms the end has passed, so the handler restores the caption and enables the button.
    clock_.Advance(60000);
    model.Timer1Timer();
    EXPECT_EQ(w.SendRegPhoneBtn->text(), "发送");
    EXPECT_TRUE(w.SendRegPhoneBtn->isEnabled());

    // The edit still holds the last row's phone number.
    QTest::mouseClick(w.BtnCancel, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    // Closing this form keeps what was typed.
    EXPECT_EQ(w.edID->text(), "1380000000a");
}

TEST_F(AccountWindowsTest, ChangePasswordIsModalAndKeepsAFailedSubmitDisabled) {
    ui::TFRMChangePWD& w = *host_->FRMChangePWD;
    EXPECT_EQ(w.windowTitle(), "修改密码");
    ExpectEdits({{w.edtID, "帐号", 32767, false},
                 {w.edtOld, "旧密码", 10, true},
                 {w.edtNew, "新密码", 10, true},
                 {w.edtNew1, "确认新密码", 10, true}},
                &LabelOf);
    EXPECT_EQ(w.btnOK->text(), "提交");
    EXPECT_TRUE(w.btnOK->isDefault());
    EXPECT_EQ(w.BitBtn2->text(), "取消");

    // Proves the callback actually ran while the modal window was up.
    bool ran = false;
    // Scheduled before ShowChangePassword, because that call runs the modal loop and does not
    // return until the window closes. The zero timer fires inside that loop.
    OnModal([&](QDialog& d) {
        ran = true;
        EXPECT_EQ(&d, &w);
        EXPECT_EQ(w.pos(), QPoint(100 + (867 - w.width()) / 2, 100 + (461 - w.height()) / 2));
        struct Row {
            const char* id;
            const char* old;
            const char* fresh;
            const char* again;
            // Row three differs only in case, so the comparison is case-sensitive. Row four is
            // refused as "same", so the old password is trimmed before it is compared with the new
            // one.
            const char* box;
        } rows[] = {
            {" ", "a", "b", "b", "提示/帐号必须输入"},
            {"alice", " ", "b", "b", "提示/旧密码必须输入"},
            {"alice", "old1", "new1", "NEW1", "提示/两次新密码必须输入且必须保持一致"},
            {"alice", " same ", "same", "same", "提示/密码修改时新旧密码不能完全一致"},
        };
        for (const Row& row : rows) {
            Type({{w.edtID, row.id},
                  {w.edtOld, row.old},
                  {w.edtNew, row.fresh},
                  {w.edtNew1, row.again}});
            QTest::mouseClick(w.btnOK, Qt::LeftButton);
            EXPECT_EQ(TakeBoxes(), QStringList{QString::fromUtf8(row.box)});
            // Checks that fail locally leave the button enabled, unlike a request the service
            // refuses.
            EXPECT_TRUE(w.btnOK->isEnabled());
        }
        // A wrong old password: the service refuses, and "提交" stays disabled until the
        // game link enables it.
        Type(
            {{w.edtID, "alice"}, {w.edtOld, "wrong"}, {w.edtNew, "pw-new"}, {w.edtNew1, "pw-new"}});
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
        EXPECT_EQ(TakeBoxes(), QStringList{"提示/旧密码错误"});
        // The refused request leaves the button disabled, and only the link's EnableFormSubmit
        // turns it back on.
        EXPECT_FALSE(w.btnOK->isEnabled());
        main_->View().EnableFormSubmit(ViewForm::ChangePassword);
        EXPECT_TRUE(w.btnOK->isEnabled());
        // The right one: changed, and the form closes.
        Type({{w.edtOld, "pw-alice"}});
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
        EXPECT_EQ(TakeBoxes(), QStringList{"提示/密码修改成功"});
        // A success closes the window inside the loop, so OnModal has nothing left to reject.
        EXPECT_FALSE(w.isVisible());
    });
    app_->ShowChangePassword();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(w.isVisible());
    // After the loop, the old password has been emptied.
    EXPECT_TRUE(w.edtOld->text().isEmpty());
}

TEST_F(AccountWindowsTest, GetBackPasswordChecksInOrderAndWaitsForTheLink) {
    ui::TfrmGetBackPwd& w = *host_->frmGetBackPwd;
    EXPECT_EQ(w.windowTitle(), "找回密码");
    // None of these edits has a limit or a mask, not even the new password.
    ExpectEdits({{w.edtID, "帐号", 32767, false},
                 {w.edBtd, "生日", 32767, false},
                 {w.edQ1, "问题一", 32767, false},
                 {w.edA1, "答案一", 32767, false},
                 {w.edQ2, "问题二", 32767, false},
                 {w.edA2, "答案二", 32767, false},
                 {w.edPwd, "新的密码", 32767, false}},
                &LabelOf);

    // The checks run question two before answer one, which is not the order the edits appear in.
    OnModal([&](QDialog&) {
        // Filled one by one in the order of the checks, each box names the next empty one.
        const std::pair<QLineEdit*, const char*> order[] = {
            {w.edtID, "帐号不能为空"},  {w.edBtd, "生日不能为空"}, {w.edQ1, "问题1不能为空"},
            {w.edQ2, "问题2不能为空"},  {w.edA1, "答案1不能为空"}, {w.edA2, "答案2不能为空"},
            {w.edPwd, "新密码不能为空"}};
        for (const auto& [edit, text] : order) {
            QTest::mouseClick(w.btnOK, Qt::LeftButton);
            EXPECT_EQ(TakeBoxes(), QStringList{QStringLiteral("提示/") + QString::fromUtf8(text)});
            // keyClicks appends without clearing, so each edit keeps its "x" for the rest of the
            // loop.
            QTest::keyClicks(edit, "x");
        }
        // With every field filled there is no box, and the button stays disabled until the link
        // enables it.
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
        EXPECT_TRUE(TakeBoxes().isEmpty());
        EXPECT_FALSE(w.btnOK->isEnabled());
        main_->View().EnableFormSubmit(ViewForm::GetBackPassword);
        EXPECT_TRUE(w.btnOK->isEnabled());
        // Closing through the link ends the modal loop, which lets ShowGetBackPassword return.
        main_->View().CloseForm(ViewForm::GetBackPassword);
    });
    app_->ShowGetBackPassword();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.edPwd->text().isEmpty());
}

TEST_F(AccountWindowsTest, RealNameWindowLivesWhileItsFormIsShown) {
    // The host knows the window size before any window exists.
    EXPECT_EQ(host_->FormSize(AccountForm::RealName), QSize(288, 160));
    // Login state is set so that cancelling can be seen to clear it.
    app_->State().login.g_sUserId = "u1";
    app_->State().login.g_sSmallId = "s1";
    bool ran = false;
    OnModal([&](QDialog& d) {
        ran = true;
        auto* w = qobject_cast<ui::TFrmRealName*>(&d);
        // An ASSERT here only leaves the lambda; OnModal then rejects the window.
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), "实名认证");
        EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(w->size(), QSize(288, 160));
        // By halves: 100 + 867 div 2 - 288 div 2, 100 + 461 div 2 - 160 div 2.
        EXPECT_EQ(w->pos(), QPoint(389, 250));
        EXPECT_TRUE(w->Notice->text().startsWith("按文化部《网络游戏管理暂行办法》要求"));
        EXPECT_EQ(LabelOf(w->EditCardId), "身份证号:");
        EXPECT_EQ(LabelOf(w->editCardName), "真实姓名:");
        EXPECT_EQ(w->Button1->text(), "确认");
        EXPECT_EQ(w->Button2->text(), "取消");
        Type({{w->editCardName, QStringLiteral("张三")}});
        // The model's field follows what is typed into the widget.
        EXPECT_EQ(app_->AccountForms().RealName()->editCardName, "张三");
        QTest::mouseClick(w->Button2, Qt::LeftButton);
        EXPECT_FALSE(w->isVisible());
    });
    // Returns only once the modal window has closed.
    app_->AccountForms().ShowRealNameForm();
    EXPECT_TRUE(ran);
    // The window is destroyed, not just hidden: the model drops its pointer and no window of this
    // type remains under the main window.
    EXPECT_EQ(app_->AccountForms().RealName(), nullptr);
    EXPECT_TRUE(main_->findChildren<ui::TFrmRealName*>().isEmpty());
    // Cancelled, and logged out all the same.
    EXPECT_TRUE(app_->State().login.g_sUserId.isEmpty());
    EXPECT_TRUE(app_->State().login.g_sSmallId.isEmpty());
}
