// The main window's keyboard: Tab goes over the controls a player uses in the skin's TabOrder
// (creation order where the skin gives none), minimise and close last; a control that is
// disabled while it has the focus hands it on to the next control of that order, never to
// minimise or close (which would leave a keyboard player one key away from losing the window).
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace ostra::ui {

class TuForm;

class KeyboardOrder : public QObject {
    Q_OBJECT
  public:
    // Orders the form's controls and watches them; a child of the form.
    explicit KeyboardOrder(TuForm& form);

    // The controls in Tab order.
    QList<QWidget*> Chain() const;
    // The control that should have the focus after `from` lost it by being disabled: the next
    // usable one of the order after it, wrapping round; none when there is none.
    QWidget* NextAfter(QWidget* from) const;
    // Minimise and close take Tab like any control but never receive the focus handed on.
    static bool IsWindowButton(const QWidget* w);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    TuForm& form_;
    QList<QPointer<QWidget>> chain_;
};

// The controls of `form` that a player uses with the keyboard, in the order Tab visits them.
QList<QWidget*> KeyboardChain(TuForm& form);

}  // namespace ostra::ui
