// An account form's window bound to its model: each edit writes its text into the model's field
// as the player types, the model's changes come back into the widgets, and the model's events
// close the window and move the focus. The close box and Escape act as the form's cancel.
#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

#include <functional>
#include <utility>

#include "account/form_model.h"

class QLineEdit;
class QPushButton;

namespace ostra::ui {

class TFormWindow : public QDialog {
    Q_OBJECT
  public:
    ~TFormWindow() override;

    // Moves the window's top-left corner to `topLeft` and shows it with the model's state; a
    // modal window returns when it is closed.
    void ShowAt(const QPoint& topLeft);
    // The outer size the placement centres.
    QSize FormSize() const { return frameGeometry().size(); }

  protected:
    // `cancel` is the form's own closing (its "取消").
    TFormWindow(account::TFormModel& model, std::function<void()> cancel, bool modal,
                QWidget* parent);

    // An edit named `name` bound to `field`; `maxLength` 0 keeps the toolkit's limit, `masked`
    // shows a "*" for each character.
    QLineEdit* BindEdit(const QString& name, QString& field, int maxLength = 0,
                        bool masked = false);
    // A button calling `click`, enabled while the model's `enabled` holds (when it has one).
    QPushButton* BindButton(QPushButton* button, std::function<void()> click,
                            bool* enabled = nullptr);
    // The model's state into the widgets; forms with more than edits and buttons add theirs.
    virtual void Refresh();
    void reject() override;

  private:
    account::TFormModel& model_;
    std::function<void()> cancel_;
    QList<std::pair<QPointer<QLineEdit>, QString*>> edits_;
    QList<std::pair<QPointer<QPushButton>, bool*>> buttons_;
};

}  // namespace ostra::ui
