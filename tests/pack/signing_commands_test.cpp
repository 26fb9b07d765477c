// ostra-pack keygen, sign, publish and compose --update-key, run in-process as an operator
// would: the files they write, what the launcher's side makes of them, and the mistakes an
// operator can make (a key that exists already, a wrong key file, a missing folder).
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "pack_run.h"

#include "appendix/exe_appendix.h"
#include "appendix/update_signature.h"
#include "support/temp_dir.h"
#include "update/client_version.h"

using namespace ostra;
using test::PackRun;
using test::ReadFile;
using test::TempDir;

namespace {

// Runs ostra-pack in-process with no standard input.
PackRun Pack(const QStringList& args) {
    return test::RunPackCommand(args);
}

// A file that does not parse gives an empty key, so comparisons and verifications with it fail.
QByteArray PublicKey(const QString& pubFile) {
    return appendix::ParsePublicKeyFile(ReadFile(pubFile), nullptr).value_or(QByteArray());
}

}  // namespace

TEST(PackSigning, KeygenWritesAPrivateKeyOnlyItsOwnerReadsAndNeverOverwritesIt) {
    TempDir dir;
    const QString name = dir.file("operator");
    PackRun r = Pack({"keygen", "-o", name});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The private key file must be readable and writable by its owner only. The .pub file's text
    // is also printed on standard output.
    EXPECT_EQ(QFile::permissions(name + ".key"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ReadUser |
                                                     QFileDevice::WriteUser);
    const QByteArray pub = ReadFile(name + ".pub");
    EXPECT_TRUE(pub.startsWith("ed25519:"));
    EXPECT_EQ(r.out, pub);
    const auto key = appendix::ParsePrivateKeyFile(ReadFile(name + ".key"), nullptr);
    ASSERT_TRUE(key);
    // The public key derived from the private key must match the one in the .pub file, which ties
    // the two files together.
    EXPECT_EQ(appendix::PublicKeyOf(*key, nullptr), PublicKey(name + ".pub"));

    const QByteArray before = ReadFile(name + ".key");
    // A second keygen with the same name exits 1 and leaves the private key's bytes exactly as
    // they were.
    r = Pack({"keygen", "-o", name});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("not overwritten")) << r.err.toStdString();
    EXPECT_EQ(ReadFile(name + ".key"), before);
}

TEST(PackSigning, SignWritesADetachedSignatureOfTheExactBytes) {
    TempDir dir;
    ASSERT_EQ(Pack({"keygen", "-o", dir.file("k")}).code, 0);
    // The CRLF ending is part of the signed bytes, so the LF-only text below must not verify
    // against the same signature.
    const QByteArray text = "{\"version\": 3}\r\n";
    const QString file = dir.write("mod_360version_64.txt", text);
    PackRun r = Pack({"sign", "--key", dir.file("k.key"), file});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QByteArray signature = ReadFile(file + ".sig");
    EXPECT_TRUE(appendix::VerifyUpdateSignature(PublicKey(dir.file("k.pub")), text, signature));
    EXPECT_FALSE(appendix::VerifyUpdateSignature(PublicKey(dir.file("k.pub")), "{\"version\": 3}\n",
                                                 signature));

    struct Case {
        const char* name;
        QStringList args;
        int code;
    };
    // A file in the private-key form whose key body is damaged.
    dir.write("bad.key", "ed25519-private:AAAA\n");
    // Wrong or damaged key files and a missing file argument are usage mistakes with exit 2. A
    // named file that does not exist is a run failure with exit 1. Each must report on standard
    // error.
    const Case cases[] = {
        {"public key given as the key", {"sign", "--key", dir.file("k.pub"), file}, 2},
        {"damaged key", {"sign", "--key", dir.file("bad.key"), file}, 2},
        {"missing file", {"sign", "--key", dir.file("k.key"), dir.file("none")}, 1},
        {"no file", {"sign", "--key", dir.file("k.key")}, 2},
    };
    for (const Case& c : cases) {
        r = Pack(c.args);
        EXPECT_EQ(r.code, c.code) << c.name;
        EXPECT_FALSE(r.err.isEmpty()) << c.name;
    }
}

