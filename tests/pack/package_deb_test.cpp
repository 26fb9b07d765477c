// ostra-pack package --deb: a launcher composed from the build's stripped image becomes a
// players' package, read back with Debian's own tools (dpkg-deb, lintian, desktop-file-validate,
// apt-get), which the test skips with a message where the machine lacks them.
#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "pack_run.h"

#include "pack/deb_archive.h"
#include "pack/player_package.h"
#include "support/temp_dir.h"

using namespace ostra;
using namespace ostra::pack;
using test::ReadFile;
using test::TempDir;

namespace {

// sAppName yields the package name "stargame", sTitle the menu name and description, and sHomePage
// the Homepage field; the tests below expect these derived values.
constexpr char kConfig[] = R"({
  "sTitle": "星辰传说",
  "ServerListURL": "local",
  "sAppName": "StarGame",
  "sHomePage": "https://stars.example.com/",
  "nGMChannel": 12
})";

// code stays -1 when the program fails to start, runs past its time limit or does not exit
// normally.
struct Tool {
    int code = -1;
    QByteArray output;  // standard output and error together
};

// Waits up to 10 seconds for the start and timeoutMs for the finish. A program that overruns is
// killed, reaped for up to 5 seconds, and its output discarded.
Tool Exec(const QString& program, const QStringList& args, int timeoutMs = 120000) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    Tool t;
    if (!p.waitForStarted(10000))
        return t;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        return t;
    }
    t.output = p.readAll();
    t.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return t;
}

