// Creates the controls of a component tree on a form: the root's properties go to the form,
// each child becomes a control of its class with its properties, in stream order. A property
// that cannot be applied is skipped and noted; an object of a class that is not registered is
// skipped with its children and noted, and the rest of the skin still loads. The notes are the
// one list of what the launcher does not apply: the skin check reports exactly these.
#pragma once

#include <QString>
#include <QStringList>

#include "form_stream/form_value.h"

namespace ostra::ui {

class TuCustomForm;

struct SkinBuildReport {
    QStringList skipped;  // "Component.Property: why", one per property not applied
    QStringList unknown;  // "Component: class TX is not known ...", one per object skipped
    QString error;        // what stopped the reading; empty when the whole tree was read
    int created = 0;      // controls created
};

SkinBuildReport BuildSkin(const FormObject& root, TuCustomForm& form);

}  // namespace ostra::ui
