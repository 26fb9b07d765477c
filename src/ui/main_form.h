// The launcher's skinned main window. It has no controls of its own: FormCreate loads the skin
// from the launcher's appendix, binds the controls of the launcher's classes to the controller
// and hands the window to it. The window is borderless; where its colour key is on, its bare
// surface is see-through and the splash window underneath shows the artwork.
#pragma once

#include <QPointer>

#include <functional>
#include <memory>

#include "core/client_app.h"
#include "platform/display.h"
#include "ui/controls/forms.h"
#include "ui/skin/skin_builder.h"

class QTreeWidgetItem;

namespace ostra::ui {

class TSplashForm_Login_OstraVx;
class TuWebBrowser;
class TuCurProgressBar;
class TuAllProgressBar;
class TuInfLable;
class TuTreeView;
class TuServerCombobox;
class TuResolutionCombobox;
class TuIDEdit;
class TuPWEdit;
class TuPhoneBtn;
class TLoginExchange;
class IAccountFormHost;
class TFrmSetting;
class MainFormView;

// Controller events the binding hands to the controls; each may be left unset.
struct MainFormEvents {
    std::function<void(QTreeWidgetItem* node)> TreeChangeNode;
    std::function<void(QTreeWidgetItem* node, Qt::MouseButton button)> TreeMouseDown;
    std::function<void(int index)> ServerComboboxChange;
    std::function<void(Qt::MouseButton button)> PhoneLbMouseDown;
};

// A picture hidden on the main window for the splash layer to draw carries this tag.
inline constexpr int kSplashLayerTag = 9999;

class TMainForm : public TuForm {
    Q_OBJECT
  public:
    // `display` tells the colour depth (null: the screen's); `splash` is the layer underneath.
    explicit TMainForm(TSplashForm_Login_OstraVx* splash = nullptr,
                       platform::Display* display = nullptr);
    ~TMainForm() override;

    // The creation sequence: home folder, skin and binding, hand-over to the controller (which
    // then opens). `skinBlock` is the appendix's enciphered block (ReadSkinBlock).
    void FormCreate(core::TuClientApp* app, const QByteArray& skinBlock);
    // Loads and applies the skin and binds the controls; shows the window when `show`.
    void LoadFromSkinData(const QByteArray& skinBlock, bool show = true);
    // The same for a component tree already read (none: `error` says why there is none).
    void LoadFromSkinTree(const std::optional<FormObject>& tree, const QString& error,
                          bool show = true);

    MainFormView& View() { return *view_; }
    core::TuClientApp* App() const { return app_; }
    TSplashForm_Login_OstraVx* Splash() const { return splashAlive_ ? splash_ : nullptr; }

    bool SkinLoaded = false;
    bool g_boColor32 = false;
    QString uHomePath;
    SkinBuildReport LoadReport;
    MainFormEvents Events;

    // What the binding found.
    QPointer<TuWebBrowser> WebBrowser;
    QPointer<TuCurProgressBar> FTuCurProgressBar;
    QPointer<TuAllProgressBar> FTuAllProgressBar;
    QPointer<TuInfLable> FTuInfLable;
    QPointer<TuTreeView> TreeView;
    QPointer<TuResolutionCombobox> ResolutionCombobox;
    QPointer<TuIDEdit> EditID;
    QPointer<TuPWEdit> EditPW;
    QPointer<TuPhoneBtn> PhoneBtn;
    QPointer<TLoginExchange> LoginExchange;
    // The account forms' windows, when the application made them (none: the forms are absent).
    IAccountFormHost* AccountForms = nullptr;
    // The game settings dialog, when the application made it.
    QPointer<TFrmSetting> FrmSetting;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    // The window manager's close ends the launcher as the close button does.
    void closeEvent(QCloseEvent* event) override;

  private:
    void Bind();
    void BindControl(QObject* component);

    TSplashForm_Login_OstraVx* splash_;
    QPointer<QWidget> splashAlive_;  // null once the splash window is gone
    std::unique_ptr<platform::Display> ownDisplay_;
    platform::Display* display_;
    QPointer<core::TuClientApp> app_;
    std::unique_ptr<MainFormView> view_;
};

}  // namespace ostra::ui
