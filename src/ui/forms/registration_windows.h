// The windows of the two registration forms: an account with a name and a password
// (TFrmNewAccount, stays on top) and an account for a phone number with a code sent by text
// message (TFrmPhoneRegAccount). Neither is modal; both live as long as the program.
#pragma once

#include "account/registration_forms.h"
#include "ui/forms/form_window.h"

class QGroupBox;
class QLabel;
class QTabWidget;

namespace ostra::ui {

class TFrmNewAccount : public TFormWindow {
    Q_OBJECT
  public:
    explicit TFrmNewAccount(account::TNewAccountForm& model, QWidget* parent = nullptr);

    QTabWidget* RegPage;
    QLineEdit *edID, *edPwd, *edPwd1, *edName, *EditNo;
    QLabel* PwdNote;
    QPushButton *sbOK, *BtnCancel;
};

class TFrmPhoneRegAccount : public TFormWindow {
    Q_OBJECT
  public:
    explicit TFrmPhoneRegAccount(account::TPhoneRegAccountForm& model, QWidget* parent = nullptr);

    QGroupBox* GroupBox;
    QLineEdit *edID, *edPwd, *EditPasswd;
    QPushButton *SendRegPhoneBtn, *sbOK, *BtnCancel;

  protected:
    void Refresh() override;

  private:
    account::TPhoneRegAccountForm& model_;
};

}  // namespace ostra::ui
