// Where an installed launcher's copy goes and when it is renewed, on temporary folders, with
// launchers made as small PE files carrying the description and version the decision reads.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "launch/player_copy.h"
#include "support/pe_builder.h"
#include "support/temp_dir.h"

using namespace ostra;
using namespace ostra::launch;
using test::ReadFile;
using test::TempDir;

namespace {

QByteArray Program(const QString& description, const QString& version, const QByteArray& tail) {
    test::VersionResourceSpec spec;
    spec.strings = {{"FileDescription", description}, {"FileVersion", version}};
    return test::BuildPeFile(test::BuildVersionResource(spec)).bytes + tail;
}

struct Installed {
    TempDir dir;
    QString launcher;
    RegistryStore registry{dir.file("config/registry.ini")};
    PlayerCopyInputs in;
    explicit Installed(const QString& version = "1.0.0.10") {
        launcher = dir.write("usr/lib/mygame/mygame", Program("游戏登陆器", version, "INSTALLED"));
        in.executablePath = launcher;
        in.appName = "MyGame";
        in.channel = 12;
        in.dataHome = dir.file("home/.local/share");
    }
    QString DefaultFolder() const { return dir.file("home/.local/share/mygame/GameClient12/"); }
    QString Remembered() const {
        return registry.ReadText(QString::fromLatin1(kGameDirectoryKey), "Path12");
    }
};

}  // namespace

TEST(PlayerCopy, DefaultFolderIsUnderTheDataFolderNamedAfterThePackage) {
    EXPECT_EQ(InstalledGameFolder("/home/p/.local/share", "/usr/lib/mygame/mygame", 12),
              "/home/p/.local/share/mygame/GameClient12/");
    EXPECT_EQ(InstalledGameFolder("/data/", "/usr/lib/x-y/launcher", 0), "/data/x-y/GameClient0/");
}

TEST(PlayerCopy, FirstStartMakesTheFolderCopiesAndRemembers) {
    Installed m;
    const PlayerCopy copy = PreparePlayerCopy(m.in, m.registry);
    EXPECT_EQ(copy.gameFolder, m.DefaultFolder());
    EXPECT_EQ(copy.path, m.DefaultFolder() + "MyGame.exe");
    EXPECT_TRUE(copy.copied);
    EXPECT_EQ(ReadFile(copy.path), ReadFile(m.launcher));
    EXPECT_TRUE(QFileInfo(copy.path).isExecutable());
    EXPECT_EQ(m.Remembered(), m.DefaultFolder());
    EXPECT_FALSE(QFile::exists(copy.path + ".part"));

    // The next start finds the same copy and leaves it alone.
    const PlayerCopy again = PreparePlayerCopy(m.in, m.registry);
    EXPECT_EQ(again.path, copy.path);
    EXPECT_FALSE(again.copied);
}

// What is in the game folder already, against an installed launcher of 1.0.0.10.
TEST(PlayerCopy, ACopyIsRenewedOnlyWhenForeignOrOlder) {
    const struct {
        const char* description;
        const char* version;
        bool renewed;
    } cases[] = {
        {"游戏登陆器", "1.0.0.9", true},    // the package brings a newer launcher
        {"游戏登陆器", "1.0.0.10", false},  // the same
        {"游戏登陆器", "1.0.0.11", false},  // the copy updated itself past the package
        {"游戏登陆器", "1.0", false},       // not comparable: kept, as the game folder keeps it
        {"game Module", "9.9.9.9", true},   // not a launcher
        {"", "", true},                     // no version at all
    };
    for (const auto& c : cases) {
        Installed m;
        const QString existing =
            m.dir.write(QDir(m.dir.path()).relativeFilePath(m.DefaultFolder() + "MyGame.exe"),
                        Program(QString::fromUtf8(c.description), c.version, "PLAYER"));
        const PlayerCopy copy = PreparePlayerCopy(m.in, m.registry);
        SCOPED_TRACE(c.version);
        EXPECT_EQ(copy.path, existing);
        EXPECT_EQ(copy.copied, c.renewed);
        EXPECT_EQ(ReadFile(existing).endsWith("INSTALLED"), c.renewed);
    }
}

TEST(PlayerCopy, RememberedFolderIsUsedWhileItExists) {
    Installed m;
    const QString games = m.dir.file("games/mine/");
    QDir().mkpath(games);
    m.registry.WriteText(QString::fromLatin1(kGameDirectoryKey), "Path12", games);
    PlayerCopy copy = PreparePlayerCopy(m.in, m.registry);
    EXPECT_EQ(copy.path, games + "MyGame.exe");
    EXPECT_FALSE(QDir(m.DefaultFolder()).exists());

    // Gone: the default folder takes its place and is remembered instead.
    QDir(games).removeRecursively();
    copy = PreparePlayerCopy(m.in, m.registry);
    EXPECT_EQ(copy.path, m.DefaultFolder() + "MyGame.exe");
    EXPECT_EQ(m.Remembered(), m.DefaultFolder());
}

TEST(PlayerCopy, NoCopyWithoutAUsableName) {
    for (const char* name : {"", "../evil", "a/b", ".."}) {
        Installed m;
        m.in.appName = QString::fromLatin1(name);
        const PlayerCopy copy = PreparePlayerCopy(m.in, m.registry);
        EXPECT_TRUE(copy.path.isEmpty()) << name;
        EXPECT_FALSE(copy.reason.isEmpty());
        EXPECT_FALSE(QFile::exists(m.registry.file()));
    }
}

TEST(PlayerCopy, AFolderThatCannotBeMadeLeavesTheLauncherInPlace) {
    Installed m;
    // A file where the data folder should be: nothing can be made below it.
    m.dir.write("home/.local/share", "not a folder");
    const PlayerCopy copy = PreparePlayerCopy(m.in, m.registry);
    EXPECT_TRUE(copy.path.isEmpty());
    EXPECT_TRUE(copy.reason.contains("cannot make")) << copy.reason.toStdString();
}

TEST(PlayerCopy, PackageManagerFoldersCountAsInstalled) {
    // Whatever the user may write there (root does), /usr is the package manager's.
    const QString self = QFileInfo("/proc/self/exe").canonicalFilePath();
    if (self.startsWith("/usr/"))
        GTEST_SKIP() << "the test program lies under /usr";
    TempDir dir;
    const QString writable = dir.write("launcher", "x");
    EXPECT_FALSE(IsInstalledLauncher(writable));
    EXPECT_TRUE(IsInstalledLauncher("/usr/bin/env"));
}
