#include "ui/keyboard_order.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <tuple>

#include "platform/trace.h"
#include "ui/controls/forms.h"
#include "ui/skin/skin_control.h"

namespace ostra::ui {

namespace {

// The web page takes Tab for its own links and never gives it back; labels, pictures and panels
// take no focus at all.
bool TakesKeyboard(QWidget* w) {
    if (!w || w->isWindow() || !(w->focusPolicy() & Qt::TabFocus))
        return false;
    if (SkinClassName(w) == "TuWebBrowser")
        return false;
    const QVariant stop = w->property(kTabStopProperty);
    return !stop.isValid() || stop.toBool();
}

// A control's place among its siblings. A control with the skin's TabOrder stands at it; one
// without follows, in creation order, the sibling with a TabOrder made before it (so a skin
// that gives none is taken in creation order, and picture buttons, which the skin's toolkit
// leaves out of its order, fall in where they were made).
struct Place {
    int order = -1;
    int follower = 0;  // 0: carries the TabOrder itself
    int created = 0;
    bool operator<(const Place& o) const {
        return std::tie(order, follower, created) < std::tie(o.order, o.follower, o.created);
    }
};

}  // namespace

bool KeyboardOrder::IsWindowButton(const QWidget* w) {
    if (!w)
        return false;
    const QByteArray kind = SkinClassName(w);
    return kind == "TuMinimizeButton" || kind == "TuCloseButton";
}

QList<QWidget*> KeyboardChain(TuForm& form) {
    QHash<const QWidget*, Place> places;
    QHash<const QWidget*, int> lastOrder;  // per parent: the TabOrder met last
    const QList<QPointer<QObject>>& components = form.Components();
    for (int i = 0; i < components.size(); ++i) {
        auto* w = qobject_cast<QWidget*>(components[i].data());
        if (!w)
            continue;
        const QVariant order = w->property(kTabOrderProperty);
        Place place;
        place.created = i;
        if (order.isValid()) {
            place.order = order.toInt();
            lastOrder[w->parentWidget()] = place.order;
        } else {
            place.order = lastOrder.value(w->parentWidget(), -1);
            place.follower = 1;
        }
        places.insert(w, place);
    }
    struct Entry {
        QWidget* widget;
        QList<Place> path;  // from the form down to the control
        bool last;          // minimise and close come after everything else
    };
    QList<Entry> entries;
    for (const QPointer<QObject>& c : components) {
        auto* w = qobject_cast<QWidget*>(c.data());
        if (!TakesKeyboard(w))
            continue;
        Entry e{w, {}, KeyboardOrder::IsWindowButton(w)};
        for (QWidget* p = w; p && p != &form; p = p->parentWidget())
            e.path.prepend(places.value(p));
        entries << e;
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.last != b.last)
            return !a.last;
        return std::lexicographical_compare(a.path.begin(), a.path.end(), b.path.begin(),
                                            b.path.end());
    });
    QList<QWidget*> chain;
    for (const Entry& e : entries) chain << e.widget;
    return chain;
}

KeyboardOrder::KeyboardOrder(TuForm& form) : QObject(&form), form_(form) {
    const QList<QWidget*> chain = KeyboardChain(form);
    for (int i = 0; i + 1 < chain.size(); ++i) QWidget::setTabOrder(chain[i], chain[i + 1]);
    QStringList names;
    for (QWidget* w : chain) {
        chain_ << w;
        w->installEventFilter(this);
        names << w->objectName();
    }
    platform::Trace(QStringLiteral("keyboard order: %1").arg(names.join(QStringLiteral(", "))));
}

QList<QWidget*> KeyboardOrder::Chain() const {
    QList<QWidget*> chain;
    for (const QPointer<QWidget>& w : chain_)
        if (w)
            chain << w;
    return chain;
}

QWidget* KeyboardOrder::NextAfter(QWidget* from) const {
    const QList<QWidget*> chain = Chain();
    const int at = chain.indexOf(from);
    for (int step = 1; step <= chain.size(); ++step) {
        // Not in the chain (or none): from its start.
        QWidget* w = chain[(at + step) % chain.size()];
        if (w != from && w->isEnabled() && w->isVisibleTo(&form_) && !IsWindowButton(w))
            return w;
    }
    return nullptr;
}

bool KeyboardOrder::eventFilter(QObject* watched, QEvent* event) {
    // Disabling the focused control moves the focus on by the toolkit's own chain first (which
    // may be minimise); ours then takes it to where a player expects it.
    if (event->type() == QEvent::FocusOut) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && !w->isEnabled()) {
            QPointer<QWidget> gone = w;
            QTimer::singleShot(0, this, [this, gone] {
                if (!gone)
                    return;
                // Disabled only for a moment (a click in progress): it takes its focus back
                // itself.
                if (gone->isEnabled())
                    return;
                if (QWidget* next = NextAfter(gone))
                    next->setFocus(Qt::TabFocusReason);
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ostra::ui