// True when the program is found on the executable search path.
bool Have(const char* program) {
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

// The do-while(false) wrapper lets the macro stand as one statement. GTEST_SKIP returns from the
// enclosing function, so the macro only skips when used directly in a test body or SetUp.
#define NEED_TOOL(program)                                                         \
    do {                                                                           \
        if (!Have(program))                                                        \
            GTEST_SKIP() << program << " is not installed (Debian package tools)"; \
    } while (false)

// The image operators compose from, as the build strips it.
QString StrippedImage() {
    // Resolved from the ostra-pack program's folder: one level up, then into image.
    return QFileInfo(test::ProgramPath("ostra-pack")).absolutePath() +
           QStringLiteral("/../image/ostra-launcher");
}

// An opaque picture in one colour. Tests pass it as 300x200, which is not square, so the package's
// icon step must pad it.
QByteArray Png(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One package for the tests that read it; made once, it is the slow part.
class PlayerDeb : public ::testing::Test {
  protected:
    // dir_ is created before the early return so TearDownTestSuite always has it to delete.
    // Returning early, or failing an ASSERT here, leaves deb_ empty for SetUp to report.
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        if (!QFile::exists(StrippedImage()) || !Have("dpkg-deb"))
            return;
        const QString config = dir_->write("config.json", kConfig);
        launcher_ = dir_->file("stars-launcher");
        // The launcher is composed first because package --deb refuses anything that is not a
        // composed launcher.
        const test::PackRun compose = test::RunPackCommand(
            {"compose", "--image", StrippedImage(), "--config", config, "-o", launcher_});
        ASSERT_EQ(compose.code, 0) << compose.err.toStdString();
        // The 300x200 icon is what FilesAndModes later finds made square at the theme's sizes.
        const QString icon = dir_->write("icon.png", Png(300, 200));
        const test::PackRun r = test::RunPackCommand(
            {"package", "--deb", launcher_, "--version", "2.1", "--icon", icon, "--maintainer",
             "星辰运营 <support@stars.example.com>", "-o", dir_->file("out")});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        // package prints the path of the .deb it wrote; trimming drops the trailing newline.
        deb_ = QString::fromUtf8(r.out).trimmed();
        root_ = dir_->file("root");
        // The package is unpacked once into root_, so tests can compare installed files directly.
        ASSERT_EQ(Exec("dpkg-deb", {"-x", deb_, root_}).code, 0);
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    // Repeats the suite's two preconditions, so a machine without them reports skips. Only when
    // both hold does an empty deb_ mean the suite setup failed.
    void SetUp() override {
        NEED_TOOL("dpkg-deb");
        if (!QFile::exists(StrippedImage()))
            GTEST_SKIP() << "no stripped launcher image at " << StrippedImage().toStdString();
        ASSERT_FALSE(deb_.isEmpty());
    }
    // dpkg-deb -f prints just the named control field of the built package.
    static QString Field(const char* name) {
        return QString::fromUtf8(Exec("dpkg-deb", {"-f", deb_, name}).output).trimmed();
    }

    // Shared by every test of the suite. The folder lives from SetUpTestSuite to
    // TearDownTestSuite.
    static inline TempDir* dir_ = nullptr;
    static inline QString launcher_, deb_, root_;
};

}  // namespace

// Names are lowercased, with spaces, underscores and leading hyphens dropped, so "Star Game_2"
// becomes "stargame2"; dots and plus signs stay. "星辰" and the one-letter "a" both give an empty
// name.
TEST(PlayerPackageNames, NamesVersionsAndMaintainers) {
    const struct {
        const char* text;
        const char* name;
    } names[] = {{"StarGame", "stargame"},
                 {"Star Game_2", "stargame2"},
                 {"--x1", "x1"},
                 {"星辰", ""},
                 {"a", ""},
                 {"My.Game+HD", "my.game+hd"}};
    for (const auto& n : names)
        EXPECT_EQ(DebianPackageName(QString::fromUtf8(n.text)), n.name) << n.text;
    // A revision after a hyphen and a tilde are accepted. An empty string, a leading letter, a
    // space, an epoch with a colon, a trailing hyphen and an underscore are refused.
    for (const char* good : {"1.0", "2.1-3", "1.0.0.10", "1.2~beta1"})
        EXPECT_TRUE(IsDebianVersion(good)) << good;
    for (const char* bad : {"", "v1", "1.0 beta", "1:2.0", "1.0-", "1_0"})
        EXPECT_FALSE(IsDebianVersion(bad)) << bad;
    // A maintainer needs a name and one address in angle brackets with a dotted domain. A bare
    // address, a single-label domain, two names or a second line are refused.
    for (const char* good : {"Ann <a@b.org>", "星辰运营 <support@stars.example.com>"})
        EXPECT_TRUE(IsMaintainerText(QString::fromUtf8(good))) << good;
    for (const char* bad : {"a@b.org", "<a@b.org>", "Ann <root@localhost>", "Ann <a@b>",
                            "Ann, Bob <a@b.org>", "Ann <a@b.org>\nX: y"})
        EXPECT_FALSE(IsMaintainerText(QString::fromUtf8(bad))) << bad;
}

TEST(PlayerPackageNames, ChangelogIsCompressedAtBestWithoutATime) {
    // Bytes 0 to 2 are the gzip magic and the deflate method. A zero time field keeps the output
    // identical whenever it is made.
    const QByteArray gz = GzipBest("text\n");
    ASSERT_GE(gz.size(), 10);
    EXPECT_EQ(gz.left(3), QByteArray("\x1f\x8b\x08"));
    EXPECT_EQ(gz.mid(4, 4), QByteArray(4, '\0'));  // no modification time
    EXPECT_EQ(gz.at(8), 2);                        // "maximum compression"
}

// Each field is read from the built package by dpkg-deb, not from the packager's own data.
TEST_F(PlayerDeb, ControlFieldsAndDepends) {
    EXPECT_EQ(Field("Package"), "stargame");
    EXPECT_EQ(Field("Version"), "2.1");
    EXPECT_EQ(Field("Architecture"), "amd64");
    EXPECT_EQ(Field("Maintainer"), QString::fromUtf8("星辰运营 <support@stars.example.com>"));
    EXPECT_EQ(Field("Section"), "games");
    EXPECT_EQ(Field("Homepage"), "https://stars.example.com/");
    EXPECT_TRUE(Field("Description").contains(QString::fromUtf8("星辰传说")));
    // Each dependency must be a whole entry: at the start or after ", ", and followed by a space
    // (a version constraint), a comma or the end. A bare "libqt6webenginecore6" is therefore not
    // satisfied by "libqt6webenginecore6-bin".
    const QString depends = Field("Depends");
    for (const char* package :
         {"libc6", "libqt6webenginecore6", "libqt6webenginewidgets6", "libqt6widgets6", "libssl3",
          "libarchive13", "libqt6webenginecore6-bin"})
        EXPECT_TRUE(QRegularExpression(QStringLiteral("(^|, )%1( |,|$)").arg(package))
                        .match(depends)
                        .hasMatch())
            << package << " missing from " << depends.toStdString();
}

TEST_F(PlayerDeb, FilesAndModes) {
    // dpkg-deb -c lists one entry per line (mode, owner/group, size, date, path), which the
    // multiline pattern anchors at both ends.
    const QString listing = QString::fromUtf8(Exec("dpkg-deb", {"-c", deb_}).output);
    const struct {
        const char* mode;
        const char* path;
    } expected[] = {
        {"-rwxr-xr-x", "./usr/lib/stargame/stargame"},
        {"-rw-r--r--", "./usr/share/applications/stargame.desktop"},
        {"-rw-r--r--", "./usr/share/icons/hicolor/48x48/apps/stargame.png"},
        {"-rw-r--r--", "./usr/share/icons/hicolor/256x256/apps/stargame.png"},
        {"-rw-r--r--", "./usr/share/doc/stargame/changelog.gz"},
        {"-rw-r--r--", "./usr/share/doc/stargame/copyright"},
        {"drwxr-xr-x", "./usr/lib/stargame/"},
    };
    // Mode and path are escaped because the paths contain dots that would otherwise match any
    // character.
    for (const auto& e : expected)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1 root/root .* %2$")
                                           .arg(QRegularExpression::escape(e.mode),
                                                QRegularExpression::escape(e.path)),
                                       QRegularExpression::MultilineOption)
                        .match(listing)
                        .hasMatch())
            << e.path << " in\n"
            << listing.toStdString();
    // Everything installs under /usr; no path may use /opt.
    EXPECT_FALSE(listing.contains("/opt"));
    // The launcher goes in as composed; the icon was made square at the theme's sizes.
    EXPECT_EQ(ReadFile(root_ + "/usr/lib/stargame/stargame"), ReadFile(launcher_));
    // Scaled to fit 256x256, the 300x200 picture becomes about 256x171. The rows above and below
    // it are padding and must be transparent, while the middle is opaque.
    const QImage icon(root_ + "/usr/share/icons/hicolor/256x256/apps/stargame.png");
    EXPECT_EQ(icon.size(), QSize(256, 256));
    EXPECT_EQ(qAlpha(icon.pixel(128, 10)), 0);  // the band above the 300x200 picture
    EXPECT_EQ(qAlpha(icon.pixel(128, 128)), 255);
}

