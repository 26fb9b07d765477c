#include "pack/player_package.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>

namespace ostra::pack {
namespace {

// The changelog's date as RFC 2822 writes it, in English whatever the operator's locale.
QString ChangelogDate(qint64 time) {
    static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // dayOfWeek counts Monday as 1 and month counts January as 1, hence the -1 indexes. A time of
    // 0 gives "Thu, 01 Jan 1970 00:00:00 +0000".
    const QDateTime t = QDateTime::fromSecsSinceEpoch(time, Qt::UTC);
    return QStringLiteral("%1, %2 %3 %4 %5 +0000")
        .arg(QLatin1String(days[t.date().dayOfWeek() - 1]))
        .arg(t.date().day(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(months[t.date().month() - 1]))
        .arg(t.date().year())
        .arg(t.time().toString(QStringLiteral("hh:mm:ss")));
}

// A desktop entry's string value: backslashes escaped, no line breaks (the caller refuses them).
QString EntryValue(QString text) {
    text.replace(u'\\', QStringLiteral("\\\\"));
    return text;
}

QString DocFolder(const PlayerPackage& p) {
    return QStringLiteral("usr/share/doc/") + p.name + u'/';
}

}  // namespace

QString DebianPackageName(const QString& text) {
    QString name;
    // The text is lower-cased first and then filtered, so "Big Game 2!" becomes "biggame2".
    for (QChar c : text.toLower()) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'+' || u == u'-' ||
            u == u'.')
            name += c;
    }
    while (!name.isEmpty() && !name.front().isLetterOrNumber()) name.remove(0, 1);
    // A leading '+', '-' or '.' has already been stripped, so "-x" leaves "x", which is too short
    // and gives an empty name.
    return name.size() >= 2 ? name : QString();
}

bool IsDebianVersion(const QString& version) {
    // No ':' is allowed, so an epoch is refused. The upstream part cannot hold '-', so there is at
    // most one hyphen: "3.1-2" passes and "3-1-2" fails.
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9][A-Za-z0-9.+~]*(-[A-Za-z0-9.+~]+)?$"));
    return pattern.match(version).hasMatch();
}

bool IsMaintainerText(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^[^<>\\n\\r,]*[^<>\\s,][^<>\\n\\r,]* <[^<>@\\s]+@([^<>@\\s]+)>$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return false;
    const QString host = m.captured(1).toLower();
    return host != u"localhost" && !host.startsWith(QLatin1String("localhost.")) &&
           host.contains(u'.');
}

QString LauncherInstallPath(const QString& name) {
    // For name "pkg" this gives "/usr/lib/pkg/pkg". DataMembers and the desktop entry's Exec both
    // use it, so they stay in step.
    return QStringLiteral("/usr/lib/") + name + u'/' + name;
}

QString ControlText(const PlayerPackage& p, qint64 installedKiB) {
    QString text;
    text += QStringLiteral("Package: ") + p.name + u'\n';
    text += QStringLiteral("Version: ") + p.version + u'\n';
    text += QStringLiteral("Architecture: amd64\n");
    text += QStringLiteral("Maintainer: ") + p.maintainer + u'\n';
    // installedKiB is worked out by ControlMembers from the data members.
    text += QStringLiteral("Installed-Size: ") + QString::number(installedKiB) + u'\n';
    text += QStringLiteral("Depends: ") + p.depends + u'\n';
    // Chinese text needs a font that has it; Wayland sessions show the window natively with the
    // Wayland plug-in (without it, through XWayland). Windows game clients start through wine.
    text += QStringLiteral(
        "Recommends: fonts-noto-cjk | fonts-wqy-microhei | fonts-wqy-zenhei, qt6-wayland\n");
    text += QStringLiteral("Suggests: wine\n");
    text += QStringLiteral("Section: games\nPriority: optional\n");
    if (!p.homePage.isEmpty())
        text += QStringLiteral("Homepage: ") + p.homePage + u'\n';
    // This first line is the short synopsis; the lines after it, each starting with a space, form
    // the long description.
    text += QStringLiteral("Description: launcher of the online game ") + p.title + u'\n';
    // The title on a line of its own: Debian keeps description lines within 80 columns.
    text += QStringLiteral(
                " The launcher of the online role-playing game\n"
                " %1\n"
                " shows the game's servers, logs the player in and starts the game.\n"
                " .\n"
                " Started from the applications menu, it copies itself into the player's game\n"
                " folder under the home folder, brings the game client there and keeps the\n"
                " client and itself up to date, without administrator rights.\n")
                .arg(p.title);
    return text;
}

