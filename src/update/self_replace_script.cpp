/*
 * Builds the scripts that finish a self-update after the launcher exits. On Windows these are
 * batch lines that delete, move and restart. Elsewhere they are POSIX shell scripts that wait for
 * the launcher's lock, install each file by copy and rename, remove spent downloads, and exec the
 * new launcher. WriteReplaceScript and WriteRelocateScript take a lock in the private temporary
 * folder, which the launcher holds until it exits, write the script beside it under a fresh UUID
 * name, and spawn it detached. The script's flock wait keeps it from touching files while the
 * launcher still runs.
 */
#include "update/self_replace_script.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUuid>

#include <algorithm>
#include <stdexcept>

#include "platform/ansi_text.h"
#include "platform/exit_lock.h"
#include "platform/process.h"
#include "platform/temp_folder.h"
#include "platform/trace.h"
#include "update/update_tool.h"

namespace ostra::update {
namespace {

QString Quoted(const QString& path) {
    return u'"' + path + u'"';
}

QString WithSeparator(const QString& folder, QChar separator) {
    return folder.endsWith(separator) ? folder : folder + separator;
}

// Batch: delete a file, and keep trying while it is still there.
void DeleteBlock(QStringList& lines, const QString& label, const QString& path) {
    // Example with the label DelMySelf: ":DelMySelf", then a del of the path, then a jump back to
    // the label while the file exists. The batch therefore loops, with no limit, until the delete
    // succeeds.
    lines << u':' + label << QStringLiteral("del ") + Quoted(path)
          << QStringLiteral("if exist ") + Quoted(path) + QStringLiteral(" goto ") + label;
}

QString ShellHeader(const ShellHandOver& handOver) {
    // retry runs a command until it succeeds, at most attempts times, with 0.2 seconds between
    // tries. An attempts value of 3 gives three tries, and 0 or less is raised to one.
    return QStringLiteral(
               "#!/bin/sh\n"
               "# Written by the launcher; finishes what the launcher could not do while running.\n"
               "lock=%1\n"
               "retry() {\n"
               "  n=0\n"
               "  until \"$@\"; do\n"
               "    n=$((n + 1)); [ \"$n\" -lt %2 ] || return 1; sleep 0.2\n"
               "  done\n"
               "}\n")
        .arg(ShellQuote(handOver.lockPath), QString::number(std::max(handOver.attempts, 1)));
}

// flock waits up to waitSeconds, at least 1, for the launcher's lock and then runs true. A timeout
// calls fail, so every script must define fail before this line.
QString ShellWaitForLauncher(const ShellHandOver& handOver) {
    // Only the wait is lowered: the launcher started at the end (and the game it starts) runs
    // at the priority the player gave the old one.
    return QStringLiteral("nice -n 19 flock -w %1 \"$lock\" true || fail '旧登陆器没有退出'\n")
        .arg(std::max(handOver.waitSeconds, 1));
}

// Copy, flush, mark and rename one file over its target. Until the rename the target is
// untouched; the rename itself is atomic because the copy sits in the target's own folder.
QString ShellInstall(const QString& source, const QString& target, const QString& temp,
                     bool runnable) {
    const QString s = ShellQuote(source), t = ShellQuote(target), tmp = ShellQuote(temp);
    // The folder part keeps its trailing slash, and the caller places temp in this same folder, so
    // mv is a rename within one folder.
    const QString folder = ShellQuote(target.left(target.lastIndexOf(u'/') + 1));
    const QString failed = ShellQuote(QStringLiteral("无法写入 ") + target);
    QString lines;
    lines += QStringLiteral("retry mkdir -p -- %1 || fail %2\n").arg(folder, failed);
    // While tmp is set, fail removes the partial copy; it is emptied after the rename.
    lines += QStringLiteral("tmp=%1; rm -f -- \"$tmp\"\n").arg(tmp);
    // cp -P copies a symbolic link as a link, and the sync and chmod steps are skipped for it.
    lines += QStringLiteral("retry cp -P -- %1 \"$tmp\" || fail %2\n").arg(s, failed);
    lines += QStringLiteral("[ -L \"$tmp\" ] || retry sync -- \"$tmp\" || fail %1\n").arg(failed);
    // The download is a private temporary file; in place it is an ordinary file of the folder.
    lines += QStringLiteral("[ -L \"$tmp\" ] || retry chmod %1 -- \"$tmp\" || fail %2\n")
                 .arg(runnable ? QStringLiteral("0755") : QStringLiteral("0644"), failed);
    lines += QStringLiteral("retry mv -f -- \"$tmp\" %1 || fail %2\n").arg(t, failed);
    lines += QStringLiteral("tmp=; sync -- %1 2>/dev/null\n").arg(folder);
    return lines;
}

void WriteAndStart(const QString& folder, const QString& name, const QString& text,
                   const QString& workingDirectory) {
    const QString path = folder + name + QStringLiteral(".sh");
    QFile file(path);
    // NewOnly refuses an existing file, so a name clash counts as a write failure. Each failure
    // throws with the path and Qt's error text.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(text.toUtf8()) < 0 ||
        !file.flush())
        throw std::runtime_error(
            QStringLiteral("cannot write %1: %2").arg(path, file.errorString()).toStdString());
    file.close();
    // Only the owner may read, write or run the script.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A failed spawn is only traced, not thrown.
    if (!platform::SpawnDetached(QStringLiteral("/bin/sh"), {path}, workingDirectory))
        platform::Trace(QStringLiteral("hand-over script did not start: %1").arg(path));
}

// The script's name and the lock the launcher holds from now on.
QString PrepareHandOver(ShellHandOver& handOver, QString& folder) {
    // The script and the lock share one UUID name, for example NAME.sh and NAME.lock. This throws
    // when there is no private temporary folder or the lock cannot be taken.
    folder = platform::UserTempFolder();
    if (folder.isEmpty())
        throw std::runtime_error("no private temporary folder");
    const QString name = NewScriptName();
    handOver.lockPath = folder + name + QStringLiteral(".lock");
    QString why;
    if (!platform::HoldLockUntilExit(handOver.lockPath, &why))
        throw std::runtime_error(why.toStdString());
    return name;
}

}  // namespace

