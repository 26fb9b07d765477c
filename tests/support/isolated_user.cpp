/*
 * Points HOME, TMPDIR and the XDG folders at fresh subfolders of one temporary folder that lives
 * as long as the object.
 */
#include "support/isolated_user.h"

#include <QDir>
#include <QFile>

namespace ostra::test {

IsolatedUser::IsolatedUser() {
    // Without that folder the test program stops rather than run in the real user's folders.
    if (!root_.isValid())
        qFatal("no temporary folder for the test's own user folders");
    const struct {
        const char* variable;
        const char* folder;
    } folders[] = {
        {"HOME", "home"},
        {"TMPDIR", "tmp"},
        {"XDG_RUNTIME_DIR", "run"},
        {"XDG_CONFIG_HOME", "config"},
        {"XDG_CACHE_HOME", "cache"},
        {"XDG_DATA_HOME", "data"},
    };
    for (const auto& f : folders) {
        const QString path = root_.filePath(QString::fromLatin1(f.folder));
        QDir().mkpath(path);
        // 0700 as the real ones are: the launcher refuses folders others could write.
        QFile::setPermissions(
            path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The variable is set only once its folder exists with owner-only permissions.
        qputenv(f.variable, QFile::encodeName(path));
    }
}

}  // namespace ostra::test
