// The hand-over scripts: the batch text line by line, and the sh script run for real on
// temporary folders with paths that a shell would otherwise misread.
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "update/self_replace_script.h"

using namespace ostra::update;
using ostra::test::TempDir;

namespace {

// A lock nobody holds (the launcher has gone) and a failure note, both in the test's folder.
ShellHandOver HandOverIn(const TempDir& dir) {
    ShellHandOver handOver;
    handOver.lockPath = dir.file(QStringLiteral("hand over $x.lock"));
    handOver.failureNote = dir.file(QStringLiteral("failed 'note'.txt"));
    return handOver;
}

}  // namespace

// delMySelf, delMyOldExe and one target give three delete loops of three lines, one move loop, the
// start line and del %0, which makes 14; there is no rd line because the extract folder equals the
// temporary folder.
TEST(BatchScript, PlainFileReplacementHasFourteenLines) {
    ReplaceScriptInputs in;
    in.delMySelf = QStringLiteral("D:\\Game\\launcher.exe");
    in.delMyOldExe = QStringLiteral("D:\\Game\\launcher.exe");
    in.targets = {QStringLiteral("D:\\Game\\launcher.exe")};
    in.sources = {QStringLiteral("C:\\Temp\\new.tmp")};
    in.extractFolder = QStringLiteral("C:\\Temp\\");
    in.program = QStringLiteral("D:\\Game\\launcher.exe");
    const QStringList expected = {
        ":DelMySelf",
        "del \"D:\\Game\\launcher.exe\"",
        "if exist \"D:\\Game\\launcher.exe\" goto DelMySelf",
        ":DelMyOldExe",
        "del \"D:\\Game\\launcher.exe\"",
        "if exist \"D:\\Game\\launcher.exe\" goto DelMyOldExe",
        ":DeleteDest0",
        "del \"D:\\Game\\launcher.exe\"",
        "if exist \"D:\\Game\\launcher.exe\" goto DeleteDest0",
        ":moveFile0",
        "move \"C:\\Temp\\new.tmp\" \"D:\\Game\\launcher.exe\"",
        "if exist \"C:\\Temp\\new.tmp\" goto moveFile0",
        "\"D:\\Game\\launcher.exe\"",
        "del %0",
    };
    EXPECT_EQ(ReplaceBatchLines(in, QStringLiteral("C:\\Temp\\")), expected);
    // BatchFileText ends every line with CRLF, the last one included.
    const QByteArray text = BatchFileText(expected);
    EXPECT_TRUE(text.endsWith("del %0\r\n"));
    EXPECT_EQ(text.count("\r\n"), 14);
}

TEST(BatchScript, ThreeTargetsAndAnExtractionFolder) {
    ReplaceScriptInputs in;
    in.targets = {"T0", "T1", "T2"};
    in.sources = {"S0", "S1", "S2"};
    in.extractFolder = QStringLiteral("C:\\Temp\\ABC\\");
    in.program = QStringLiteral("P");
    // Empty delMySelf and delMyOldExe add no lines: three delete loops (0-8), three move loops
    // (9-17), then rd, the start line and del %0 make 21.
    const QStringList lines = ReplaceBatchLines(in, QStringLiteral("C:\\Temp\\"));
    ASSERT_EQ(lines.size(), 21);
    EXPECT_EQ(lines[6], QStringLiteral(":DeleteDest2"));
    EXPECT_EQ(lines[15], QStringLiteral(":moveFile2"));
    EXPECT_EQ(lines[16], QStringLiteral("move \"S2\" \"T2\""));
    EXPECT_EQ(lines[18], QStringLiteral("rd/s/q \"C:\\Temp\\ABC\\\""));
    // The comparison with the temporary folder is exact: another letter case differs.
    in.extractFolder = QStringLiteral("c:\\temp\\");
    EXPECT_TRUE(ReplaceBatchLines(in, QStringLiteral("C:\\Temp\\"))
                    .contains(QStringLiteral("rd/s/q \"c:\\temp\\\"")));
    // Without the trailing separator no rd line appears, even though the text differs from the
    // temporary folder.
    in.extractFolder = QStringLiteral("C:\\Temp");
    EXPECT_FALSE(ReplaceBatchLines(in, QStringLiteral("C:\\Temp\\")).join("").contains("rd/s/q"));
}

