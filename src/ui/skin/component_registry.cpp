/*
 * Maps a skin's class names to factories that build the matching Qt widget, so the skin builder
 * can turn a class name read from a stream into a control. The launcher's own controls and the
 * standard toolkit controls sit in two tables, merged once into one hash on first use. A third
 * short list names windowless components, which the builder passes over without creating anything.
 * The launcher class names are also handed out in table order.
 */
#include "ui/skin/component_registry.h"

#include <QHash>

#include "ui/controls/action_buttons.h"
#include "ui/controls/combo_boxes.h"
#include "ui/controls/edits.h"
#include "ui/controls/forms.h"
#include "ui/controls/labels.h"
#include "ui/controls/progress_bars.h"
#include "ui/controls/std_controls.h"
#include "ui/controls/std_stand_ins.h"
#include "ui/controls/tree_view.h"
#include "ui/controls/web_browser.h"

namespace ostra::ui {

namespace {

using Factory = QWidget* (*)(QWidget*);

// One instantiation per registered class: each builds its T with the given parent, so Qt's parent
// ownership deletes it together with that parent.
template <typename T>
QWidget* Make(QWidget* parent) {
    return new T(parent);
}

struct Registration {
    const char* name;
    Factory make;
};

// Names are matched byte for byte, case included, against the class names read from the skin, so
// each entry is spelled exactly as a skin writes it.
constexpr Registration kLauncherClasses[] = {
    {"TuImageButton", &Make<TuImageButton>},
    {"TuURLButton", &Make<TuURLButton>},
    {"TuStartBtton", &Make<TuStartBtton>},
    {"TuMinimizeButton", &Make<TuMinimizeButton>},
    {"TuCloseButton", &Make<TuCloseButton>},
    {"TuConfigButton", &Make<TuConfigButton>},
    {"TuRegisterButton", &Make<TuRegisterButton>},
    {"TuChangePassButton", &Make<TuChangePassButton>},
    {"TuGetBackPassButton", &Make<TuGetBackPassButton>},
    {"TuWebBrowser", &Make<TuWebBrowser>},
    {"TuCurProgressBar", &Make<TuCurProgressBar>},
    {"TuAllProgressBar", &Make<TuAllProgressBar>},
    {"TuLable", &Make<TuLable>},
    {"TuInfLable", &Make<TuInfLable>},
    {"TuImage", &Make<TuImage>},
    {"TuTreeView", &Make<TuTreeView>},
    {"TuServerCombobox", &Make<TuServerCombobox>},
    {"TuResolutionCombobox", &Make<TuResolutionCombobox>},
    {"TuResolutionButton", &Make<TuResolutionButton>},
    {"TuRepairButton", &Make<TuRepairButton>},
    {"TuForm", &Make<TuForm>},
    {"TuIDEdit", &Make<TuIDEdit>},
    {"TuPWEdit", &Make<TuPWEdit>},
    {"TuPhoneBtn", &Make<TuPhoneBtn>},
    {"TuPhoneRepairButton", &Make<TuPhoneRepairButton>},
    {"TLoginExchange", &Make<TLoginExchange>},
    {"TuQQBtton", &Make<TuQQBtton>},
    {"TuWeiXinBtton", &Make<TuWeiXinBtton>},
    {"Tu360Btton", &Make<Tu360Btton>},
};

// Standard toolkit classes mapped onto the program's own widgets; one widget class may serve two
// names, as TLabel and TStaticText both make a SkinLabel.
constexpr Registration kStandardClasses[] = {
    {"TPanel", &Make<SkinPanel>},
    {"TLabel", &Make<SkinLabel>},
    {"TStaticText", &Make<SkinLabel>},
    {"TImage", &Make<SkinImage>},
    {"TButton", &Make<SkinPushButton>},
    {"TEdit", &Make<SkinEdit>},
    {"TCheckBox", &Make<SkinCheckBox>},
    {"TBevel", &Make<SkinBevel>},
    {"TShape", &Make<SkinShape>},
    {"TGroupBox", &Make<SkinGroupBox>},
    {"TScrollBox", &Make<SkinScrollBox>},
    {"TMemo", &Make<SkinMemo>},
    {"TListBox", &Make<SkinListBox>},
    {"TComboBox", &Make<SkinComboBox>},
    {"TRadioButton", &Make<SkinRadioButton>},
    {"TSpeedButton", &Make<SkinSpeedButton>},
    {"TBitBtn", &Make<SkinBitBtn>},
};

// Components without a window: nothing of them shows, so they and their properties are passed
// over without a note.
constexpr const char* kNonVisualClasses[] = {"TTimer"};

// The function-local static is built once, on the first call, with thread-safe initialisation; the
// standard table is inserted after the launcher table, so a name present in both would take the
// standard factory.
const QHash<QByteArray, Factory>& Factories() {
    static const QHash<QByteArray, Factory> factories = [] {
        QHash<QByteArray, Factory> f;
        for (const Registration& r : kLauncherClasses) f.insert(r.name, r.make);
        for (const Registration& r : kStandardClasses) f.insert(r.name, r.make);
        return f;
    }();
    return factories;
}

}  // namespace

QWidget* CreateSkinComponent(const QByteArray& className, QWidget* parent) {
    // value() yields a null factory for a name that is not in the hash, which is how an unknown
    // class reaches the null return.
    const Factory make = Factories().value(className);
    if (!make)
        return nullptr;
    QWidget* w = make(parent);
    // A form inside the window is a part of it, not a window of its own.
    if (parent && w->isWindow())
        w->setWindowFlags(Qt::Widget);
    return w;
}

// A linear scan over the short list; the comparison is exact, so a name that differs only in case
// is not treated as windowless.
bool IsNonVisualSkinClass(const QByteArray& className) {
    for (const char* name : kNonVisualClasses)
        if (className == name)
            return true;
    return false;
}

// Built once from the launcher table alone, in its order; the standard classes are not included.
const QList<QByteArray>& LauncherControlClasses() {
    static const QList<QByteArray> names = [] {
        QList<QByteArray> n;
        for (const Registration& r : kLauncherClasses) n << r.name;
        return n;
    }();
    return names;
}

}  // namespace ostra::ui