// Steps in order: delete the old launcher and old executable, then every target, then move each
// source onto the target of the same index, up to the shorter list, with each step repeated until
// it succeeds. Then the extraction folder is removed, the program is started, and del %0 deletes
// the running batch file.
QStringList ReplaceBatchLines(const ReplaceScriptInputs& in, const QString& tempFolder) {
    QStringList lines;
    if (!in.delMySelf.isEmpty())
        DeleteBlock(lines, QStringLiteral("DelMySelf"), in.delMySelf);
    if (!in.delMyOldExe.isEmpty())
        DeleteBlock(lines, QStringLiteral("DelMyOldExe"), in.delMyOldExe);
    for (int i = 0; i < in.targets.size(); ++i)
        DeleteBlock(lines, QStringLiteral("DeleteDest%1").arg(i), in.targets[i]);
    for (int i = 0; i < in.sources.size() && i < in.targets.size(); ++i) {
        const QString label = QStringLiteral("moveFile%1").arg(i);
        lines << u':' + label
              << QStringLiteral("move ") + Quoted(in.sources[i]) + u' ' + Quoted(in.targets[i])
              << QStringLiteral("if exist ") + Quoted(in.sources[i]) + QStringLiteral(" goto ") +
                     label;
    }
    // Both sides get a trailing backslash first, so "C:\T" and "C:\T\" count as the same folder
    // and the temporary folder itself is never removed.
    if (!in.extractFolder.isEmpty() &&
        WithSeparator(in.extractFolder, u'\\') != WithSeparator(tempFolder, u'\\'))
        lines << QStringLiteral("rd/s/q ") + Quoted(in.extractFolder);
    lines << Quoted(in.program) << QStringLiteral("del %0");
    return lines;
}

QStringList RelocateBatchLines(const QString& ownPath, const QString& tempFolderAsReported,
                               const QString& newFolder, const QString& fileName) {
    QStringList lines;
    // The launcher's own file is kept when its path contains the first 255 characters of the
    // temporary folder.
    if (!ownPath.isEmpty() && !ownPath.contains(tempFolderAsReported.left(255)))
        DeleteBlock(lines, QStringLiteral("DelMySelf"), ownPath);
    lines << Quoted(newFolder + fileName);
    return lines;
}

QByteArray BatchFileText(const QStringList& lines) {
    QByteArray text;
    // Each line is converted with ToAnsi and ended with CR LF.
    for (const QString& line : lines) text += platform::ToAnsi(line) + "\r\n";
    return text;
}

// Example: "/tmp/a/x" lies below "/tmp/a", while "/tmp/a//" cleans to "/tmp/a" itself and does
// not. Relative paths, and a temporary folder of "/", give false.
bool LiesBelow(const QString& path, const QString& tempFolder) {
    if (path.isEmpty() || tempFolder.isEmpty() || !QDir::isAbsolutePath(path) ||
        !QDir::isAbsolutePath(tempFolder))
        return false;
    const QString clean = QDir::cleanPath(path), temp = QDir::cleanPath(tempFolder);
    return clean != temp && temp != u"/" && clean.startsWith(temp + u'/');
}

