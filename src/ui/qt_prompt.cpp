/*
 * Shows a modal Qt message box for the controller and turns the reply into a view answer. The
 * text's line breaks are normalised, and the view's icon and button set are mapped onto Qt's
 * standard ones. The buttons present are relabelled, and the standard button that closed the box
 * becomes the answer. The box lives on the stack with the prompt's window as its parent, so it
 * exists only for the call, and exec() blocks until the player closes it.
 */
#include "ui/qt_prompt.h"

#include <QAbstractButton>
#include <QMessageBox>

#include <utility>

namespace ostra::ui {

view::PromptAnswer QtPrompt::MessageBox(const QString& title, const QString& text,
                                        view::PromptIcon icon, view::PromptButtons buttons) {
    using view::PromptAnswer;
    using view::PromptButtons;
    using view::PromptIcon;
    // A QPointer whose window has been deleted converts to null here, so the box then opens
    // without a parent instead of over a deleted window.
    QMessageBox box(parent_);
    box.setWindowTitle(title);
    // The texts use "\r" alone as a line break in places; show them as lines.
    QString shown = text;
    // The CRLF pair is replaced first so that it becomes one break, not two: "a\r\nb\rc" becomes
    // "a\nb\nc".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    box.setText(shown);
    switch (icon) {
        case PromptIcon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case PromptIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case PromptIcon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case PromptIcon::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case PromptIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
    }
    switch (buttons) {
        case PromptButtons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case PromptButtons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case PromptButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case PromptButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    // The desktop the boxes were written for labels its buttons in Chinese.
    const std::pair<QMessageBox::StandardButton, const char*> labels[] = {
        {QMessageBox::Ok, "确定"},
        {QMessageBox::Cancel, "取消"},
        {QMessageBox::Yes, "是(&Y)"},
        {QMessageBox::No, "否(&N)"}};
    // button() returns null for a standard button the chosen set does not contain, so only the
    // buttons shown are relabelled; with YesNo, the Ok and Cancel entries are passed over.
    for (auto [which, label] : labels)
        if (QAbstractButton* b = box.button(which))
            b->setText(QString::fromUtf8(label));
    // exec() returns the standard button that closed the box; Ok, and any result other than Yes,
    // No or Cancel, maps to Ok.
    switch (box.exec()) {
        case QMessageBox::Yes:
            return PromptAnswer::Yes;
        case QMessageBox::No:
            return PromptAnswer::No;
        case QMessageBox::Cancel:
            return PromptAnswer::Cancel;
        default:
            return PromptAnswer::Ok;
    }
}

}  // namespace ostra::ui
