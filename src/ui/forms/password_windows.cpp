#include "ui/forms/password_windows.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/forms/form_style.h"

namespace ostra::ui {

namespace {

constexpr int kPasswordLength = 10;

// Fields above, the two buttons at the bottom right.
void DialogLayout(QWidget* w, QLayout* fields, QPushButton* ok, QPushButton* cancel) {
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(18, 16, 18, 12);
    layout->setSpacing(12);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(MakeButtonRow(ok, cancel));
}

}  // namespace

TFRMChangePWD::TFRMChangePWD(account::TChangePasswordForm& model, QWidget* parent)
    : TFormWindow(
          model, [&model] { model.BitBtn2Click(); }, true, parent) {
    setObjectName(QStringLiteral("FRMChangePWD"));
    setWindowTitle(QStringLiteral("修改密码"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    edtID = BindEdit(QStringLiteral("edtID"), model.edtID);
    edtOld = BindEdit(QStringLiteral("edtOld"), model.edtOld, kPasswordLength, true);
    edtNew = BindEdit(QStringLiteral("edtNew"), model.edtNew, kPasswordLength, true);
    edtNew1 = BindEdit(QStringLiteral("edtNew1"), model.edtNew1, kPasswordLength, true);
    btnOK = BindButton(
        MakeButton(QStringLiteral("btnOK"), QStringLiteral("提交"), this, true),
        [&model] { model.btnOKClick(); }, &model.btnOKEnabled);
    BitBtn2 = BindButton(
        MakeButton(QStringLiteral("BitBtn2"), QStringLiteral("取消"), this),
        [&model] { model.BitBtn2Click(); }, &model.BitBtn2Enabled);

    auto* form = MakeFormLayout();
    form->addRow(QStringLiteral("帐号"), edtID);
    form->addRow(QStringLiteral("旧密码"), edtOld);
    form->addRow(QStringLiteral("新密码"), edtNew);
    form->addRow(QStringLiteral("确认新密码"), edtNew1);
    DialogLayout(this, form, btnOK, BitBtn2);
    StyleDialog(*this);
    setFixedSize(300, 200);
}

TfrmGetBackPwd::TfrmGetBackPwd(account::TGetBackPasswordForm& model, QWidget* parent)
    : TFormWindow(
          model, [&model] { model.BitBtn2Click(); }, true, parent) {
    setObjectName(QStringLiteral("frmGetBackPwd"));
    setWindowTitle(QStringLiteral("找回密码"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    edtID = BindEdit(QStringLiteral("edtID"), model.edtID);
    edBtd = BindEdit(QStringLiteral("edBtd"), model.edBtd);
    edQ1 = BindEdit(QStringLiteral("edQ1"), model.edQ1);
    edA1 = BindEdit(QStringLiteral("edA1"), model.edA1);
    edQ2 = BindEdit(QStringLiteral("edQ2"), model.edQ2);
    edA2 = BindEdit(QStringLiteral("edA2"), model.edA2);
    edPwd = BindEdit(QStringLiteral("edPwd"), model.edPwd);
    btnOK = BindButton(
        MakeButton(QStringLiteral("btnOK"), QStringLiteral("提交"), this, true),
        [&model] { model.btnOKClick(); }, &model.btnOKEnabled);
    BitBtn2 = BindButton(
        MakeButton(QStringLiteral("BitBtn2"), QStringLiteral("取消"), this),
        [&model] { model.BitBtn2Click(); }, &model.BitBtn2Enabled);

    auto* form = MakeFormLayout();
    form->addRow(QStringLiteral("帐号"), edtID);
    form->addRow(QStringLiteral("生日"), edBtd);
    form->addRow(QStringLiteral("问题一"), edQ1);
    form->addRow(QStringLiteral("答案一"), edA1);
    form->addRow(QStringLiteral("问题二"), edQ2);
    form->addRow(QStringLiteral("答案二"), edA2);
    form->addRow(QStringLiteral("新的密码"), edPwd);
    DialogLayout(this, form, btnOK, BitBtn2);
    StyleDialog(*this);
    setFixedSize(300, 300);
}

TFrmRealName::TFrmRealName(account::TRealNameForm& model, QWidget* parent)
    : TFormWindow(
          model, [&model] { model.Button2Click(); }, true, parent) {
    setObjectName(QStringLiteral("FrmRealName"));
    setWindowTitle(QStringLiteral("实名认证"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Above every other window, where it was placed.
    setWindowFlag(Qt::WindowStaysOnTopHint);

    Notice =
        new QLabel(QStringLiteral("按文化部《网络游戏管理暂行办法》要求，网络游戏用户需进行实名认"
                                  "证，请先进行实名认证再进入游戏。"),
                   this);
    Notice->setObjectName(QStringLiteral("Label1"));
    Notice->setWordWrap(true);
    Notice->setStyleSheet(QStringLiteral("color: #D4AF37;"));
    EditCardId = BindEdit(QStringLiteral("EditCardId"), model.EditCardId);
    editCardName = BindEdit(QStringLiteral("editCardName"), model.editCardName);
    Button1 = BindButton(MakeButton(QStringLiteral("Button1"), QStringLiteral("确认"), this, true),
                         [&model] { model.Button1Click(); });
    Button2 = BindButton(MakeButton(QStringLiteral("Button2"), QStringLiteral("取消"), this),
                         [&model] { model.Button2Click(); });

    auto* form = MakeFormLayout();
    form->setVerticalSpacing(5);
    form->addRow(QStringLiteral("身份证号:"), EditCardId);
    form->addRow(QStringLiteral("真实姓名:"), editCardName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(6);
    layout->addWidget(Notice);
    layout->addLayout(form);
    layout->addLayout(MakeButtonRow(Button1, Button2));
    StyleDialog(*this);
    setFixedSize(DesignSize());
}

}  // namespace ostra::ui
