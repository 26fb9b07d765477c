// The picture buttons whose click calls one operation of the controller through IuApplication
// (found on the form the button sits on). Buttons that start long work disable themselves for
// the call and are enabled again whatever the call does.
#pragma once

#include "ui/controls/image_button.h"

namespace ostra::ui {

enum TuURLKind { ukCustom = 0, ukHomePage = 1, ukPayPage = 2, ukContactPage = 3 };

class TuURLButton : public TuImageButton {
    Q_OBJECT
  public:
    using TuImageButton::TuImageButton;
    bool ApplySkinProperty(const QByteArray& name, const FormValue& value) override;
    QString FURL;
    TuURLKind FURLKind = ukCustom;

  protected:
    void Click() override;
};

class TuStartBtton : public TuImageButton {
    Q_OBJECT
  public:
    using TuImageButton::TuImageButton;

  protected:
    void Click() override;
};

class TuMinimizeButton : public TuImageButton {
    Q_OBJECT
  public:
    using TuImageButton::TuImageButton;

  protected:
    void Click() override;
};

class TuCloseButton : public TuImageButton {
    Q_OBJECT
  public:
    // Answers even while the launcher waits for the network (see platform/wait_loop.h).
    explicit TuCloseButton(QWidget* parent = nullptr);

  protected:
    void Click() override;
};

class TuConfigButton : public TuImageButton {
    Q_OBJECT
  public:
    using TuImageButton::TuImageButton;

  protected:
    void Click() override;
};

class TuRegisterButton : public TuImageButton {
    Q_OBJECT
  public:
    using TuImageButton::TuImageButton;

  protected:
    void Click() override;
};

class TuChangePassButton : public TuImageButton {
    Q_OBJECT
  public:
    using TuImageButton::TuImageButton;

  protected:
    void Click() override;
};

class TuGetBackPassButton : public TuImageButton {
    Q_OBJECT
  public:
    using TuImageButton::TuImageButton;

  protected:
    void Click() override;
};

class TuRepairButton : public TuImageButton {
    Q_OBJECT
  public:
    using TuImageButton::TuImageButton;

  protected:
    void Click() override;
};

class TuPhoneRepairButton : public TuImageButton {
    Q_OBJECT
  public:
    using TuImageButton::TuImageButton;

  protected:
    void Click() override;
};

class TuResolutionButton : public TuImageButton {
    Q_OBJECT
  public:
    using TuImageButton::TuImageButton;

  protected:
    void Click() override;
};

class Tu360Btton : public TuImageButton {
    Q_OBJECT
  public:
    using TuImageButton::TuImageButton;

  protected:
    void Click() override;
};

class TuQQBtton : public TuImageButton {
    Q_OBJECT
  public:
    using TuImageButton::TuImageButton;

  protected:
    void Click() override;
};

class TuWeiXinBtton : public TuImageButton {
    Q_OBJECT
  public:
    using TuImageButton::TuImageButton;

  protected:
    void Click() override;
};

// The switch between password and phone-code login.
class TLoginExchange : public TCheckImageButton {
    Q_OBJECT
  public:
    using TCheckImageButton::TCheckImageButton;

  protected:
    void Click() override;
};

}  // namespace ostra::ui
