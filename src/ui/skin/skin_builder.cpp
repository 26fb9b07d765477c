/*
 * Walks a component tree read from a skin and turns it into live controls on a form, keeping a
 * report of what it could not apply. BuildSkin gives the root's properties to the form, then
 * Builder recurses depth-first. Each child is created by class name, named, added to the form's
 * component list, given its properties and has its own children built. Only then does it receive
 * SkinLoaded. Once all children of one parent exist, they are laid out by their Align values, and
 * the form's SkinLoaded comes last.
 */
#include "ui/skin/skin_builder.h"

#include <QWidget>

#include "form_stream/picture_data.h"
#include "ui/controls/forms.h"
#include "ui/controls/picture.h"
#include "ui/skin/component_registry.h"
#include "ui/skin/skin_control.h"

namespace ostra::ui {

namespace {

class Builder {
  public:
    // Holds references to the form and to the report that BuildSkin owns; both outlive the
    // builder, which lives for one call only.
    Builder(TuCustomForm& form, SkinBuildReport& report) : form_(form), report_(report) {}

    void ApplyProperties(SkinControl& control, const FormObject& object) {
        // A property is tried first on the control's own class, then as a common one; only when
        // both decline is it noted, and loading carries on with the next property.
        for (const FormProperty& p : object.properties) {
            if (control.ApplySkinProperty(p.name, p.value) ||
                ApplyCommonProperty(control, p.name, p.value))
                continue;
            report_.skipped << QStringLiteral("%1.%2: %3")
                                   .arg(QString::fromLatin1(object.name),
                                        QString::fromLatin1(p.name), WhySkipped(object, p));
        }
    }

    static QString WhySkipped(const FormObject& object, const FormProperty& p) {
        // Only for a binary value of a picture property is the picture decoded again, and only to
        // learn why it failed; any other refusal gets the generic reason naming the class.
        const auto holder = PictureHolderOf(p.name);
        QString why;
        if (holder && p.value.tag == ValueTag::vaBinary &&
            !PictureFromData(p.value.bytes, &why, *holder))
            return QStringLiteral("the picture does not load: %1").arg(why);
        return QStringLiteral("not a property of %1 with such a value")
            .arg(QString::fromLatin1(object.className));
    }

    static int Count(const FormObject& object) {
        int n = 0;
        // Counts every descendant but not the object itself: a child holding two children, one of
        // which holds one more, gives 3.
        for (const FormObject& child : object.children) n += 1 + Count(child);
        return n;
    }

    void CreateChildren(const FormObject& object, QWidget* parent) {
        for (const FormObject& child : object.children) {
            // Windowless classes are dropped silently, with no report line and no recursion into
            // whatever they hold.
            if (IsNonVisualSkinClass(child.className))
                continue;
            QWidget* w = CreateSkinComponent(child.className, parent);
            if (!w) {
                const int inside = Count(child);
                // The note states how many components go unbuilt along with the unknown one:
                // nothing is added for 0, the singular for 1, the count otherwise; the subtree is
                // never visited.
                report_.unknown << QStringLiteral("%1: class %2 is not known; it is skipped%3")
                                       .arg(QString::fromLatin1(child.name),
                                            QString::fromLatin1(child.className),
                                            inside == 1
                                                ? QStringLiteral(" with the component inside it")
                                            : inside > 1 ? QStringLiteral(" with the %1 components "
                                                                          "inside it")
                                                               .arg(inside)
                                                         : QString());
                continue;
            }
            w->setObjectName(QString::fromLatin1(child.name));
            SkinControl* control = AsSkinControl(w);
            form_.Components() << w;
            ++report_.created;
            // Properties come before the children so that, when the recursion aligns the
            // grandchildren, this control already has the size the skin gave it; its own alignment
            // among its siblings happens afterwards and does not lay the grandchildren out again.
            ApplyProperties(*control, child);
            CreateChildren(child, w);
            control->SkinLoaded();
        }
        // Runs once per parent, after all its children exist, so the strips stack in creation
        // order.
        AlignChildren(parent);
    }

    // The toolkit's Align: top, bottom, left and right strips in creation order, then the
    // client control in what is left.
    static void AlignChildren(QWidget* parent) {
        // free shrinks as each strip takes its side: for a 400 × 300 parent, a 40-high alBottom
        // control goes to y = 260 (299 + 1 − 40) and leaves free with bottom 259.
        QRect free = parent->rect();
        QList<QWidget*> clients;
        for (QObject* o : parent->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            SkinControl* c = w ? AsSkinControl(w) : nullptr;
            // Widgets that are not skin controls, and child windows, take no part in the layout.
            if (!c || w->isWindow())
                continue;
            const QByteArray& a = c->Align;
            if (a == "alTop") {
                w->setGeometry(free.left(), free.top(), free.width(), w->height());
                free.setTop(free.top() + w->height());
            } else if (a == "alBottom") {
                w->setGeometry(free.left(), free.bottom() + 1 - w->height(), free.width(),
                               w->height());
                free.setBottom(free.bottom() - w->height());
            } else if (a == "alLeft") {
                w->setGeometry(free.left(), free.top(), w->width(), free.height());
                free.setLeft(free.left() + w->width());
            } else if (a == "alRight") {
                w->setGeometry(free.right() + 1 - w->width(), free.top(), w->width(),
                               free.height());
                free.setRight(free.right() - w->width());
            } else if (a == "alClient") {
                clients << w;
            }
        }
        // Every alClient control gets the same remaining rectangle, so two of them overlap
        // entirely.
        for (QWidget* w : clients) w->setGeometry(free);
    }

  private:
    TuCustomForm& form_;
    SkinBuildReport& report_;
};

}  // namespace

SkinBuildReport BuildSkin(const FormObject& root, TuCustomForm& form) {
    SkinBuildReport report;
    Builder builder(form, report);
    builder.ApplyProperties(form, root);
    builder.CreateChildren(root, &form);
    form.SkinLoaded();
    return report;
}

}  // namespace ostra::ui
