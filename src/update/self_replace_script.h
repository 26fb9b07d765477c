// Hand-over scripts. A running launcher cannot replace or move itself safely, so it writes a
// script into the user's temporary folder, starts it detached and exits; the script waits for
// the launcher to end and finishes the job.
// Two renderings exist: the Windows batch text (its exact lines are what peers and support know)
// and the POSIX sh script this platform runs, with every path quoted as one argument. The sh
// script never deletes the old launcher first: each new file is copied next to its target,
// flushed and renamed over it, so a script stopped at any point leaves a runnable launcher.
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

// What the sh scripts need besides their inputs.
struct ShellHandOver {
    // Held by the launcher until it ends (platform::HoldLockUntilExit); the script waits for
    // it with flock, which a reused process id cannot fool.
    QString lockPath;
    // Where the replacement script writes why it gave up, for the launcher's next start.
    QString failureNote;
    int waitSeconds = 120;  // for the launcher to end
    int attempts = 25;      // per step, 0.2 s apart
};

// True when `path` lies strictly below `tempFolder`, both absolute and compared cleaned: only
// such a file or folder is one the launcher made for the hand-over, and the script removes it.
bool LiesBelow(const QString& path, const QString& tempFolder);

// The sh renderings. Every line after the line "# steps" is one step of the hand-over.
QString ShellQuote(const QString& text);
QString ReplaceShellScript(const ReplaceScriptInputs& in, const QString& tempFolder,
                           const ShellHandOver& handOver);
QString RelocateShellScript(const QString& ownPath, const QString& tempFolder,
                            const QString& newFolder, const QString& fileName,
                            const ShellHandOver& handOver);

// Where a replacement script that gave up leaves its reason (in the private temporary folder).
QString SelfUpdateFailureNote();

// A fresh GUID as 32 upper-case hexadecimal digits.
QString NewScriptName();

// Write the script into the temporary folder, take the lock it waits on and start it detached.
// Writing or locking throws std::runtime_error; a start that fails is silent, as the callers
// expect.
void WriteReplaceScript(const ReplaceScriptInputs& in);
void WriteRelocateScript(const QString& newFolder, const QString& fileName);

}  // namespace ostra::update
