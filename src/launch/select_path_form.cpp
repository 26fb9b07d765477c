/*
 * Checks the typed path, turns it into a clean absolute folder ending in '/', and stores it for
 * the form's channel.
 */
#include "launch/select_path_form.h"

#include <QDir>
#include <QFileInfo>

namespace ostra::launch {

bool TSelectPathForm::Accept() {
    const QString text = edPath.trimmed();
    if (text.isEmpty() || !QFileInfo(text).isDir())
        return false;
    QString folder = QDir::cleanPath(QFileInfo(text).absoluteFilePath());
    if (!folder.endsWith(u'/'))
        folder += u'/';
    // The form shows the cleaned folder even when the store then refuses it.
    edPath = folder;
    return registry_.WriteText(QLatin1String(kGameDirectoryKey), GameDirectoryValue(channel_),
                               folder);
}

}  // namespace ostra::launch