TEST_F(PlayerDeb, MenuEntryIsValid) {
    NEED_TOOL("desktop-file-validate");
    const QString entry = root_ + "/usr/share/applications/stargame.desktop";
    // Anything the validator prints fails the test, not only a non-zero exit, so warnings count
    // too.
    const Tool v = Exec("desktop-file-validate", {entry});
    EXPECT_EQ(v.code, 0) << v.output.toStdString();
    EXPECT_TRUE(v.output.trimmed().isEmpty()) << v.output.toStdString();
    const QString text = QString::fromUtf8(ReadFile(entry));
    // Each expected line is compared against whole lines of the entry, so a value followed by
    // extra text would not match.
    for (const char* line : {"Name=星辰传说", "Name[zh_CN]=星辰传说", "Categories=Game;",
                             "Exec=/usr/lib/stargame/stargame", "Icon=stargame",
                             // the window class the running launcher takes, so the task bar
                             // shows it under this entry
                             "StartupWMClass=ostra-StarGame"})
        EXPECT_TRUE(text.split(u'\n').contains(QString::fromUtf8(line))) << line;
}

TEST_F(PlayerDeb, LintianReportsNoError) {
    NEED_TOOL("lintian");
    // --fail-on error makes the exit code non-zero only for errors, and a display limit of 0 shows
    // every tag. lintian gets five minutes.
    const Tool l = Exec("lintian", {"--fail-on", "error", "--tag-display-limit", "0", deb_}, 300000);
    EXPECT_EQ(l.code, 0) << l.output.toStdString();
    EXPECT_FALSE(l.output.contains("E: ")) << l.output.toStdString();
}

