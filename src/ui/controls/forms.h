// The skinned forms: TuCustomForm keeps the embedded-file list of its design and reports every
// change of its window position; a press on its bare surface drags it. TuForm is the class a
// skin names for its root. The form also carries the controller interface its buttons call.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "view/application_interface.h"
#include "ui/controls/window_drag.h"
#include "ui/skin/skin_control.h"

namespace ostra::ui {

struct TEmbeddedFileItem {
    QString Path;
    QString FileName;
    bool ZLib = false;
    bool Replace = false;
};
using TEmbeddedFiles = QList<TEmbeddedFileItem>;

class TuCustomForm : public QWidget, public SkinControl {
    Q_OBJECT
  public:
    explicit TuCustomForm(QWidget* parent = nullptr);

    bool ApplySkinProperty(const QByteArray& name, const FormValue& value) override;
    void ColorChanged() override;

    // The controller interface the form's buttons call; null when there is none.
    void SetApplication(view::IuApplication* application) { application_ = application; }
    view::IuApplication* Application() const { return application_; }

    // Every component the skin created on this form, in creation order.
    QList<QPointer<QObject>>& Components() { return components_; }

    TEmbeddedFiles FEmbeddedFiles;                         // kept with the design; nothing reads it
    std::function<void(TuCustomForm*)> FWindowPosChanged;  // OnWindowPosChanged

    bool AlphaBlend = false;
    int AlphaBlendValue = 255;
    bool TransparentColor = false;
    TColor TransparentColorValue = 0;
    // The colour key is on and matches the form's colour: the bare surface is see-through.
    bool SurfaceKeyed() const { return TransparentColor && TransparentColorValue == Color; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    bool ApplyEmbeddedFiles(const FormValue& value);

    view::IuApplication* application_ = nullptr;
    QList<QPointer<QObject>> components_;
    WindowDrag drag_;
};

class TuForm : public TuCustomForm {
    Q_OBJECT
  public:
    using TuCustomForm::TuCustomForm;
};

// The controller interface of the form a control sits on, or null.
view::IuApplication* ApplicationOf(const QWidget* control);

}  // namespace ostra::ui
