/*
 * Builds the two registration windows on TFormWindow, neither of them modal. Each constructor
 * binds its edits to the model's fields with length limits, binds its buttons to the model's
 * handlers and lays the controls out. The phone window also overrides Refresh to carry the
 * send-code button's caption and hint, which the base binding does not cover.
 */
#include "ui/forms/registration_windows.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/forms/form_style.h"

namespace ostra::ui {

namespace {

// Used for the account edits in both windows, the phone number edit included.
constexpr int kAccountLength = 20;
// Used for the password edits of the account form and the code edit of the phone form; PwdNote's
// text shows the same number.
constexpr int kPasswordLength = 10;
// Used for the phone form's password, which allows more characters than the account form's.
constexpr int kNewPasswordLength = 32;

}  // namespace

// The close box and Escape run BtnCancel's handler; false keeps the window non-modal, so ShowAt
// returns at once.
TFrmNewAccount::TFrmNewAccount(account::TNewAccountForm& model, QWidget* parent)
    : TFormWindow(
          model, [&model] { model.BtnCancelClick(); }, false, parent) {
    setObjectName(QStringLiteral("FrmNewAccount"));
    setWindowTitle(QStringLiteral("注册新帐号"));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    edID = BindEdit(QStringLiteral("edID"), model.edID, kAccountLength);
    edPwd = BindEdit(QStringLiteral("edPwd"), model.edPwd, kPasswordLength, true);
    edPwd1 = BindEdit(QStringLiteral("edPwd1"), model.edPwd1, kPasswordLength, true);
    edName = BindEdit(QStringLiteral("edName"), model.edName);
    EditNo = BindEdit(QStringLiteral("EditNo"), model.EditNo);
    PwdNote = new QLabel(QStringLiteral("最大长度10"), this);
    PwdNote->setObjectName(QStringLiteral("PwdNote"));
    PwdNote->setStyleSheet(QStringLiteral("color: #9AA3B8;"));

    // One page: the phone page of the same control is never reachable from here.
    RegPage = new QTabWidget(this);
    RegPage->setObjectName(QStringLiteral("RegPage"));
    // The page is made without a parent; addTab then makes the tab widget its parent.
    auto* page = new QWidget;
    auto* form = MakeFormLayout(page);
    form->setContentsMargins(14, 16, 18, 12);
    form->addRow(QStringLiteral("帐号:"), edID);
    form->addRow(QStringLiteral("密码:"), MakeFieldRow(edPwd, PwdNote));
    form->addRow(QStringLiteral("确认密码:"), edPwd1);
    form->addRow(QStringLiteral("姓名:"), edName);
    form->addRow(QStringLiteral("身份证号:"), EditNo);
    RegPage->addTab(page, QStringLiteral("普通账号"));
    // With a fixed height, the layout can neither stretch nor shrink the tab control.
    RegPage->setFixedHeight(230);

    sbOK = BindButton(
        MakeButton(QStringLiteral("sbOK"), QStringLiteral("确定"), this, true),
        [&model] { model.sbOKClick(); }, &model.sbOKEnabled);
    BtnCancel = BindButton(
        MakeButton(QStringLiteral("BtnCancel"), QStringLiteral("取消"), this),
        [&model] { model.BtnCancelClick(); }, &model.BtnCancelEnabled);

    auto* content = new QVBoxLayout;
    content->addWidget(RegPage);
    FinishDialog(*this, content, sbOK, BtnCancel, {329, 300}, {10, 10, 10, 12});
}

TFrmPhoneRegAccount::TFrmPhoneRegAccount(account::TPhoneRegAccountForm& model, QWidget* parent)
    : TFormWindow(
          model, [&model] { model.BtnCancelClick(); }, false, parent),
      model_(model) {
    setObjectName(QStringLiteral("FrmPhoneRegAccount"));
    setWindowTitle(QStringLiteral("手机账号注册"));

    edID = BindEdit(QStringLiteral("edID"), model.edID, kAccountLength);
    // This is only a hint to input methods; letters typed on a keyboard are still accepted.
    edID->setInputMethodHints(Qt::ImhDigitsOnly);
    edPwd = BindEdit(QStringLiteral("edPwd"), model.edPwd, kPasswordLength);
    EditPasswd = BindEdit(QStringLiteral("EditPasswd"), model.EditPasswd, kNewPasswordLength, true);
    // The caption starts as the model's; Refresh rewrites it and the tooltip whenever the model
    // changes.
    SendRegPhoneBtn = BindButton(
        MakeButton(QStringLiteral("SendRegPhoneBtn"), model.SendRegPhoneBtnCaption, this),
        [&model] { model.SendRegPhoneBtnClick(); }, &model.SendRegPhoneBtnEnabled);
    SendRegPhoneBtn->setMinimumWidth(72);

    GroupBox = new QGroupBox(QStringLiteral("注册账号"), this);
    GroupBox->setObjectName(QStringLiteral("GroupBox1"));
    auto* form = MakeFormLayout(GroupBox);
    form->setContentsMargins(14, 14, 16, 12);
    form->addRow(QStringLiteral("手机号"), MakeFieldRow(edID, SendRegPhoneBtn));
    form->addRow(QStringLiteral("验证码"), edPwd);
    form->addRow(QStringLiteral("设置密码"), EditPasswd);

    // Unlike the account form, these two buttons get no enabled flags, so they stay enabled.
    sbOK = BindButton(MakeButton(QStringLiteral("sbOK"), QStringLiteral("确定"), this, true),
                      [&model] { model.sbOKClick(); });
    BtnCancel = BindButton(MakeButton(QStringLiteral("BtnCancel"), QStringLiteral("取消"), this),
                           [&model] { model.BtnCancelClick(); });

    auto* content = new QVBoxLayout;
    content->addWidget(GroupBox);
    FinishDialog(*this, content, sbOK, BtnCancel, {330, 210}, {12, 10, 12, 12});
    // Pushes the model's caption and hint into the send button now, so they are in place before
    // the first ShowAt.
    Refresh();
}

void TFrmPhoneRegAccount::Refresh() {
    // The base version runs first for the edits and enabled flags; then this override adds what
    // the base does not bind.
    TFormWindow::Refresh();
    SendRegPhoneBtn->setText(model_.SendRegPhoneBtnCaption);
    SendRegPhoneBtn->setToolTip(model_.SendRegPhoneBtnHint);
}

}  // namespace ostra::ui
