/*
 * Checks a skin by building it on a throwaway form with the same builder the launcher uses, then
 * reading the result. The builder's unknown-class notes come first, then its skipped properties.
 * Next comes each visible control that does not fit inside its parent, then one line per essential
 * class absent from the built controls.
 */
#include "ui/skin/skin_check.h"

#include <QWidget>

#include "ui/controls/forms.h"
#include "ui/skin/skin_builder.h"
#include "ui/skin/skin_control.h"

namespace ostra::ui {

namespace {

// Without these a player cannot choose a server, log in, start the game or close the window.
struct Essential {
    const char* className;
    const char* what;
};
// An essential class counts as present if any built control has it, visible or hidden, anywhere in
// the tree.
constexpr Essential kEssentials[] = {
    {"TuTreeView", "the server tree"},     {"TuIDEdit", "the account edit"},
    {"TuPWEdit", "the password edit"},     {"TuStartBtton", "the start button"},
    {"TuCloseButton", "the close button"},
};

QString Place(const QRect& r) {
    return QStringLiteral("%1, %2, %3 × %4")
        .arg(r.left())
        .arg(r.top())
        .arg(r.width())
        .arg(r.height());
}

}  // namespace

QStringList CheckSkin(const FormObject& tree) {
    TuForm form;
    const SkinBuildReport report = BuildSkin(tree, form);
    QStringList problems = report.unknown + report.skipped;
    QList<QByteArray> classes;
    for (const QPointer<QObject>& object : form.Components()) {
        auto* w = qobject_cast<QWidget*>(object.data());
        if (!w)
            continue;
        classes << SkinClassName(w);
        QWidget* parent = w->parentWidget();
        // Only controls not explicitly hidden are placed; one at x 380 with width 40 in a 400-wide
        // parent ends at 419, past 399, and is reported.
        if (!parent || w->isHidden() || parent->rect().contains(w->geometry()))
            continue;
        problems << QStringLiteral("%1: outside %2 (at %3; %4 is %5 × %6)")
                        .arg(w->objectName(),
                             parent == &form ? QStringLiteral("the window")
                                             : QStringLiteral("its parent ") + parent->objectName(),
                             Place(w->geometry()),
                             parent == &form ? QStringLiteral("the window") : parent->objectName())
                        .arg(parent->width())
                        .arg(parent->height());
    }
    for (const Essential& e : kEssentials)
        if (!classes.contains(e.className))
            problems << QStringLiteral("missing: no %1 (%2)")
                            .arg(QLatin1String(e.className), QLatin1String(e.what));
    return problems;
}

}  // namespace ostra::ui
