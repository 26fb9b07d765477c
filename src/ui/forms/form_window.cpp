/*
 * Binds a form model to a dialog. BindEdit and BindButton register widgets against the model's
 * fields and flags, and each edit writes into its field as the player types. Refresh copies the
 * model back into the widgets; it runs on the model's changed event and before each showing. The
 * constructor hooks the model's closed and focus events and the destructor clears them, so derived
 * windows only bind their widgets.
 */
#include "ui/forms/form_window.h"

#include <QLineEdit>
#include <QPushButton>

namespace ostra::ui {

TFormWindow::TFormWindow(account::TFormModel& model, std::function<void()> cancel, bool modal,
                         QWidget* parent)
    : QDialog(parent), model_(model), cancel_(std::move(cancel)) {
    setModal(modal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // QDialog::done is called directly rather than reject(), so a close that the model asked for
    // does not run cancel_ back into it.
    model_.events.closed = [this] {
        if (isVisible())
            QDialog::done(QDialog::Rejected);
    };
    model_.events.focus = [this](const QString& control) {
        // Looks the control up by object name, which BindEdit sets for each edit.
        if (auto* w = findChild<QWidget*>(control))
            w->setFocus(Qt::OtherFocusReason);
    };
    model_.events.changed = [this] { Refresh(); };
}

TFormWindow::~TFormWindow() {
    // The model may outlive its window (the registration forms live in the controller).
    model_.events = {};
}

void TFormWindow::ShowAt(const QPoint& topLeft) {
    Refresh();
    move(topLeft);
    if (isModal()) {
        exec();
        return;
    }
    show();
    raise();
    activateWindow();
}

QLineEdit* TFormWindow::BindEdit(const QString& name, QString& field, int maxLength, bool masked) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    edit->setText(field);
    connect(edit, &QLineEdit::textChanged, this, [&field](const QString& text) { field = text; });
    edits_.append({edit, &field});
    return edit;
}

QPushButton* TFormWindow::BindButton(QPushButton* button, std::function<void()> click,
                                     bool* enabled) {
    connect(button, &QPushButton::clicked, this, [click = std::move(click)] { click(); });
    if (enabled)
        buttons_.append({button, enabled});
    return button;
}

void TFormWindow::Refresh() {
    // The comparison leaves alone an edit the player is typing in: its textChanged has already
    // made text and field equal, and a needless setText would move the cursor.
    for (const auto& [edit, field] : edits_)
        if (edit && edit->text() != *field)
            edit->setText(*field);
    for (const auto& [button, enabled] : buttons_)
        if (button)
            button->setEnabled(*enabled);
}

void TFormWindow::reject() {
    // If the model's cancel raises its closed event, the window is already hidden by the time the
    // check below runs.
    cancel_();
    // A form the model did not know as shown closes all the same.
    if (isVisible())
        QDialog::reject();
}

}  // namespace ostra::ui
