#include "ui/main_form.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include <exception>

#include "core/client_app.h"
#include "platform/trace.h"
#include "ui/controls/labels.h"
#include "ui/main_form_view.h"
#include "ui/skin/skin_dialog_colours.h"
#include "ui/skin/skin_loader.h"
#include "ui/splash_form.h"

namespace ostra::ui {

TMainForm::TMainForm(TSplashForm_Login_OstraVx* splash, platform::Display* display)
    : TuForm(splash),
      splash_(splash),
      splashAlive_(splash),
      display_(display),
      view_(std::make_unique<MainFormView>(*this)) {
    if (!display_) {
        ownDisplay_ = std::make_unique<platform::QtDisplay>();
        display_ = ownDisplay_.get();
    }
    // The design before any skin: borderless, keyed on its own colour, 867 × 461, Tahoma 8.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("MainForm"));
    Color = clBtnFace;
    TransparentColor = true;
    TransparentColorValue = clBtnFace;
    resize(867, 461);
    Font.font.setFamilies({QStringLiteral("Tahoma")});
    Font.font.setPixelSize(PixelsOfPoints(8));
    FontChanged();
    if (splash)
        splash->SetMainForm(this);
}

TMainForm::~TMainForm() {
    if (app_ && &app_->View() == view_.get())
        app_->SetView(nullptr);
    // The skin's colours for the dialogs go with the window that loaded them.
    if (SkinLoaded)
        SetDialogColours(DialogColours());
}

void TMainForm::FormCreate(core::TuClientApp* app, const QByteArray& skinBlock) {
    app_ = app;
    uHomePath = QCoreApplication::applicationDirPath() + u'/';
    LoadFromSkinData(skinBlock);
    if (app_) {
        SetApplication(app_);
        app_->SetView(view_.get());
        app_->Open();
    }
}

namespace {

const QString kSkinUnreadable = QStringLiteral("登录器皮肤无法读取，已换用内置皮肤");

void CentreOnScreen(QWidget& w) {
    if (QScreen* screen = QGuiApplication::primaryScreen())
        w.move(screen->availableGeometry().center() - w.rect().center());
}

}  // namespace

void TMainForm::LoadFromSkinData(const QByteArray& skinBlock, bool show) {
    QString error;
    const std::optional<FormObject> tree = DecodeSkinTree(skinBlock, &error);
    LoadFromSkinTree(tree, error, show);
}

void TMainForm::LoadFromSkinTree(const std::optional<FormObject>& tree, const QString& error,
                                 bool show) {
    g_boColor32 = display_->CurrentBitsPerPixel() == 32;
    setUpdatesEnabled(false);
    LoadReport = SkinBuildReport();
    LoadReport.error = error;
    // A skin that cannot be read gives the built-in one: the window is always usable.
    std::optional<FormObject> builtIn;
    if (!tree)
        builtIn = BuiltInSkinTree();
    try {
        CentreOnScreen(*this);
        if (tree || builtIn)
            LoadReport = BuildSkin(tree ? *tree : *builtIn, *this);
        if (builtIn)
            LoadReport.error = error;
        CentreOnScreen(*this);
    } catch (const std::exception& e) {
        LoadReport.error = QString::fromUtf8(e.what());
    } catch (...) {
        LoadReport.error = QStringLiteral("the skin could not be read");
    }
    if (!LoadReport.error.isEmpty())
        platform::Trace(QStringLiteral("skin: %1").arg(LoadReport.error));
    for (const QString& note : LoadReport.unknown)
        platform::Trace(QStringLiteral("skin component skipped: %1").arg(note));
    for (const QString& note : LoadReport.skipped)
        platform::Trace(QStringLiteral("skin property skipped: %1").arg(note));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // The keyed surface is see-through; the layer underneath shows there.
    setAttribute(Qt::WA_TranslucentBackground, SurfaceKeyed());
    Bind();
    // The dialogs, made after the skin, take its colours.
    SetDialogColours(DialogColoursOfSkin(*this));
    if (builtIn) {
        platform::Trace(QStringLiteral("skin: the built-in skin stands in for the operator's"));
        for (TuInfLable* status : findChildren<TuInfLable*>()) status->setText(kSkinUnreadable);
    }
    if (TSplashForm_Login_OstraVx* splash = Splash()) {
        splash->SetBounds(QRect(pos(), size()));
        move(splash->pos());
        splash->UpdateForm();
    }
    setUpdatesEnabled(true);
    SkinLoaded = true;
    if (show) {
        this->show();
        repaint();
    }
}

void TMainForm::mousePressEvent(QMouseEvent* event) {
    // The bare surface answers no click; the controls and the splash window drag the window.
    event->ignore();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    TuForm::closeEvent(event);
    if (event->isAccepted() && app_)
        app_->CloseClient();
}

void TMainForm::moveEvent(QMoveEvent* event) {
    TuForm::moveEvent(event);
    // Moved by one of its controls: the layer follows and draws again.
    TSplashForm_Login_OstraVx* splash = Splash();
    if (SkinLoaded && splash && splash->pos() != pos()) {
        splash->SetBounds(QRect(pos(), size()));
        splash->UpdateForm();
    }
}

}  // namespace ostra::ui
