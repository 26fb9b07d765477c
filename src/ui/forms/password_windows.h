// The windows of the password change form (TFRMChangePWD), the password recovery form
// (TfrmGetBackPwd) and the real-name verification form (TFrmRealName). All three are modal; the
// real-name window is made each time its form is shown.
#pragma once

#include "account/password_forms.h"
#include "ui/forms/form_window.h"

class QLabel;

namespace ostra::ui {

// The two password forms: labelled edits above "提交" (default) and "取消".
class TSubmitWindow : public TFormWindow {
    Q_OBJECT
  public:
    QPushButton *btnOK, *BitBtn2;

  protected:
    TSubmitWindow(account::TSubmitForm& model, QWidget* parent);
    // Lays out the fields, each under its label, above the buttons.
    void Finish(const QList<std::pair<const char*, QLineEdit*>>& fields, const QSize& size);
};

class TFRMChangePWD : public TSubmitWindow {
    Q_OBJECT
  public:
    explicit TFRMChangePWD(account::TChangePasswordForm& model, QWidget* parent = nullptr);

    QLineEdit *edtID, *edtOld, *edtNew, *edtNew1;
};

class TfrmGetBackPwd : public TSubmitWindow {
    Q_OBJECT
  public:
    explicit TfrmGetBackPwd(account::TGetBackPasswordForm& model, QWidget* parent = nullptr);

    QLineEdit *edtID, *edBtd, *edQ1, *edA1, *edQ2, *edA2, *edPwd;
};

class TFrmRealName : public TFormWindow {
    Q_OBJECT
  public:
    explicit TFrmRealName(account::TRealNameForm& model, QWidget* parent = nullptr);

    // The window's size, known before any window exists (the placement needs it first).
    static QSize DesignSize() { return {288, 160}; }

    QLabel* Notice;
    QLineEdit *EditCardId, *editCardName;
    QPushButton *Button1, *Button2;
};

}  // namespace ostra::ui