TEST(BatchScript, Relocation) {
    // The old path lies outside the temporary folder, so its delete loop comes before the start of
    // the copy in the new folder.
    EXPECT_EQ(RelocateBatchLines("C:\\Game\\l.exe", "C:\\Temp", "D:/Ostravx/", "l.exe"),
              QStringList({":DelMySelf", "del \"C:\\Game\\l.exe\"",
                           "if exist \"C:\\Game\\l.exe\" goto DelMySelf", "\"D:/Ostravx/l.exe\""}));
    // Started from inside the temporary folder: only the start line.
    EXPECT_EQ(RelocateBatchLines("C:\\Temp\\l.exe", "C:\\Temp", "D:/Ostravx/", "l.exe"),
              QStringList({"\"D:/Ostravx/l.exe\""}));
}

TEST(ShellScript, QuotesEveryPathAsOneArgument) {
    EXPECT_EQ(ShellQuote(QStringLiteral("a b")), QStringLiteral("'a b'"));
    // The embedded quote closes the quoting, adds an escaped quote and reopens it, so the word
    // stays one argument.
    EXPECT_EQ(ShellQuote(QStringLiteral("it's")), QStringLiteral("'it'\\''s'"));
    const QString name = NewScriptName();
    // 32 characters, no lowercase, and different on each call.
    EXPECT_EQ(name.size(), 32);
    EXPECT_EQ(name, name.toUpper());
    EXPECT_NE(name, NewScriptName());
}

TEST(ShellScript, ReplacementRunsOnAwkwardPaths) {
    TempDir dir;
    // $, backticks, %, double and single quotes would each be expanded or split if a path went
    // unquoted.
    const QString folder = dir.file(QStringLiteral("game $HOME `id` %PATH% \"q\" 'it'/"));
    QDir().mkpath(folder);
    const QString target = folder + QStringLiteral("launcher");
    const QString source = dir.file(QStringLiteral("new launcher.tmp"));
    const QString extract = dir.file(QStringLiteral("extract $x/"));
    QDir().mkpath(extract);
    dir.write(QStringLiteral("extract $x/left-over"), "x");
    // dir.write takes a path below dir, so the leading dir path and its separator are cut from the
    // target.
    dir.write(QFileInfo(target).filePath().mid(dir.path().size() + 1), "old");
    QFile newLauncher(source);
    newLauncher.open(QIODevice::WriteOnly);
    // The new launcher writes started into its own folder, which proves it ran from the target
    // path.
    newLauncher.write("#!/bin/sh\necho started > \"$(dirname \"$0\")/started\"\n");
    newLauncher.close();

    ReplaceScriptInputs in{target, target, {target}, {source}, extract, target};
    // dir with a trailing separator serves as the temporary folder; extract differs from it, and
    // the test expects it removed along with its left-over.
    const QString script = ReplaceShellScript(in, dir.path() + u'/', HandOverIn(dir));
    const QString scriptPath = dir.write("replace.sh", script.toUtf8());
    QProcess sh;
    sh.start(QStringLiteral("/bin/sh"), {scriptPath});
    ASSERT_TRUE(sh.waitForFinished(20000));
    EXPECT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("started")));
    // The source was moved onto the target, so it no longer exists.
    EXPECT_FALSE(QFile::exists(source));
    EXPECT_FALSE(QFile::exists(extract));
    EXPECT_FALSE(QFile::exists(scriptPath));  // the script removes itself
}

TEST(ShellScript, RelocationDeletesTheOldFileAndStartsTheCopy) {
    TempDir dir;
    const QString oldPath = dir.write(QStringLiteral("old place/l auncher"), "old");
    const QString newFolder = dir.file(QStringLiteral("Ostravx/"));
    QDir().mkpath(newFolder);
    dir.write(QStringLiteral("Ostravx/l auncher"), "#!/bin/sh\ntouch relocated-start\n");
    QFile::setPermissions(newFolder + QStringLiteral("l auncher"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString script =
        RelocateShellScript(oldPath, QStringLiteral("/nonexistent-tmp/"), newFolder,
                            QStringLiteral("l auncher"), HandOverIn(dir));
    QProcess sh;
    // The copy touches relocated-start relative to this working folder.
    sh.setWorkingDirectory(newFolder);
    // The script text runs through -c rather than from a file.
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
    ASSERT_TRUE(sh.waitForFinished(20000));
    EXPECT_FALSE(QFile::exists(oldPath));
    EXPECT_TRUE(QFile::exists(newFolder + QStringLiteral("relocated-start")));
}
