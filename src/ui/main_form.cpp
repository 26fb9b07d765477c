#include "ui/main_form.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <exception>

#include "core/client_app.h"
#include "platform/trace.h"
#include "platform/wait_loop.h"
#include "ui/accessible_controls.h"
#include "ui/controls/action_buttons.h"
#include "ui/controls/edits.h"
#include "ui/controls/labels.h"
#include "ui/keyboard_order.h"
#include "ui/main_form_view.h"
#include "ui/skin/skin_dialog_colours.h"
#include "ui/skin/skin_loader.h"
#include "ui/splash_form.h"
#include "ui/window_fit.h"

namespace ostra::ui {

TMainForm::TMainForm(TSplashForm_Login_OstraVx* splash, platform::Display* display)
    : TuForm(nullptr),
      splash_(splash),
      splashAlive_(splash),
      display_(display),
      view_(std::make_unique<MainFormView>(*this)) {
    // The window can be moved while the launcher waits for a slow service.
    platform::LetMouseThroughDuringWaits(this);
    if (!display_) {
        ownDisplay_ = std::make_unique<platform::QtDisplay>();
        display_ = ownDisplay_.get();
    }
    CompositorRunning = [this] {
        if (!compositor_)
            compositor_ =
                std::make_unique<platform::CompositorQuery>(QGuiApplication::platformName());
        return compositor_->CompositingManagerRunning();
    };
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
        // The skin set the login switch before the controller could see it: its state counts
        // from now on.
        if (LoginExchange)
            app_->SetLoginPasswd();
        app_->Open();
    }
    FocusFirstField();
}

void TMainForm::PressStartButton() {
    for (const QPointer<QObject>& c : Components()) {
        auto* start = qobject_cast<TuStartBtton*>(c.data());
        if (start && start->isVisible() && start->isEnabled()) {
            start->click();
            return;
        }
    }
    platform::Trace(QStringLiteral("Enter: the start button cannot be pressed now"));
}

void TMainForm::FocusFirstField() {
    QWidget* first = nullptr;
    if (EditPW && EditID && !EditID->text().isEmpty())
        first = EditPW;
    else if (EditID)
        first = EditID;
    else if (auto* order = findChild<KeyboardOrder*>(QString(), Qt::FindDirectChildrenOnly))
        first = order->NextAfter(nullptr);
    if (first)
        first->setFocus(Qt::OtherFocusReason);
    // Without a window manager nobody gives the new window the keyboard: ask for it.
    if (isVisible())
        activateWindow();
}

namespace {

const QString kSkinUnreadable = QStringLiteral("登录器皮肤无法读取，已换用内置皮肤");

void CentreOnScreen(QWidget& w) {
    // Centred on the free area; a window larger than it keeps its top edge (title, close
    // button) on the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        w.move(PlaceOnScreen(w.size(), screen->availableGeometry()));
}

// The alpha-weighted mean colour of a picture; invalid when nothing in it is opaque.
QColor MeanColour(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double r = 0, g = 0, b = 0, a = 0;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            // Premultiplied: the channels already carry their pixel's weight.
            r += qRed(line[x]);
            g += qGreen(line[x]);
            b += qBlue(line[x]);
            a += qAlpha(line[x]);
        }
    }
    if (a <= 0)
        return {};
    return QColor::fromRgbF(float(r / a), float(g / a), float(b / a));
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
    // The task bar and the window list show the launcher's title, whatever the skin's caption.
    if (TSplashForm_Login_OstraVx* splash = Splash(); splash && !splash->Title().isEmpty())
        setWindowTitle(splash->Title());
    ApplyLook(CompositorRunning && CompositorRunning());
    Bind();
    NameControlsForAccessibility(*this);
    delete findChild<KeyboardOrder*>(QString(), Qt::FindDirectChildrenOnly);
    new KeyboardOrder(*this);
    // The dialogs, made after the skin, take its colours.
    SetDialogColours(DialogColoursOfSkin(*this));
    if (builtIn) {
        platform::Trace(QStringLiteral("skin: the built-in skin stands in for the operator's"));
        for (TuInfLable* status : findChildren<TuInfLable*>()) status->setText(kSkinUnreadable);
    }
    UpdateLayer();
    setUpdatesEnabled(true);
    SkinLoaded = true;
    if (show) {
        this->show();
        repaint();
    }
}

void TMainForm::ApplyLook(bool composited) {
    composited_ = composited;
    // Only a compositing manager blends a see-through window with the desktop; without one the
    // see-through parts would show whatever the window's buffer held (black).
    const bool translucent = composited && SurfaceKeyed();
    const bool shown = isVisible();
    setAttribute(Qt::WA_TranslucentBackground, translucent);
    if (!translucent)
        setAttribute(Qt::WA_NoSystemBackground, false);
    // A new native window, with a visual that has alpha or not.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    if (shown)
        this->show();
    platform::Trace(QStringLiteral("window: %1")
                        .arg(translucent ? QStringLiteral("see-through (composited)")
                                         : QStringLiteral("opaque")));
}

void TMainForm::closeEvent(QCloseEvent* event) {
    TuForm::closeEvent(event);
    if (event->isAccepted() && app_)
        app_->CloseClient();
}

void TMainForm::FollowCompositor() {
    if (!SkinLoaded || !CompositorRunning)
        return;
    const bool now = CompositorRunning();
    if (now != composited_) {
        ApplyLook(now);
        update();
    }
}

void TMainForm::UpdateLayer() {
    layer_ = QImage();
    backdrop_ = QGuiApplication::palette().color(QPalette::Window);
    if (!g_boColor32)
        return;
    QImage layer(size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        for (const QPointer<QObject>& c : Components()) {
            auto* image = qobject_cast<TuImage*>(c);
            if (!image || image->Tag != kSplashLayerTag || image->Picture().IsEmpty())
                continue;
            // Drawn as stored (no scaling), at the picture's place in the window, with its alpha.
            p.drawImage(image->mapTo(this, QPoint(0, 0)), image->Picture().image);
        }
    }
    layer_ = layer;
    if (const QColor mean = MeanColour(layer_); mean.isValid())
        backdrop_ = mean;
    update();
}

void TMainForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!SurfaceKeyed())
        p.fillRect(rect(), ToQColor(Color));
    else if (!testAttribute(Qt::WA_TranslucentBackground))
        p.fillRect(rect(), backdrop_);
    // (see-through: the surface stays clear where the layer has no picture)
    if (!layer_.isNull())
        p.drawImage(0, 0, layer_);
}

void TMainForm::mousePressEvent(QMouseEvent* event) {
    // The bare surface and the layer's pictures are the window's caption: the left button
    // drags the window.
    if (event->button() == Qt::LeftButton)
        TuForm::mousePressEvent(event);
    else
        event->ignore();
}

}  // namespace ostra::ui