QString ShellQuote(const QString& text) {
    QString quoted = text;
    // Each single quote becomes '\'' (close, escaped quote, reopen), so it's becomes 'it'\''s'.
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

QString ReplaceShellScript(const ReplaceScriptInputs& in, const QString& tempFolder,
                           const ShellHandOver& handOver) {
    // The launcher to fall back on when the script gives up: the old one is still in place.
    QString old = !in.delMySelf.isEmpty() ? in.delMySelf : in.delMyOldExe;
    // When no old launcher is named, the new program's path is the fallback.
    if (old.isEmpty())
        old = in.program;
    QString s = ShellHeader(handOver);
    // fail removes any partial copy, writes its message to the note file when one is set, and
    // removes the lock and the script. It then runs the old launcher if that is executable, and
    // otherwise exits 1.
    s += QStringLiteral(
             "note=%1\nold=%2\ntmp=\n"
             "fail() {\n"
             "  [ -z \"$tmp\" ] || rm -f -- \"$tmp\"\n"
             "  [ -z \"$note\" ] || printf '%s\\n' \"$1\" > \"$note\"\n"
             "  rm -f -- \"$lock\" \"$0\"\n"
             "  [ -x \"$old\" ] && exec \"$old\"\n"
             "  exit 1\n"
             "}\n"
             "# steps\n")
             .arg(ShellQuote(handOver.failureNote), ShellQuote(old));
    s += ShellWaitForLauncher(handOver);
    // The new launcher goes in last, so it never starts beside files of the old one.
    const qsizetype count = std::min(in.sources.size(), in.targets.size());
    QList<qsizetype> order;
    for (qsizetype i = 0; i < count; ++i)
        if (in.targets[i] != in.program)
            order << i;
    for (qsizetype i = 0; i < count; ++i)
        if (in.targets[i] == in.program)
            order << i;
    // The prefix takes 8 characters of a fresh UUID, so the copy for index 3 is named like
    // .ostra-new-XXXXXXXX-3 in the target's folder.
    const QString tempPrefix = QStringLiteral(".ostra-new-%1-").arg(NewScriptName().left(8));
    for (qsizetype i : order) {
        const QString& target = in.targets[i];
        const QString temp =
            target.left(target.lastIndexOf(u'/') + 1) + tempPrefix + QString::number(i);
        // The program itself is always made executable; other files are made executable only when
        // IsProgramFile says so of their source.
        s += ShellInstall(in.sources[i], target, temp,
                          target == in.program || IsProgramFile(in.sources[i]));
    }
    // An old launcher under another name than the new one goes only once the new one runs.
    for (const QString& gone : {in.delMySelf, in.delMyOldExe}) {
        if (!gone.isEmpty() && gone != in.program && !in.targets.contains(gone))
            s += QStringLiteral("[ -x %1 ] && rm -f -- %2\n")
                     .arg(ShellQuote(in.program), ShellQuote(gone));
    }
    // The downloads are spent; a fresh extraction folder goes whole. Only what the launcher
    // made below its temporary folder is removed, compared as cleaned paths: a folder spelled
    // with a doubled '/' is still the temporary folder itself, and it stays.
    for (qsizetype i = 0; i < count; ++i)
        if (LiesBelow(in.sources[i], tempFolder))
            s += QStringLiteral("rm -f -- %1\n").arg(ShellQuote(in.sources[i]));
    if (LiesBelow(in.extractFolder, tempFolder))
        s += QStringLiteral("rm -rf -- %1\n").arg(ShellQuote(QDir::cleanPath(in.extractFolder)));
    // The script removes the lock and itself, then replaces its shell with the new launcher.
    s += QStringLiteral("rm -f -- \"$lock\" \"$0\"\nexec %1\n").arg(ShellQuote(in.program));
    return s;
}

QString RelocateShellScript(const QString& ownPath, const QString& tempFolder,
                            const QString& newFolder, const QString& fileName,
                            const ShellHandOver& handOver) {
    QString s = ShellHeader(handOver);
    // Here fail only exits: there is no copy to undo and no note file.
    s += QStringLiteral("fail() { exit 1; }\n# steps\n");
    s += ShellWaitForLauncher(handOver);
    // This is the same 255-character rule as in the batch form.
    if (!ownPath.isEmpty() && !ownPath.contains(tempFolder.left(255)))
        s += QStringLiteral("retry rm -f -- %1\n").arg(ShellQuote(ownPath));
    s += QStringLiteral("rm -f -- \"$lock\"\nexec %1\n").arg(ShellQuote(newFolder + fileName));
    return s;
}

QString SelfUpdateFailureNote() {
    const QString folder = platform::UserTempFolder();
    // With no temporary folder the note path is empty, and fail then writes no note.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("ostra-self-update-failed.txt");
}

QString NewScriptName() {
    // Id128 gives 32 hex digits without braces or dashes, and they are uppercased here.
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

void WriteReplaceScript(const ReplaceScriptInputs& in) {
    ShellHandOver handOver;
    QString folder;
    const QString name = PrepareHandOver(handOver, folder);
    handOver.failureNote = SelfUpdateFailureNote();
    // The replace script is started with an empty working directory.
    WriteAndStart(folder, name, ReplaceShellScript(in, folder, handOver), QString());
}

void WriteRelocateScript(const QString& newFolder, const QString& fileName) {
    ShellHandOver handOver;
    QString folder;
    const QString name = PrepareHandOver(handOver, folder);
    // The running program's own path is the one the script removes, and the new folder becomes the
    // script's working directory, which the exec keeps.
    WriteAndStart(folder, name,
                  RelocateShellScript(QCoreApplication::applicationFilePath(), folder, newFolder,
                                      fileName, handOver),
                  newFolder);
}

}  // namespace ostra::update
