#include "update/self_replace_script.h"

#include <QCoreApplication>
#include <QFile>
#include <QUuid>

#include <stdexcept>

#include "platform/ansi_text.h"
#include "platform/process.h"
#include "platform/temp_folder.h"
#include "platform/trace.h"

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
    lines << u':' + label << QStringLiteral("del ") + Quoted(path)
          << QStringLiteral("if exist ") + Quoted(path) + QStringLiteral(" goto ") + label;
}

// sh: the same loop; `rm -f` succeeds on a missing file, so test what is left.
QString ShellDeleteLoop(const QString& path) {
    const QString q = ShellQuote(path);
    return QStringLiteral("while [ -e %1 ] || [ -L %1 ]; do rm -f -- %1 || sleep 0.2; done\n")
        .arg(q);
}

QString ShellWaitFor(qint64 pid) {
    return QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 0.2; done\n").arg(pid);
}

QString ShellHeader() {
    return QStringLiteral(
        "#!/bin/sh\n"
        "# Written by the launcher; finishes what the launcher could not do while running.\n"
        "renice -n 19 $$ >/dev/null 2>&1\n");
}

void WriteAndStart(const QString& text, const QString& workingDirectory) {
    const QString folder = platform::UserTempFolder();
    if (folder.isEmpty())
        throw std::runtime_error("no private temporary folder");
    const QString path = folder + NewScriptName() + QStringLiteral(".sh");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(text.toUtf8()) < 0 ||
        !file.flush())
        throw std::runtime_error(
            QStringLiteral("cannot write %1: %2").arg(path, file.errorString()).toStdString());
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!platform::SpawnDetached(QStringLiteral("/bin/sh"), {path}, workingDirectory))
        platform::Trace(QStringLiteral("hand-over script did not start: %1").arg(path));
}

}  // namespace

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
    if (!in.extractFolder.isEmpty() &&
        WithSeparator(in.extractFolder, u'\\') != WithSeparator(tempFolder, u'\\'))
        lines << QStringLiteral("rd/s/q ") + Quoted(in.extractFolder);
    lines << Quoted(in.program) << QStringLiteral("del %0");
    return lines;
}

QStringList RelocateBatchLines(const QString& ownPath, const QString& tempFolderAsReported,
                               const QString& newFolder, const QString& fileName) {
    QStringList lines;
    if (!ownPath.isEmpty() && !ownPath.contains(tempFolderAsReported.left(255)))
        DeleteBlock(lines, QStringLiteral("DelMySelf"), ownPath);
    lines << Quoted(newFolder + fileName);
    return lines;
}

QByteArray BatchFileText(const QStringList& lines) {
    QByteArray text;
    for (const QString& line : lines) text += platform::ToAnsi(line) + "\r\n";
    return text;
}

QString ShellQuote(const QString& text) {
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

QString ReplaceShellScript(const ReplaceScriptInputs& in, const QString& tempFolder,
                           qint64 launcherPid) {
    QString s = ShellHeader() + ShellWaitFor(launcherPid);
    if (!in.delMySelf.isEmpty())
        s += ShellDeleteLoop(in.delMySelf);
    if (!in.delMyOldExe.isEmpty())
        s += ShellDeleteLoop(in.delMyOldExe);
    for (const QString& target : in.targets) s += ShellDeleteLoop(target);
    for (int i = 0; i < in.sources.size() && i < in.targets.size(); ++i)
        s += QStringLiteral("while [ -e %1 ]; do mv -f -- %1 %2 || sleep 0.2; done\n")
                 .arg(ShellQuote(in.sources[i]), ShellQuote(in.targets[i]));
    if (!in.extractFolder.isEmpty() &&
        WithSeparator(in.extractFolder, u'/') != WithSeparator(tempFolder, u'/'))
        s += QStringLiteral("rm -rf -- %1\n").arg(ShellQuote(in.extractFolder));
    // A downloaded file arrives without the execute bit.
    s += QStringLiteral("chmod u+x -- %1\n%1\n").arg(ShellQuote(in.program));
    s += QStringLiteral("rm -f -- \"$0\"\n");
    return s;
}

QString RelocateShellScript(const QString& ownPath, const QString& tempFolder,
                            const QString& newFolder, const QString& fileName, qint64 launcherPid) {
    QString s = ShellHeader() + ShellWaitFor(launcherPid);
    if (!ownPath.isEmpty() && !ownPath.contains(tempFolder.left(255)))
        s += ShellDeleteLoop(ownPath);
    s += QStringLiteral("exec %1\n").arg(ShellQuote(newFolder + fileName));
    return s;
}

QString NewScriptName() {
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

void WriteReplaceScript(const ReplaceScriptInputs& in) {
    WriteAndStart(
        ReplaceShellScript(in, platform::UserTempFolder(), QCoreApplication::applicationPid()),
        QString());
}

void WriteRelocateScript(const QString& newFolder, const QString& fileName) {
    WriteAndStart(
        RelocateShellScript(QCoreApplication::applicationFilePath(), platform::UserTempFolder(),
                            newFolder, fileName, QCoreApplication::applicationPid()),
        newFolder);
}

}  // namespace ostra::update
