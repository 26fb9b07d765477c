// What goes into an operator's package for players: the launcher under /usr/lib/PKG/, its menu
// entry and icons, the changelog and copyright that Debian's policy asks of every package, and
// the control file with the libraries the launcher needs. Pure functions of the inputs, so the
// texts are tested as they are.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include "pack/deb_archive.h"

namespace ostra::pack {

struct PlayerPackage {
    QString name;        // the package's name, PKG
    QString version;     // a Debian version
    QString maintainer;  // "Name <address>"
    QString title;       // the record's sTitle: the menu entry's name
    QString homePage;    // the record's sHomePage when it is a web address, else empty
    QString windowClass; // the running launcher's window class: the task bar groups it with the entry
    QString depends;     // the launcher's libraries' packages, worked out by the build
    QByteArray launcher;
    QMap<int, QByteArray> icons;  // PNG pictures by their side in pixels
    qint64 time = 0;              // seconds since 1970: the changelog's date, the files' times
};

// A Debian package name made of `text`: lower case letters, digits and "+-.", starting with a
// letter or digit, two characters at least. Empty when nothing usable is left.
QString DebianPackageName(const QString& text);
// True for an upstream version (and optional revision) as Debian writes them, such as "1.0.2" or
// "3.1-2"; an epoch is not taken.
bool IsDebianVersion(const QString& version);
// True for "Name <user@host>" with a host that is not this machine.
bool IsMaintainerText(const QString& text);

QString LauncherInstallPath(const QString& name);  // "/usr/lib/PKG/PKG"
QString ControlText(const PlayerPackage& p, qint64 installedKiB);
QString DesktopEntryText(const PlayerPackage& p);
QString ChangelogText(const PlayerPackage& p);
QString CopyrightText(const PlayerPackage& p);

// The data archive's members and the control archive's (control and md5sums).
QList<DebMember> DataMembers(const PlayerPackage& p);
QList<DebMember> ControlMembers(const PlayerPackage& p, const QList<DebMember>& data);

}  // namespace ostra::pack
