/*
 * Builds the dialogs of the three account forms on TFormWindow. Each constructor names the window,
 * binds every edit to its model field and each button to its model handler, then lays them out.
 * The two password forms share TSubmitWindow, which makes and binds the submit and cancel buttons
 * in its own constructor. The derived constructors therefore add their edits afterwards and call
 * Finish for the layout and tab order. The real-name window builds its own buttons and layout,
 * with a notice above the fields.
 */
#include "ui/forms/password_windows.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/forms/form_style.h"

namespace ostra::ui {

namespace {

// Caps the old, new and confirming password edits of the change form.
constexpr int kPasswordLength = 10;

}  // namespace

TSubmitWindow::TSubmitWindow(account::TSubmitForm& model, QWidget* parent)
    : TFormWindow(
          model, [&model] { model.BitBtn2Click(); }, true, parent) {
    // Both buttons pass the model's enabled flag, so each Refresh enables or disables them from
    // the model.
    btnOK = BindButton(
        MakeButton(QStringLiteral("btnOK"), QStringLiteral("提交"), this, true),
        [&model] { model.btnOKClick(); }, &model.btnOKEnabled);
    BitBtn2 = BindButton(
        MakeButton(QStringLiteral("BitBtn2"), QStringLiteral("取消"), this),
        [&model] { model.BitBtn2Click(); }, &model.BitBtn2Enabled);
}

void TSubmitWindow::Finish(const QList<std::pair<const char*, QLineEdit*>>& fields,
                           const QSize& size) {
    auto* form = MakeFormLayout();
    for (const auto& [label, edit] : fields) form->addRow(QString::fromUtf8(label), edit);
    // The buttons were made first; the tab key still goes through the fields before them.
    if (!fields.isEmpty())
        setTabOrder(fields.last().second, btnOK);
    setTabOrder(btnOK, BitBtn2);
    FinishDialog(*this, form, btnOK, BitBtn2, size, {18, 16, 18, 12});
}

TFRMChangePWD::TFRMChangePWD(account::TChangePasswordForm& model, QWidget* parent)
    : TSubmitWindow(model, parent) {
    setObjectName(QStringLiteral("FRMChangePWD"));
    setWindowTitle(QStringLiteral("修改密码"));
    edtID = BindEdit(QStringLiteral("edtID"), model.edtID);
    edtOld = BindEdit(QStringLiteral("edtOld"), model.edtOld, kPasswordLength, true);
    edtNew = BindEdit(QStringLiteral("edtNew"), model.edtNew, kPasswordLength, true);
    edtNew1 = BindEdit(QStringLiteral("edtNew1"), model.edtNew1, kPasswordLength, true);
    Finish({{"帐号", edtID}, {"旧密码", edtOld}, {"新密码", edtNew}, {"确认新密码", edtNew1}},
           {300, 200});
}

TfrmGetBackPwd::TfrmGetBackPwd(account::TGetBackPasswordForm& model, QWidget* parent)
    : TSubmitWindow(model, parent) {
    setObjectName(QStringLiteral("frmGetBackPwd"));
    setWindowTitle(QStringLiteral("找回密码"));
    // No length or echo arguments are given, so these edits keep the toolkit's length limit and
    // show their text, the new password included.
    edtID = BindEdit(QStringLiteral("edtID"), model.edtID);
    edBtd = BindEdit(QStringLiteral("edBtd"), model.edBtd);
    edQ1 = BindEdit(QStringLiteral("edQ1"), model.edQ1);
    edA1 = BindEdit(QStringLiteral("edA1"), model.edA1);
    edQ2 = BindEdit(QStringLiteral("edQ2"), model.edQ2);
    edA2 = BindEdit(QStringLiteral("edA2"), model.edA2);
    edPwd = BindEdit(QStringLiteral("edPwd"), model.edPwd);
    Finish({{"帐号", edtID},
            {"生日", edBtd},
            {"问题一", edQ1},
            {"答案一", edA1},
            {"问题二", edQ2},
            {"答案二", edA2},
            {"新的密码", edPwd}},
           {300, 300});
}

// The close box and Escape run Button2's handler, just as the cancel button does; true makes
// ShowAt block until the window closes.
TFrmRealName::TFrmRealName(account::TRealNameForm& model, QWidget* parent)
    : TFormWindow(
          model, [&model] { model.Button2Click(); }, true, parent) {
    setObjectName(QStringLiteral("FrmRealName"));
    setWindowTitle(QStringLiteral("实名认证"));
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
    // No enabled flag is given, so Refresh never touches these buttons and they stay enabled as
    // made.
    Button1 = BindButton(MakeButton(QStringLiteral("Button1"), QStringLiteral("确认"), this, true),
                         [&model] { model.Button1Click(); });
    Button2 = BindButton(MakeButton(QStringLiteral("Button2"), QStringLiteral("取消"), this),
                         [&model] { model.Button2Click(); });

    auto* form = MakeFormLayout();
    form->setVerticalSpacing(5);
    form->addRow(QStringLiteral("身份证号:"), EditCardId);
    form->addRow(QStringLiteral("真实姓名:"), editCardName);
    auto* content = new QVBoxLayout;
    content->setSpacing(6);
    content->addWidget(Notice);
    content->addLayout(form);
    // DesignSize is passed so that the built window matches the size the placement used before the
    // window existed.
    FinishDialog(*this, content, Button1, Button2, DesignSize(), {10, 8, 10, 8}, 6);
}

}  // namespace ostra::ui
