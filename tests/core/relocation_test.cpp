// Relocation off the system drive, over a drive table whose drives are temporary folders.
#include <QDir>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include "core/relocation.h"
#include "support/temp_dir.h"

using namespace ostra;
using ostra::test::TempDir;

namespace {

// Each drive letter maps to a folder under the test's temporary directory. DriveOf walks the roots
// in QMap's letter order and returns the first one whose folder prefixes the path, as "C:". It
// returns an empty string when no root matches.
class FakeDrives : public platform::DriveTable {
  public:
    QString system = QStringLiteral("C:\\Windows");
    QMap<QChar, QString> roots;  // letter -> local folder
    QMap<QChar, platform::DriveType> types;

    QString SystemDirectory() const override { return system; }
    QString DriveOf(const QString& path) const override {
        for (auto it = roots.begin(); it != roots.end(); ++it)
            if (path.startsWith(it.value()))
                return QString(it.key()) + u':';
        return {};
    }
    platform::DriveType TypeOf(QChar letter) const override {
        // Letters given no type read as NoRootDir, so a drive with a folder but no type is never a
        // candidate.
        return types.value(letter, platform::DriveType::NoRootDir);
    }
    QString RootOf(QChar letter) const override { return roots.value(letter); }
};

// Records each hand-over step as a string in call order, so a test can compare the whole sequence
// at once.
class RecordingActions : public core::RelocationActions {
  public:
    void WriteRelocateScript(const QString& folder, const QString& name) override {
        calls << QStringLiteral("script %1 %2").arg(folder, name);
    }
    void NotifyAssociationsChanged() override { calls << QStringLiteral("notify"); }
    void Minimise() override { calls << QStringLiteral("minimise"); }
    void RequestTermination() override { calls << QStringLiteral("terminate"); }
    QStringList calls;
};

// Drives C, D and E each get a root folder, but only C is typed Fixed. The launcher image sits on
// C, which is also the system drive through "C:\Windows". Each test then types D or E to shape the
// case.
struct Machine {
    TempDir dir;
    FakeDrives drives;
    QString exe;
    Machine() {
        for (QChar letter : {u'C', u'D', u'E'}) {
            const QString root = dir.file(QString(letter)) + u'/';
            QDir().mkpath(root);
            drives.roots[letter] = root;
        }
        drives.types[u'C'] = platform::DriveType::Fixed;
        exe = dir.write(QStringLiteral("C/games/launcher.exe"), "program image");
    }
};

}  // namespace

// D is a CD-ROM, so the first other fixed drive is E. The image is copied to E's Ostravx folder.
// The steps then run in order: script for that folder and file name, notify, minimise, terminate.
TEST(Relocation, CopiesToTheFirstOtherFixedDriveAndHandsOver) {
    Machine m;
    m.drives.types[u'D'] = platform::DriveType::CdRom;
    m.drives.types[u'E'] = platform::DriveType::Fixed;
    RecordingActions actions;
    EXPECT_TRUE(core::RelocateFromSystemDrive(m.drives, m.exe, actions));
    const QString target = m.drives.roots[u'E'] + QStringLiteral("Ostravx/");
    EXPECT_EQ(ostra::test::ReadFile(target + QStringLiteral("launcher.exe")), "program image");
    EXPECT_EQ(actions.calls, QStringList({QStringLiteral("script %1 launcher.exe").arg(target),
                                          "notify", "minimise", "terminate"}));
}

// A stale file already at the target name is replaced by the current image, and relocation still
// reports success.
TEST(Relocation, OverwritesAnEarlierCopy) {
    Machine m;
    m.drives.types[u'D'] = platform::DriveType::Fixed;
    m.dir.write(QStringLiteral("D/Ostravx/launcher.exe"), "stale");
    RecordingActions actions;
    EXPECT_TRUE(core::RelocateFromSystemDrive(m.drives, m.exe, actions));
    EXPECT_EQ(ostra::test::ReadFile(m.drives.roots[u'D'] + QStringLiteral("Ostravx/launcher.exe")),
              "program image");
}

// Every case must return false and record no action at all, so the launcher goes on starting where
// it is.
TEST(Relocation, StartsInPlaceWhenNothingToDo) {
    struct Case {
        const char* name;
        std::function<void(Machine&)> setup;
    };
    const Case cases[] = {
        {"one fixed drive", [](Machine&) {}},
        {"not on the system drive",
         [](Machine& m) {
             // The system directory moves to D while the image stays on C. The launcher is
             // therefore not on the system drive, and nothing moves.
             m.drives.types[u'D'] = platform::DriveType::Fixed;
             m.drives.system = QStringLiteral("D:\\Windows");
         }},
        {"only removable drives",
         [](Machine& m) { m.drives.types[u'D'] = platform::DriveType::Removable; }},
        {"copy refused",
         [](Machine& m) {
             // D qualifies as a target, but a plain file named Ostravx blocks the folder. The
             // failed copy must not be followed by any hand-over step.
             m.drives.types[u'D'] = platform::DriveType::Fixed;
             // A file where the folder should be makes the copy fail.
             m.dir.write(QStringLiteral("D/Ostravx"), "in the way");
         }},
    };
    for (const Case& c : cases) {
        Machine m;
        c.setup(m);
        RecordingActions actions;
        EXPECT_FALSE(core::RelocateFromSystemDrive(m.drives, m.exe, actions)) << c.name;
        EXPECT_TRUE(actions.calls.isEmpty()) << c.name;
    }
}

TEST(Relocation, EmptySystemDirectoryMeansDriveC) {
    Machine m;
    // With the system directory cleared, C still counts as the system drive. The image on C is
    // relocated to the fixed drive D.
    m.drives.system.clear();
    m.drives.types[u'D'] = platform::DriveType::Fixed;
    RecordingActions actions;
    EXPECT_TRUE(core::RelocateFromSystemDrive(m.drives, m.exe, actions));
}

TEST(Relocation, LinuxHasOneFixedDriveSoTheLauncherStartsInPlace) {
    // With the real Linux table, the path is not treated as on a system drive with another fixed
    // drive to move to. The call returns false and does nothing.
    platform::LinuxDriveTable drives;
    RecordingActions actions;
    EXPECT_FALSE(
        core::RelocateFromSystemDrive(drives, QStringLiteral("/opt/ostra/launcher"), actions));
    EXPECT_TRUE(actions.calls.isEmpty());
}
