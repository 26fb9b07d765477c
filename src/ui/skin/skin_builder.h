// Creates the controls of a component tree on a form: the root's properties go to the form,
// each child becomes a control of its class with its properties, in stream order. A property
// that cannot be applied is skipped and noted; a class that is not registered stops the
// reading, and the controls created before it stay, as the toolkit's reader leaves them.
#pragma once

#include <QString>
#include <QStringList>

#include "form_stream/form_value.h"

namespace ostra::ui {

class TuCustomForm;

struct SkinBuildReport {
    QStringList skipped;  // "Component.Property: why", one per property not applied
    QString error;        // what stopped the reading; empty when the whole tree was read
    int created = 0;      // controls created
};

SkinBuildReport BuildSkin(const FormObject& root, TuCustomForm& form);

}  // namespace ostra::ui
