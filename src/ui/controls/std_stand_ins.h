// Plain Qt stand-ins for more of the toolkit's standard controls that skins of this family hold:
// bevels and shapes (drawn), group and scroll boxes, memos, list boxes, radio buttons,
// speed and bitmap buttons. They show what the skin gives; nothing in the launcher binds them.
#pragma once

#include <QGroupBox>
#include <QImage>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QWidget>

#include "ui/skin/skin_control.h"

namespace ostra::ui {

struct SkinGlyph {
    QImage image;
    int count = 1;  // NumGlyphs: states side by side in the bitmap
};

// TBevel: a sunken or raised box or line.
class SkinBevel : public QWidget, public SkinControl {
    Q_OBJECT
  public:
    explicit SkinBevel(QWidget* parent = nullptr);
    bool ApplySkinProperty(const QByteArray& name, const FormValue& value) override;
    QByteArray Shape = "bsBox";
    bool Raised = false;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// TShape: a rectangle, rounded rectangle or ellipse with its brush and pen.
class SkinShape : public QWidget, public SkinControl {
    Q_OBJECT
  public:
    explicit SkinShape(QWidget* parent = nullptr);
    bool ApplySkinProperty(const QByteArray& name, const FormValue& value) override;
    QByteArray Shape = "stRectangle";
    TColor BrushColor = 0xFFFFFF;
    bool BrushClear = false;
    TColor PenColor = 0x000000;
    int PenWidth = 1;
    bool PenClear = false;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

class SkinGroupBox : public QGroupBox, public SkinControl {
    Q_OBJECT
  public:
    explicit SkinGroupBox(QWidget* parent = nullptr);
    bool ApplySkinProperty(const QByteArray& name, const FormValue& value) override;
};

// TScrollBox: its children sit inside it, clipped to it.
class SkinScrollBox : public QWidget, public SkinControl {
    Q_OBJECT
  public:
    explicit SkinScrollBox(QWidget* parent = nullptr);
    bool ApplySkinProperty(const QByteArray& name, const FormValue& value) override;
};

class SkinMemo : public QPlainTextEdit, public SkinControl {
    Q_OBJECT
  public:
    explicit SkinMemo(QWidget* parent = nullptr);
    bool ApplySkinProperty(const QByteArray& name, const FormValue& value) override;
};

class SkinListBox : public QListWidget, public SkinControl {
    Q_OBJECT
  public:
    explicit SkinListBox(QWidget* parent = nullptr);
    bool ApplySkinProperty(const QByteArray& name, const FormValue& value) override;
};

class SkinRadioButton : public QRadioButton, public SkinControl {
    Q_OBJECT
  public:
    explicit SkinRadioButton(QWidget* parent = nullptr);
    bool ApplySkinProperty(const QByteArray& name, const FormValue& value) override;
};

// TSpeedButton: a flat button with its caption and glyph.
class SkinSpeedButton : public QToolButton, public SkinControl {
    Q_OBJECT
  public:
    explicit SkinSpeedButton(QWidget* parent = nullptr);
    bool ApplySkinProperty(const QByteArray& name, const FormValue& value) override;
    void SkinLoaded() override;

  private:
    SkinGlyph glyph_;
};

// TBitBtn: a push button with a glyph.
class SkinBitBtn : public QPushButton, public SkinControl {
    Q_OBJECT
  public:
    explicit SkinBitBtn(QWidget* parent = nullptr);
    bool ApplySkinProperty(const QByteArray& name, const FormValue& value) override;
    void SkinLoaded() override;

  private:
    SkinGlyph glyph_;
};

}  // namespace ostra::ui
