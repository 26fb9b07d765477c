/*
 * Line edits for the skin. TuEdit maps form properties onto QLineEdit and paints its own
 * placeholder over the base painting while the edit is empty and unfocused. It keeps its text
 * vertically centred by recomputing the top margin whenever the font, Ctl3D, size or parent
 * changes. Focus changes become OnEnter and OnExit only when focus moves between controls, not
 * when the window is deactivated and reactivated. The password edit installs a proxy style for its
 * masking character.
 */
#include "ui/controls/edits.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>

namespace ostra::ui {

namespace {

// Passwords show as "*", whatever the desktop's style would use.
class StarPasswordStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

constexpr int kTextIndent = 3;

bool FocusLeftTheWindow(const QFocusEvent* event) {
    return event->reason() == Qt::ActiveWindowFocusReason ||
           event->reason() == Qt::PopupFocusReason;
}

}  // namespace

TuEdit::TuEdit(QWidget* parent) : QLineEdit(parent) {
    Font.font = font();
    FHelpTextFont.font.setFamilies({QStringLiteral("宋体")});
    FHelpTextFont.font.setPixelSize(PixelsOfPoints(9));
    FHelpTextFont.colour = 0xC0C0C0;  // silver
    // textChanged also fires when the program sets or clears the text, so OnChange does too.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (OnChange)
            OnChange();
    });
}

bool TuEdit::ApplySkinProperty(const QByteArray& name, const FormValue& value) {
    if (name == "HelpText") {
        auto t = TextValue(value);
        if (!t)
            return false;
        SetHelpText(*t);
        return true;
    }
    if (name.startsWith("HelpTextFont.")) {
        SkinFont f = FHelpTextFont;
        // Works on a copy and drops the 13-character "HelpTextFont." prefix, so HelpTextFont.X is
        // applied as X, and a rejected value leaves the current font untouched.
        if (!ApplyFontProperty(f, QByteArrayView(name).sliced(13), value))
            return false;
        SetHelpTextFont(f);
        return true;
    }
    if (name == "MaxLength") {
        auto n = IntValue(value);
        if (!n || *n < 0)
            return false;
        // Zero means no limit and is stored as 32767; negative lengths are rejected.
        setMaxLength(*n == 0 ? 32767 : *n);
        return true;
    }
    if (name == "PasswordChar") {
        auto t = TextValue(value);
        if (!t)
            return false;
        // Any first character other than NUL turns masking on, though the character itself is not
        // used. NUL or an empty text leaves the echo mode as it was.
        if (!t->isEmpty() && t->at(0) != QChar(0))
            setEchoMode(Password);
        return true;
    }
    // Read once for both boolean properties; a non-boolean ReadOnly or Ctl3D falls through to the
    // final check and is rejected.
    auto b = BoolValue(value);
    if (name == "ReadOnly" && b) {
        setReadOnly(*b);
        return true;
    }
    if (name == "Ctl3D" && b) {
        Ctl3D = *b;
        SetCenter();
        return true;
    }
    if (name == "BorderStyle") {
        auto id = IdentValue(value);
        if (!id)
            return false;
        setFrame(*id != "bsNone");
        return true;
    }
    return name == "AutoSelect" || name == "AutoSize" || name == "CharCase" ||
           name == "BevelInner" || name == "BevelKind" || name == "BevelOuter" ||
           name == "NumbersOnly" || name == "TextHint";
}

void TuEdit::SetHelpText(const QString& text) {
    // Remembers the first non-empty text given here; the constructors set their placeholders
    // without this setter.
    if (FHelpTextDef.isEmpty())
        FHelpTextDef = text;
    FHelpText = text;
    if (this->text().isEmpty() && FHelpText.isEmpty())
        clear();
    update();
}

void TuEdit::SetHelpTextFont(const SkinFont& font) {
    FHelpTextFont = font;
    update();
}

void TuEdit::FontChanged() {
    SkinControl::FontChanged();
    SetCenter();
}

void TuEdit::ColorChanged() {
    QPalette p = palette();
    p.setColor(QPalette::Base, ToQColor(Color));
    setPalette(p);
}

void TuEdit::SetCenter() {
    // The text sits in the middle of the edit however tall the skin makes it.
    const int textHeight = QFontMetrics(font()).height();
    const int margin = Ctl3D ? 8 : 6;
    // Example: a 30-pixel edit with a 16-pixel font and Ctl3D gets a top margin of (30 - 16 - 8) /
    // 2 = 3; an edit too short for this clamps to 0.
    const int top = std::max(0, (height() - textHeight - margin) / 2);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Typed text starts a few pixels in, where the placeholder starts, not against the frame.
    setTextMargins(kTextIndent, top, kTextIndent, 0);
}

bool TuEdit::HelpTextShown() const {
    return !hasFocus() && text().isEmpty() && !FHelpText.isEmpty();
}

QPoint TuEdit::HelpTextOrigin() const {
    const int textHeight = QFontMetrics(FHelpTextFont.font).height();
    // Example: a 30-pixel edit with a 12-pixel placeholder font puts the text's top at (30 - 12) /
    // 2 - 2 = 7.
    return QPoint(5, (height() - textHeight) / 2 - 2);
}

void TuEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!HelpTextShown())
        return;
    QPainter p(this);
    p.setFont(FHelpTextFont.font);
    p.setPen(ToQColor(FHelpTextFont.colour));
    const QPoint origin = HelpTextOrigin();
    p.drawText(origin.x(), origin.y() + QFontMetrics(FHelpTextFont.font).ascent(), FHelpText);
}

void TuEdit::keyPressEvent(QKeyEvent* event) {
    // Enter neither breaks the line nor reaches a default button: the window says what it does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        if (OnReturn)
            OnReturn();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TuEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (active_)
        return;  // the window came back; the edit never stopped being its active control
    active_ = true;
    if (OnEnter)
        OnEnter();
}

void TuEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // active_ stays set, so when the window comes back focusInEvent sends no second OnEnter.
    if (FocusLeftTheWindow(event))
        return;
    active_ = false;
    if (OnExit)
        OnExit();
}

void TuEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    SetCenter();
}

void TuEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::ParentChange)
        SetCenter();
}

TuIDEdit::TuIDEdit(QWidget* parent) : TuEdit(parent) {
    FHelpText = QStringLiteral("用户名/邮箱/手机号");
}

TuPWEdit::TuPWEdit(QWidget* parent) : TuEdit(parent) {
    FHelpText = QStringLiteral("请输入密码");
    // setStyle does not take ownership, so the style is parented to the edit and deleted with it.
    auto* style = new StarPasswordStyle;
    style->setParent(this);
    setStyle(style);
    setEchoMode(Password);
}

}  // namespace ostra::ui
