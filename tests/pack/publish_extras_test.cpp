// publish beyond signing: the files no launcher asks for, the launcherUpdate object to paste,
// and the offline check of a published folder.
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "pack_run.h"

#include "support/temp_dir.h"

using namespace ostra;
using test::TempDir;

namespace {

// Runs ostra-pack in-process with no standard input.
test::PackRun Pack(const QStringList& args) {
    return test::RunPackCommand(args);
}

}  // namespace

// A package name no launcher asks for is warned about on standard error, yet still published with
// exit 0. Names that launchers do ask for get no warning.
TEST(PublishExtras, NamesFilesNoLauncherAsksForAndStillPublishes) {
    TempDir dir;
    ASSERT_EQ(Pack({"keygen", "-o", dir.file("k")}).code, 0);
    dir.write("site/mod_devo.zip", "full");
    // This name differs from the patch name launchers ask for, so it is the only file expected in
    // a warning.
    dir.write("site/mod_devo_patch_v2.zip", "patch under the wrong name");
    dir.write("site/mod_360version_64.txt", R"({"version": 1})");
    const test::PackRun r =
        Pack({"publish", "--key", dir.file("k.key"), "--version", "2", dir.file("site")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(
        r.err.contains("warning: mod_devo_patch_v2.zip: no launcher asks for a file of "
                       "this name"))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("mod_devo.zip:"));
    EXPECT_FALSE(r.err.contains("mod_360version_64.txt"));
    // mod_devo_version.txt is written by publish itself, so it must not be warned about either.
    EXPECT_FALSE(r.err.contains("mod_devo_version.txt"));
}

TEST(PublishExtras, LauncherPrintsTheObjectForTheModList) {
    TempDir dir;
    ASSERT_EQ(Pack({"keygen", "-o", dir.file("k")}).code, 0);
    const QByteArray launcher("the new launcher");
    dir.write("site/mod_devo.zip", "full");
    const test::PackRun r =
        Pack({"publish", "--key", dir.file("k.key"), "--version", "2", "--launcher",
              dir.write("ostra-new", launcher), dir.file("site")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The object is printed after a "launcherUpdate": label. Parsing starts right after the label
    // so that only the JSON object is read.
    const qsizetype at = r.out.indexOf("\"launcherUpdate\": ");
    ASSERT_GE(at, 0) << r.out.toStdString();
    const QJsonObject object =
        QJsonDocument::fromJson(r.out.mid(at + int(qstrlen("\"launcherUpdate\": ")))).object();
    EXPECT_EQ(object["file"].toString(), "ostra-new");
    // The MD5 is upper-case hex of the launcher's exact bytes.
    EXPECT_EQ(object["md5"].toString(),
              QCryptographicHash::hash(launcher, QCryptographicHash::Md5).toHex().toUpper());
    EXPECT_TRUE(object["url"].toString().endsWith("/ostra-new"));
}

// --check works offline from only the public key and the published folder.
TEST(PublishExtras, CheckVerifiesAPublishedFolderOffline) {
    TempDir dir;
    ASSERT_EQ(Pack({"keygen", "-o", dir.file("k")}).code, 0);
    ASSERT_EQ(Pack({"keygen", "-o", dir.file("other")}).code, 0);
    dir.write("site/mod_devo.zip", "full");
    dir.write("site/mod_devo_patch.zip", "patch");
    ASSERT_EQ(
        Pack({"publish", "--key", dir.file("k.key"), "--version", "2", dir.file("site")}).code, 0);
    // Exits 0, with a ✓ line per package, when the signature and every digest match.
    test::PackRun r = Pack({"publish", "--check", dir.file("site"), "--key", dir.file("k.pub")});
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("✓ package mod_devo_patch.zip")) << r.out.toStdString();

    // A key pair that did not sign the folder makes the version file's signature fail, giving exit
    // 1.
    r = Pack({"publish", "--check", dir.file("site"), "--key", dir.file("other.pub")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.contains("✗ mod_devo_version.txt.sig: does not verify"))
        << r.out.toStdString();

    // "PATCH" is as long as "patch", so a size check alone cannot catch the change; only the
    // SHA-256 comparison can.
    dir.write("site/mod_devo_patch.zip", "PATCH");  // same size, other bytes
    r = Pack({"publish", "--check", dir.file("site"), "--key", dir.file("k.pub")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.contains("✗ package mod_devo_patch.zip: SHA-256 differs"))
        << r.out.toStdString();

    // A missing --key or a missing folder is a usage mistake with exit 2, unlike the failed checks
    // above, which exit 1.
    EXPECT_EQ(Pack({"publish", "--check", dir.file("site")}).code, 2);
    EXPECT_EQ(Pack({"publish", "--check", dir.file("nowhere"), "--key", dir.file("k.pub")}).code,
              2);
}