TEST_F(PlayerDeb, AptResolvesItsDependencies) {
    NEED_TOOL("apt-get");
    // --simulate resolves the dependencies against the local package lists without installing
    // anything. "Inst stargame" is the line it prints for the package itself.
    const Tool apt = Exec("apt-get", {"install", "--simulate", "-q", deb_}, 120000);
    // Package lists that lack a dependency cannot show whether it resolves, so the test skips
    // instead of failing.
    if (apt.output.contains("Unable to locate package") ||
        apt.output.contains("has no installation candidate"))
        GTEST_SKIP() << "apt's package lists do not know Debian 12's packages here:\n"
                     << apt.output.toStdString();
    EXPECT_EQ(apt.code, 0) << apt.output.toStdString();
    EXPECT_TRUE(apt.output.contains("Inst stargame")) << apt.output.toStdString();
}

// Each refusal must exit 2 and name the option or problem in its message, and none may create the
// output folder.
TEST(PlayerPackageRefusals, WhatIsRefusedAndWhy) {
    if (!QFile::exists(StrippedImage()))
        GTEST_SKIP() << "no stripped launcher image at " << StrippedImage().toStdString();
    TempDir dir;
    const QString config = dir.write("config.json", kConfig);
    const QString launcher = dir.file("launcher");
    // Composed from the real stripped image, since the bare image passed to package is refused as
    // not composed.
    ASSERT_EQ(test::RunPackCommand(
                  {"compose", "--image", StrippedImage(), "--config", config, "-o", launcher})
                  .code,
              0);
    const QString notPng = dir.write("icon.png", "GIF89a");
    const QString out = dir.file("out");
    const struct {
        QStringList args;
        const char* says;
    } cases[] = {
        {{"package", launcher, "-o", out}, "--deb"},
        {{"package", "--deb", StrippedImage(), "-o", out}, "not a composed launcher"},
        {{"package", "--deb", launcher, "--name", "Star Game", "-o", out}, "--name"},
        {{"package", "--deb", launcher, "--version", "v2", "-o", out}, "--version"},
        {{"package", "--deb", launcher, "--maintainer", "me", "-o", out}, "--maintainer"},
        {{"package", "--deb", launcher, "--icon", notPng, "-o", out}, "not a PNG"},
        {{"package", "--deb", launcher}, "-o DIR"},
    };
    for (const auto& c : cases) {
        const test::PackRun r = test::RunPackCommand(c.args);
        EXPECT_EQ(r.code, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
    // Checked after every refused case, so no case may leave an output folder behind.
    EXPECT_FALSE(QDir(out).exists());

    // Without a version, the launcher's own file version; without a maintainer, the home page's
    // host.
    const test::PackRun r = test::RunPackCommand({"package", "--deb", launcher, "-o", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The file name is stargame_<version>_amd64.deb, with the version taken from the launcher and
    // made of digits and dots only.
    EXPECT_TRUE(
        QRegularExpression("/stargame_[0-9.]+_amd64\\.deb$").match(r.out.trimmed()).hasMatch())
        << r.out.toStdString();
}
