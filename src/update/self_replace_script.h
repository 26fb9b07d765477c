// Hand-over scripts. A running launcher cannot replace or move itself safely, so it writes a
// script into the user's temporary folder, starts it detached and exits; the script waits for
// the launcher to end and finishes the job.
// Two renderings exist: the Windows batch text (its exact lines are what peers and support know)
// and the POSIX sh script this platform runs, with every path quoted as one argument.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ostra::update {

struct ReplaceScriptInputs {
    QString delMySelf;      // the running launcher's executable; may be empty
    QString delMyOldExe;    // launcher folder + its file name; may be empty
    QStringList targets;    // files to replace, in order
    QStringList sources;    // the downloaded files, same order and length as targets
    QString extractFolder;  // with trailing separator, or empty
    QString program;        // the new launcher, started last
};

// The batch lines, without line ends. `tempFolder` is the temporary folder with its separator.
QStringList ReplaceBatchLines(const ReplaceScriptInputs& in, const QString& tempFolder);
// `tempFolderAsReported` is the folder the system reports (not its long form).
QStringList RelocateBatchLines(const QString& ownPath, const QString& tempFolderAsReported,
                               const QString& newFolder, const QString& fileName);
// The file bytes of a batch: ANSI code page, every line ending in CR LF.
QByteArray BatchFileText(const QStringList& lines);

// The sh renderings. `launcherPid` is the process the script waits for.
QString ShellQuote(const QString& text);
QString ReplaceShellScript(const ReplaceScriptInputs& in, const QString& tempFolder,
                           qint64 launcherPid);
QString RelocateShellScript(const QString& ownPath, const QString& tempFolder,
                            const QString& newFolder, const QString& fileName, qint64 launcherPid);

// A fresh GUID as 32 upper-case hexadecimal digits.
QString NewScriptName();

// Write the script into the temporary folder and start it detached. Writing throws
// std::runtime_error on an I/O error; a start that fails is silent, as the callers expect.
void WriteReplaceScript(const ReplaceScriptInputs& in);
void WriteRelocateScript(const QString& newFolder, const QString& fileName);

}  // namespace ostra::update