TEST(PackSigning, PublishListsEveryPackageAndTheLauncherAndSignsTheVersionFile) {
    TempDir dir;
    ASSERT_EQ(Pack({"keygen", "-o", dir.file("k")}).code, 0);
    // Both zip files are packages. The old .sig is replaced by one over the new version text, and
    // mod_360version_64.txt is not listed as a package.
    dir.write("site/mod_devo.zip", QByteArray(1000, 'f'));
    dir.write("site/mod_devo_patch.zip", "patch");
    dir.write("site/mod_devo_version.txt.sig", "an old signature");
    dir.write("site/mod_360version_64.txt", "{\"version\": 1}");
    const QString launcher = dir.write("build/ostra", "new launcher");
    PackRun r = Pack({"publish", "--key", dir.file("k.key"), "--version", "12", "--launcher",
                      launcher, dir.file("site")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("2 packages and the launcher")) << r.out.toStdString();

    const QByteArray text = ReadFile(dir.file("site/mod_devo_version.txt"));
    // The signature must verify over the version file's exact bytes with the public half of the
    // key.
    EXPECT_TRUE(appendix::VerifyUpdateSignature(
        PublicKey(dir.file("k.pub")), text, ReadFile(dir.file("site/mod_devo_version.txt.sig"))));
    const auto published = update::ParsePublishedVersion(text);
    ASSERT_TRUE(published);
    EXPECT_EQ(published->version, "12");
    // Package names come back in sorted order.
    EXPECT_EQ(published->packages.keys(), (QStringList{"mod_devo.zip", "mod_devo_patch.zip"}));
    const QString patchSha =
        QString::fromLatin1(QCryptographicHash::hash("patch", QCryptographicHash::Sha256).toHex());
    // Each package records its size and lower-case SHA-256 hex; "patch" gives size 5.
    EXPECT_EQ(published->packages.value("mod_devo_patch.zip"), (update::FileDigest{5, patchSha}));
    EXPECT_EQ(published->packages.value("mod_devo.zip").size, 1000);
    ASSERT_TRUE(published->launcher);
    // The launcher is listed under its file name alone, with size 12 for the 12 bytes of "new
    // launcher".
    EXPECT_EQ(published->launcher->file, "ostra");
    EXPECT_EQ(published->launcher->digest.size, 12);
    EXPECT_TRUE(published->malformed.isEmpty());

    // Without a key nothing is written.
    QFile::remove(dir.file("site/mod_devo_version.txt"));
    // The version file was removed first, so a refused run that wrote one would be visible.
    r = Pack({"publish", "--key", dir.file("none.key"), "--version", "12", dir.file("site")});
    EXPECT_EQ(r.code, 2);
    EXPECT_FALSE(QFile::exists(dir.file("site/mod_devo_version.txt")));
    // A missing site folder is refused with exit 2 as well.
    r = Pack({"publish", "--key", dir.file("k.key"), "--version", "12", dir.file("nowhere")});
    EXPECT_EQ(r.code, 2);
}

TEST(PackSigning, ComposeCarriesTheUpdateKeyAndInspectShowsIt) {
    TempDir dir;
    ASSERT_EQ(Pack({"keygen", "-o", dir.file("k")}).code, 0);
    const QString image = dir.write("image", QByteArray(3000, 'I'));
    const QString config = dir.write("config.json", R"({"sTitle": "t"})");
    const QString out = dir.file("launcher");
    // --update-key copies the .pub text, trimmed of its newline, into the launcher's config record
    // as sUpdateKey.
    PackRun r = Pack({"compose", "--image", image, "--config", config, "--update-key",
                      dir.file("k.pub"), "-o", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QString keyText = QString::fromLatin1(ReadFile(dir.file("k.pub")).trimmed());
    auto record = appendix::ExeAppendix(out).ReadConfigRecord(nullptr);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->sUpdateKey, keyText);
    r = Pack({"inspect", out});
    ASSERT_EQ(r.code, 0);
    // inspect prints the config record as JSON under "record".
    EXPECT_EQ(QJsonDocument::fromJson(r.out)["record"]["sUpdateKey"].toString(), keyText);

    // A launcher composed without it has none; a key file that is not one is refused.
    ASSERT_EQ(Pack({"compose", "--image", image, "--config", config, "-o", out}).code, 0);
    EXPECT_TRUE(appendix::ExeAppendix(out).ReadConfigRecord(nullptr)->sUpdateKey.isEmpty());
    // A private key file given as --update-key is refused with exit 2, and no output file is
    // written.
    r = Pack({"compose", "--image", image, "--config", config, "--update-key", dir.file("k.key"),
              "-o", dir.file("other")});
    EXPECT_EQ(r.code, 2);
    EXPECT_FALSE(QFile::exists(dir.file("other")));
    // A config that sets sUpdateKey itself to this value is refused too.
    const QString badConfig = dir.write("bad.json", R"({"sUpdateKey": "ed25519:AAAA"})");
    EXPECT_EQ(Pack({"compose", "--image", image, "--config", badConfig, "-o", out}).code, 2);
}

TEST(PackSigning, PublishSignsItemsUnderTheirPlaceAndTheGame) {
    TempDir dir;
    ASSERT_EQ(Pack({"keygen", "-o", dir.file("k")}).code, 0);
    QDir().mkpath(dir.file("site"));
    const QString sys = dir.write("build/sys.dat", "system");
    const QString notes = dir.write("build/notes.txt", "notes");
    const QString archive = dir.write("build/launcher.rar", "rar bytes");
    // An item is "place=file". The place "sys\\sys.dat" is stored as "sys/sys.dat" and
    // "./extras/notes.txt" as "extras/notes.txt". --launcher "name=file" publishes the archive
    // under that name.
    PackRun r = Pack({"publish", "--key", dir.file("k.key"), "--version", "4", "--item",
                      "sys\\sys.dat=" + sys, "--item", "./extras/notes.txt=" + notes, "--game",
                      "Ostra", "--launcher", "ostra-launcher=" + archive, dir.file("site")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("2 items")) << r.out.toStdString();
    const auto published =
        update::ParsePublishedVersion(ReadFile(dir.file("site/mod_devo_version.txt")));
    ASSERT_TRUE(published);
    // Item places come back sorted. Sizes are byte counts: 6 for "system" here and 9 for "rar
    // bytes" below.
    EXPECT_EQ(published->items.keys(), (QStringList{"extras/notes.txt", "sys/sys.dat"}));
    EXPECT_EQ(published->items.value("sys/sys.dat").size, 6);
    EXPECT_EQ(published->game, "Ostra");
    ASSERT_TRUE(published->launcher);
    EXPECT_EQ(published->launcher->file, "ostra-launcher");
    EXPECT_EQ(published->launcher->digest.size, 9);

    // Places an item may never take are refused before anything is written.
    QFile::remove(dir.file("site/mod_devo_version.txt"));
    // Each place is refused: a parent step, an absolute path, Game.exe, the version file's own
    // name, text with no "=", an empty place and a source file that does not exist. Each must exit
    // 2 before the version file is written.
    for (const QString& item : QStringList{"../x=" + sys, "/etc/x=" + sys, "Game.exe=" + sys,
                                           "mod_devo_version.txt=" + sys, "sys.dat", "=" + sys,
                                           "a.dat=" + dir.file("missing")}) {
        r = Pack({"publish", "--key", dir.file("k.key"), "--version", "4", "--item", item,
                  dir.file("site")});
        EXPECT_EQ(r.code, 2) << item.toStdString();
        EXPECT_FALSE(QFile::exists(dir.file("site/mod_devo_version.txt"))) << item.toStdString();
    }
    // A launcher name with a parent step is refused the same way.
    r = Pack({"publish", "--key", dir.file("k.key"), "--version", "4", "--launcher",
              "../x=" + archive, dir.file("site")});
    EXPECT_EQ(r.code, 2);
}
