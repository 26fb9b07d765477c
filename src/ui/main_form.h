// The launcher's skinned main window. It has no controls of its own: FormCreate loads the skin
// from the launcher's appendix, binds the controls of the launcher's classes to the controller
// and hands the window to it. The window is borderless and draws the skin's layer pictures under
// its controls: with their alpha on a see-through surface where a compositing manager runs,
// over an opaque backdrop otherwise.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>

#include "core/client_app.h"
#include "platform/compositor.h"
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

// A picture hidden as a control for the window to draw in its layer, under every control,
// carries this tag.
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

    // Draws the layer anew from the pictures tagged for it.
    void UpdateLayer();
    // The layer's pictures, where they stand on the window (empty below 32 bits a pixel).
    const QImage& Layer() const { return layer_; }
    // A compositing manager ran when the look was last chosen: the keyed surface is see-through.
    bool Composited() const { return composited_; }
    // What shows where the skin leaves the window see-through and nothing composites it: the
    // artwork's own mean colour, so the window's edges fit the pictures.
    QColor Backdrop() const { return backdrop_; }
    // Asks again whether a compositing manager runs and changes the look when that changed.
    void FollowCompositor();
    // Enter in the login fields: presses the start button when it can be pressed.
    void PressStartButton();
    // The first focus: the account field, or the password field when an account is remembered.
    void FocusFirstField();

    MainFormView& View() { return *view_; }
    core::TuClientApp* App() const { return app_; }
    TSplashForm_Login_OstraVx* Splash() const { return splashAlive_ ? splash_ : nullptr; }

    bool SkinLoaded = false;
    bool g_boColor32 = false;
    QString uHomePath;
    SkinBuildReport LoadReport;
    MainFormEvents Events;
    // Whether a compositing manager draws the desktop; by default asked of the windowing system
    // the application runs on.
    std::function<bool()> CompositorRunning;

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
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // The window manager's close ends the launcher as the close button does.
    void closeEvent(QCloseEvent* event) override;

  private:
    void Bind();
    void BindControl(QObject* component);
    void ApplyLook(bool composited);

    TSplashForm_Login_OstraVx* splash_;
    QPointer<QObject> splashAlive_;  // null once the splash duties are gone
    std::unique_ptr<platform::Display> ownDisplay_;
    platform::Display* display_;
    QPointer<core::TuClientApp> app_;
    std::unique_ptr<MainFormView> view_;
    std::unique_ptr<platform::CompositorQuery> compositor_;
    QImage layer_;
    QColor backdrop_;
    bool composited_ = false;
};

}  // namespace ostra::ui
