/*
 * Writes the launcher's icon file and menu entry, and reads back the program an entry starts. Both
 * writes go through WriteIfDifferent. It leaves a file untouched when the file already holds the
 * wanted bytes, and otherwise creates the folder and replaces the file atomically. A failed write
 * is traced and reported as an empty path or false.
 */
#include "launch/desktop_entry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "launch/game_directory.h"
#include "platform/atomic_file.h"
#include "platform/trace.h"

namespace ostra::launch {
namespace {

// Entries and icons are small; anything larger is not ours and is not read whole.
constexpr qint64 kMaxReadSize = 4 * 1024 * 1024;

QByteArray ReadSmallFile(const QString& path) {
    QFile f(path);
    // A file that cannot be opened or is too large gives empty bytes, so it counts as differing
    // from any non-empty content.
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxReadSize)
        return {};
    return f.readAll();
}

bool WriteIfDifferent(const QString& path, const QByteArray& bytes) {
    // A file that already holds these bytes is not written again.
    if (QFileInfo(path).isFile() && ReadSmallFile(path) == bytes)
        return true;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return platform::WriteFileAtomically(path, bytes);
}

}  // namespace

QString DesktopEntryId(const QString& appName) {
    QString id = QStringLiteral("ostra-");
    for (char c : appName.toUtf8()) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
            u == '-' || u == '_')
            id += QChar(u);
        else
            id += QStringLiteral(".%1").arg(int(u), 2, 16, QChar(u'0'));
    }
    return id;
}

std::optional<QString> DesktopEntryExecTarget(const QString& entryText) {
    for (const QString& line : entryText.split(u'\n')) {
        if (!line.startsWith(QLatin1String("Exec=")))
            continue;
        // The file format's escapes first, then the quoting of the Exec value.
        QString value;
        const QString raw = line.mid(5);
        for (qsizetype i = 0; i < raw.size(); ++i) {
            // A backslash at the very end of the line is kept as it is.
            if (raw[i] == u'\\' && i + 1 < raw.size()) {
                const QChar n = raw[++i];
                // "\s" becomes a space and "\n" a newline. Any other escaped character stands for
                // itself, so "\\" gives one backslash.
                value += n == u's' ? QChar(u' ') : n == u'n' ? QChar(u'\n') : n;
            } else {
                value += raw[i];
            }
        }
        QString target;
        qsizetype i = 0;
        // A quoted value ends at its closing quote, with each backslash-escaped character taken
        // literally; an unquoted value ends at the first space. Example: "/opt/My App/run" in
        // quotes yields /opt/My App/run.
        if (value.startsWith(u'"')) {
            for (i = 1; i < value.size() && value[i] != u'"'; ++i) {
                if (value[i] == u'\\' && i + 1 < value.size())
                    ++i;
                target += value[i];
            }
        } else {
            target = value.section(u' ', 0, 0);
        }
        // In an Exec value, "%%" stands for a literal percent sign.
        target.replace(QStringLiteral("%%"), QStringLiteral("%"));
        // Only the first Exec line counts.
        return target;
    }
    return std::nullopt;
}

QString WriteEntryIcon(const QString& iconFolder, const QString& id, const QByteArray& png) {
    if (png.isEmpty() || iconFolder.isEmpty())
        return {};
    const QString path = iconFolder + u'/' + id + QStringLiteral(".png");
    if (!WriteIfDifferent(path, png)) {
        platform::Trace(QStringLiteral("the launcher's icon could not be written to %1").arg(path));
        return {};
    }
    return path;
}

bool WriteMenuEntry(const QString& applicationsFolder, const QString& id, const QString& target,
                    const QString& title, const QString& icon, const QString& wmClass) {
    if (applicationsFolder.isEmpty())
        return false;
    const std::optional<QString> text = DesktopEntryText(target, title, icon, wmClass);
    if (!text)
        return false;
    const QString path = applicationsFolder + u'/' + id + QStringLiteral(".desktop");
    if (!WriteIfDifferent(path, text->toUtf8())) {
        platform::Trace(QStringLiteral("the menu entry could not be written to %1").arg(path));
        return false;
    }
    return true;
}

}  // namespace ostra::launch
