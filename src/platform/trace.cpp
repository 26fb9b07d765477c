/*
 * Appends each text as one line, prefixed with the local time to the millisecond, to the file
 * OSTRA_TRACE names, reopening it on every call; with the variable unset or the file unopenable,
 * nothing is written.
 */
#include "platform/trace.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>

namespace ostra::platform {

void Trace(const QString& text) {
    // Read once, on the first call.
    static const QString path = qEnvironmentVariable("OSTRA_TRACE");
    if (path.isEmpty())
        return;
    // Workers trace too; one lock keeps lines whole.
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QByteArray line =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz ")).toUtf8();
    line += text.toUtf8();
    line += '\n';
    file.write(line);
}

}  // namespace ostra::platform
