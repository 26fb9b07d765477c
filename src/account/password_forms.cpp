/*
 * Checks and submits the password change, password recovery and real-name forms. Each submit runs
 * the form's input check first, and a refused check shows a box and stops there. A passed check
 * disables OK and hands the texts to the account operation. Only the change form re-enables OK,
 * reports success and closes afterwards.
 */
#include "account/password_forms.h"

#include "account/text_checks.h"

namespace ostra::account {
namespace {

const QString kTitle = QStringLiteral("提示");

}  // namespace

bool TChangePasswordForm::CheckInput() {
    if (Trimmed(edtID).isEmpty())
        return Refuse(kTitle, QStringLiteral("帐号必须输入"));
    if (Trimmed(edtOld).isEmpty())
        return Refuse(kTitle, QStringLiteral("旧密码必须输入"));
    // The two new passwords are compared exactly as typed, so they must match character for
    // character.
    if (Trimmed(edtNew).isEmpty() || edtNew != edtNew1)
        return Refuse(kTitle, QStringLiteral("两次新密码必须输入且必须保持一致"));
    if (Trimmed(edtOld) == Trimmed(edtNew))
        return Refuse(kTitle, QStringLiteral("密码修改时新旧密码不能完全一致"));
    return true;
}

void TChangePasswordForm::btnOKClick() {
    if (!CheckInput())
        return;
    btnOKEnabled = false;
    Changed();
    // A failed change returns with OK still disabled; closing the form is what enables it again.
    if (!operations_.ChangePasswdParam(edtID, edtNew, edtNew1, edtOld))
        return;
    btnOKEnabled = true;
    Changed();
    Inform(kTitle, QStringLiteral("密码修改成功"));
    Close();
}

void TChangePasswordForm::Close() {
    EmptyAndHide({&edtID, &edtOld, &edtNew, &edtNew1}, {&btnOKEnabled, &BitBtn2Enabled});
}

bool TGetBackPasswordForm::CheckInput() {
    // The fields are checked in this order and only the first empty one is reported; no control
    // gets the focus.
    const std::pair<const QString*, const char*> checks[] = {
        {&edtID, "帐号不能为空"},  {&edBtd, "生日不能为空"}, {&edQ1, "问题1不能为空"},
        {&edQ2, "问题2不能为空"},  {&edA1, "答案1不能为空"}, {&edA2, "答案2不能为空"},
        {&edPwd, "新密码不能为空"}};
    for (const auto& [field, text] : checks)
        if (Trimmed(*field).isEmpty())
            return Refuse(kTitle, QString::fromUtf8(text));
    return true;
}

void TGetBackPasswordForm::btnOKClick() {
    if (!CheckInput())
        return;
    btnOKEnabled = false;
    Changed();
    // Nothing follows the hand-over: OK stays disabled, and the form neither closes nor says
    // anything.
    operations_.SendGetBackPassWord(edtID, edPwd, edQ1, edA1, edQ2, edA2, edBtd);
}

void TGetBackPasswordForm::Close() {
    EmptyAndHide({&edtID, &edBtd, &edQ1, &edA1, &edQ2, &edA2, &edPwd},
                 {&btnOKEnabled, &BitBtn2Enabled});
}

TRealNameForm::TRealNameForm(state::TLauncherState& state, view::IPrompt& prompt,
                             TAccountOperations& operations)
    : TFormModel(prompt), state_(state), operations_(operations) {}

TRealNameForm::~TRealNameForm() {
    state_.login.g_sUserId.clear();
    state_.login.g_sSmallId.clear();
}

void TRealNameForm::Button1Click() {
    // The two fields reach the operation unchecked. On success the form is hidden first, so the
    // box that follows appears over the main window.
    if (!operations_.RealNameParam(editCardName, EditCardId))
        return;
    Close();
    Inform(QStringLiteral("实名认证成功"), QStringLiteral("已完成认证！请重新登录进入游戏"));
}

}  // namespace ostra::account
