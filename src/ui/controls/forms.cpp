/*
 * A skinned form whose form-stream properties set its client size, opacity, colour key and
 * embedded-file list; window-only properties are accepted and ignored. Painting fills the surface
 * with Color unless the colour key makes it see-through on a translucent window. Every move and
 * resize is reported through FWindowPosChanged. Mouse presses that reach the form itself go to
 * WindowDrag. ApplicationOf finds the controller interface by walking up a control's parents.
 */
#include "ui/controls/forms.h"

#include <QMouseEvent>
#include <QPainter>

namespace ostra::ui {

TuCustomForm::TuCustomForm(QWidget* parent) : QWidget(parent) {
    Font.font = font();
    // Runs once with the default font. During construction this call resolves to the version
    // TuCustomForm sees, never a subclass override.
    FontChanged();
}

view::IuApplication* ApplicationOf(const QWidget* control) {
    // Starts with the control itself and skips any form without an application, so an outer form's
    // application can be found.
    for (const QWidget* w = control; w; w = w->parentWidget())
        if (auto* form = qobject_cast<const TuCustomForm*>(w); form && form->Application())
            return form->Application();
    return nullptr;
}

bool TuCustomForm::ApplySkinProperty(const QByteArray& name, const FormValue& value) {
    if (name == "ClientWidth" || name == "ClientHeight") {
        auto v = IntValue(value);
        if (!v || *v < 0 || *v > 16384)
            return false;
        if (name == "ClientWidth")
            resize(*v, height());
        else
            resize(width(), *v);
        return true;
    }
    if (name == "AlphaBlend" || name == "TransparentColor") {
        auto b = BoolValue(value);
        if (!b)
            return false;
        (name == "AlphaBlend" ? AlphaBlend : TransparentColor) = *b;
        setWindowOpacity(AlphaBlend ? AlphaBlendValue / 255.0 : 1.0);
        return true;
    }
    if (name == "AlphaBlendValue") {
        auto v = IntValue(value);
        if (!v || *v < 0 || *v > 255)
            return false;
        AlphaBlendValue = *v;
        // Example: AlphaBlendValue 204 gives an opacity of 0.8 while AlphaBlend is on. The value
        // is kept either way, so the two properties may arrive in either order.
        setWindowOpacity(AlphaBlend ? AlphaBlendValue / 255.0 : 1.0);
        return true;
    }
    if (name == "TransparentColorValue") {
        auto c = ColourValue(value);
        if (!c)
            return false;
        TransparentColorValue = *c;
        return true;
    }
    if (name == "EmbeddedFiles")
        return ApplyEmbeddedFiles(value);
    // The window's frame, position and scaling are the launcher's to choose.
    static const QList<QByteArray> windowOnly{
        "BorderStyle",    "BorderIcons", "Position",    "PixelsPerInch",      "TextHeight",
        "OldCreateOrder", "Scaled",      "WindowState", "FormStyle",          "KeyPreview",
        "AutoScroll",     "AutoSize",    "Icon.Data",   "GlassFrame.Enabled", "Menu"};
    // Listed names return true without any effect; any other name returns false.
    return windowOnly.contains(name);
}

bool TuCustomForm::ApplyEmbeddedFiles(const FormValue& value) {
    if (value.tag != ValueTag::vaCollection)
        return false;
    // The list is built locally and assigned whole. Unknown properties are skipped and mistyped
    // values become empty or false, so each collection item yields an entry.
    TEmbeddedFiles files;
    for (const FormCollectionItem& item : value.items) {
        TEmbeddedFileItem& file = files.emplace_back();
        for (const FormProperty& p : item.properties) {
            if (p.name == "Path")
                file.Path = TextValue(p.value).value_or(QString());
            else if (p.name == "FileName")
                file.FileName = TextValue(p.value).value_or(QString());
            else if (p.name == "ZLib")
                file.ZLib = BoolValue(p.value).value_or(false);
            else if (p.name == "Replace")
                file.Replace = BoolValue(p.value).value_or(false);
        }
    }
    FEmbeddedFiles = files;
    return true;
}

void TuCustomForm::ColorChanged() {
    update();
}

void TuCustomForm::paintEvent(QPaintEvent*) {
    // A keyed surface stays see-through; the layer underneath shows there.
    if (SurfaceKeyed() && testAttribute(Qt::WA_TranslucentBackground))
        return;
    QPainter(this).fillRect(rect(), ToQColor(Color));
}

void TuCustomForm::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (FWindowPosChanged)
        FWindowPosChanged(this);
}

void TuCustomForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (FWindowPosChanged)
        FWindowPosChanged(this);
}

void TuCustomForm::mousePressEvent(QMouseEvent* event) {
    drag_.Press(this, event);
}
void TuCustomForm::mouseMoveEvent(QMouseEvent* event) {
    drag_.Move(event);
}
void TuCustomForm::mouseReleaseEvent(QMouseEvent*) {
    drag_.Release();
}

}  // namespace ostra::ui
