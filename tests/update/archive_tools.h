// Archives for the extraction tests: real tools (zip, bsdtar) run in a temporary folder, and the
// hostile cases no archiver writes on purpose, made with libarchive's writer or by editing a
// RAR fixture's header in memory (with its checksums fixed).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace ostra::test {

// Runs `program` in `folder`; the exit code, or -1 when it did not run.
int RunTool(const QString& program, const QStringList& args, const QString& folder);

struct ZipItem {
    enum Kind { File, Folder, Symlink };
    QByteArray name;  // written as given, also "../x" or "/x"
    QByteArray data;  // the content, or the link target
    Kind kind = File;
};
void WriteZip(const QString& path, const QList<ZipItem>& items);

// A copy of a RAR 4 archive whose entry `name` is renamed to `newName` (same length) and, when
// `newData` is given, gets that stored content (same length); header and data CRCs are fixed.
QByteArray PatchRar4Entry(QByteArray archive, const QByteArray& name, const QByteArray& newName,
                          const QByteArray& newData = {});

QByteArray Sha256Hex(const QByteArray& bytes);

// Writes the `width` low bytes of `value` at `at`, least significant first, as archive headers
// hold their numbers.
void PutLe(QByteArray& bytes, qsizetype at, quint64 value, int width);

}  // namespace ostra::test