QString DesktopEntryText(const PlayerPackage& p) {
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\n");
    // The record's texts are Chinese: the same title for every language and for Chinese.
    text += QStringLiteral("Name=") + EntryValue(p.title) + u'\n';
    text += QStringLiteral("Name[zh_CN]=") + EntryValue(p.title) + u'\n';
    text += QStringLiteral("Comment=") + QString::fromUtf8("游戏登陆器") + u'\n';
    // Found by what players type in a menu's search: its name, or "game".
    text += QStringLiteral("Keywords=game;") + QString::fromUtf8("游戏;") + u'\n';
    // Exec points at the same file that DataMembers installs with mode 0755.
    text += QStringLiteral("Exec=") + LauncherInstallPath(p.name) + u'\n';
    // The icon is named by the package name, which matches the hicolor file names DataMembers
    // writes. It is left out when there are no icons.
    if (!p.icons.isEmpty())
        text += QStringLiteral("Icon=") + p.name + u'\n';
    text += QStringLiteral("Terminal=false\nCategories=Game;\nStartupNotify=true\n");
    // Only the window class is escaped here; the package name in Exec and Icon is restricted to
    // DebianPackageName's characters.
    if (!p.windowClass.isEmpty())
        text += QStringLiteral("StartupWMClass=") + EntryValue(p.windowClass) + u'\n';
    return text;
}

QString ChangelogText(const PlayerPackage& p) {
    // The changelog's trailer line has the maintainer, two spaces, then the date.
    return QStringLiteral(
               "%1 (%2) unstable; urgency=medium\n\n"
               "  * The launcher of %3, packaged for players.\n\n"
               " -- %4  %5\n")
        .arg(p.name, p.version, p.title, p.maintainer, ChangelogDate(p.time));
}

QString CopyrightText(const PlayerPackage& p) {
    const int year = QDateTime::fromSecsSinceEpoch(p.time, Qt::UTC).date().year();
    QString text =
        QStringLiteral("%1: the launcher of the online game %2\n\n").arg(p.name, p.title);
    text += QStringLiteral("Copyright (C) %1 %2\n\n").arg(year).arg(p.maintainer);
    text += QStringLiteral(
        "The launcher, its settings and pictures are distributed by the game's operator,\n"
        "named above, for the players of the game.");
    if (!p.homePage.isEmpty())
        text += QStringLiteral(" The game's home page: ") + p.homePage;
    text += u'\n';
    return text;
}

QList<DebMember> DataMembers(const PlayerPackage& p) {
    QList<DebMember> members;
    // mid(1) drops the leading '/', because archive member paths are relative; mode 0755 makes the
    // launcher executable.
    members << DebMember{LauncherInstallPath(p.name).mid(1), p.launcher, 0755};
    members << DebMember{
        QStringLiteral("usr/share/applications/") + p.name + QStringLiteral(".desktop"),
        DesktopEntryText(p).toUtf8(), 0644};
    // One file per icon size: key 48 gives usr/share/icons/hicolor/48x48/apps/PKG.png.
    for (auto it = p.icons.begin(); it != p.icons.end(); ++it)
        members << DebMember{QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/").arg(it.key()) +
                                 p.name + QStringLiteral(".png"),
                             it.value(), 0644};
    // A version with a revision is a packaging of an upstream release: its changelog is the
    // package's own ("changelog.Debian.gz"); without one the package is native.
    const QString changelog = p.version.contains(u'-') ? QStringLiteral("changelog.Debian.gz")
                                                       : QStringLiteral("changelog.gz");
    members << DebMember{DocFolder(p) + changelog, GzipBest(ChangelogText(p).toUtf8()), 0644};
    members << DebMember{DocFolder(p) + QStringLiteral("copyright"), CopyrightText(p).toUtf8(),
                         0644};
    return members;
}

QList<DebMember> ControlMembers(const PlayerPackage& p, const QList<DebMember>& data) {
    // dpkg counts the installed size in KiB, each file rounded up, each folder one.
    qint64 kib = 0;
    QByteArray sums;
    QStringList folders;
    for (const DebMember& m : data) {
        // Each file is rounded up: 0 bytes count 0, 1 to 1024 bytes count 1, 1025 bytes count 2.
        kib += (m.bytes.size() + 1023) / 1024;
        // Each md5sums line is the hex digest, two spaces and the relative path.
        sums += QCryptographicHash::hash(m.bytes, QCryptographicHash::Md5).toHex() + "  " +
                m.path.toUtf8() + '\n';
        const QStringList parts = m.path.split(u'/');
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QString folder = parts.mid(0, i).join(u'/');
            if (!folders.contains(folder))
                folders << folder;
        }
    }
    kib += folders.size();
    // The installed size covers only the data members passed in, plus one KiB per folder.
    return {DebMember{QStringLiteral("control"), ControlText(p, kib).toUtf8(), 0644},
            DebMember{QStringLiteral("md5sums"), sums, 0644}};
}

}  // namespace ostra::pack
