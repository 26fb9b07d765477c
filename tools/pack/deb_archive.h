// The Debian binary package format, written without Debian's own tools so an operator needs none:
// an ar archive of "debian-binary", control.tar.xz and data.tar.xz. Every member belongs to
// root, with the permission bits given; folders are added for every file's parents.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace ostra::pack {

struct DebMember {
    QString path;  // relative to the package's root, '/'-separated, e.g. "usr/lib/x/x"
    QByteArray bytes;
    int mode = 0644;
};

// A tar archive (GNU format) compressed with xz, holding "./" and the members with their parent
// folders (0755). Every entry carries `mtime`. Empty with `error` said when libarchive fails.
std::optional<QByteArray> TarXz(const QList<DebMember>& members, qint64 mtime, QString* error);

// The .deb: the ar archive of the format version "2.0", the control and the data archives.
std::optional<QByteArray> DebPackage(const QList<DebMember>& control, const QList<DebMember>& data,
                                     qint64 mtime, QString* error);

// gzip at the highest compression, without a name or a time stamp, as Debian's policy wants its
// changelogs (the same bytes for the same text).
QByteArray GzipBest(const QByteArray& bytes);

}  // namespace ostra::pack
