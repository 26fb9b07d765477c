// The account and password edits. TuEdit draws its placeholder (HelpText) itself while it is
// empty and unfocused, swallows Enter, and centres its text vertically. TuIDEdit and TuPWEdit
// start with their own placeholders; TuPWEdit shows "*" for each character.
#pragma once

#include <QLineEdit>

#include <functional>

#include "ui/skin/skin_control.h"

namespace ostra::ui {

class TuEdit : public QLineEdit, public SkinControl {
    Q_OBJECT
  public:
    explicit TuEdit(QWidget* parent = nullptr);
    bool ApplySkinProperty(const QByteArray& name, const FormValue& value) override;
    void FontChanged() override;
    void ColorChanged() override;

    void SetHelpText(const QString& text);
    void SetHelpTextFont(const SkinFont& font);
    void SetCenter();
    // The placeholder is drawn now.
    bool HelpTextShown() const;
    // Where the placeholder's text starts (left, top).
    QPoint HelpTextOrigin() const;

    QString FHelpText;
    QString FHelpTextDef;
    SkinFont FHelpTextFont;
    bool Ctl3D = true;

    // The edit becoming and ceasing to be its window's active control (the toolkit's enter and
    // exit): the window losing and regaining the focus is neither.
    std::function<void()> OnEnter, OnExit, OnChange;
    // Enter pressed in the edit (the window decides what it does; unset: nothing).
    std::function<void()> OnReturn;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    bool active_ = false;  // the window's active control
};

class TuIDEdit : public TuEdit {
    Q_OBJECT
  public:
    explicit TuIDEdit(QWidget* parent = nullptr);
};

class TuPWEdit : public TuEdit {
    Q_OBJECT
  public:
    explicit TuPWEdit(QWidget* parent = nullptr);
};

// The toolkit's plain edit, for skins that use one.
class SkinEdit : public TuEdit {
    Q_OBJECT
  public:
    using TuEdit::TuEdit;
};

}  // namespace ostra::ui
