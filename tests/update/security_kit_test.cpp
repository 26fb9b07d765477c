// The security kit: the kit run over successive clicks against nginx, the kit of the appendix,
// how the kit program is found and started (through the Windows runner here), and a kit fetched
// only when the operator's signature covers it.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cerrno>

#include "appendix/appendix_writer.h"
#include "appendix/update_signature.h"
#include "devserver/nginx_server.h"
#include "platform/clock.h"
#include "platform/http_client.h"
#include "support/recording_prompt.h"
#include "support/recording_view.h"
#include "support/temp_dir.h"
#include "update/download_manager.h"
#include "update/download_support.h"
#include "update/security_kit.h"

using namespace ostra;
using namespace ostra::update;
using test::ReadFile;
using test::TempDir;

namespace {

// A runner that notes where ($PWD, without its final separator) and with what it was asked to
// run a program, one file per start.
QString RecordingRunner(const TempDir& dir) {
    // The script writes $PWD and then each argument on its own line into started/<shell pid>, so
    // separate starts never share a file.
    dir.write("runner.sh", "#!/bin/sh\nprintf '%s\\n' \"$PWD\" \"$@\" > \"" +
                               dir.file("started").toUtf8() + "/$$\"\n");
    // The shell redirect does not create folders, so started/ has to exist before the first start.
    QDir().mkpath(dir.file("started"));
    return "/bin/sh " + dir.file("runner.sh");
}

QStringList Starts(const TempDir& dir) {
    QStringList starts;
    for (const QString& name : QDir(dir.file("started")).entryList(QDir::Files))
        starts << QString::fromUtf8(ReadFile(dir.file("started/" + name))).trimmed();
    // Starts finish in any order and their files are named by pid, so the contents are sorted
    // before they are compared.
    starts.sort();
    return starts;
}

// A launcher whose appendix carries `kit` as the edition of this system (the other empty).
QString LauncherWithKit(const TempDir& dir, const QByteArray& kit, bool otherEdition = false) {
    appendix::LauncherParts parts;
    parts.image = "program image";
    // != on two bools is exclusive or: on a 64-bit system with otherEdition true, is64 becomes
    // false and the kit goes into kit32.
    const bool is64 = Is64BitWindows() != otherEdition;
    (is64 ? parts.kit64 : parts.kit32) = kit;
    return dir.write("home/launcher", appendix::ComposeLauncher(parts));
}

}  // namespace

TEST(SecurityKit, SuccessiveClicks) {
    OSTRA_REQUIRE_NGINX();
    TempDir dir;
    const KitNames names = KitNamesFor(Is64BitWindows());
    const QByteArray program = test::PeProgram("kit");
    // The published archive holds one copy under new/, and the version file beside it says 3.
    test::MakeZip(dir, dir.file("www/" + names.archive), {{"new/SuperKillller.exe", program}});
    dir.write("www/" + names.versionFile, "{\"version\": 3}");
    test::MakeZip(dir, dir.file("kit.zip"),
                  {{"a/SuperKillller.exe", program}, {"b/superkillller.EXE", program}});
    const QString exe = LauncherWithKit(dir, ReadFile(dir.file("kit.zip")));
    QDir().mkpath(dir.file("game"));
    devserver::NginxServer nginx(dir.file("www"));
    ASSERT_TRUE(nginx.Start()) << nginx.error().toStdString();

    platform::QtHttpClient http;
    platform::SystemClock clock;
    test::RecordingView view;
    test::RecordingPrompt prompt;
    const QString home = dir.file("home/");
    TDownRunInputs inputs;
    inputs.winURL = nginx.base() + "/";
    inputs.gameDir = dir.file("game/");
    inputs.homePath = home;
    inputs.exePath = exe;
    inputs.windowsRunner = RecordingRunner(dir);
    TDownManager manager({[&]() -> view::ILauncherView& { return view; }, &prompt, &http, &clock,
                          [&] { return inputs; }});
    // Each click connects to RunClosed, opens the download and waits, then disconnects so that a
    // later click cannot flip this closed flag.
    auto click = [&] {
        bool closed = false;
        const auto c = QObject::connect(&manager, &TDownManager::RunClosed, [&] { closed = true; });
        manager.OpenDown(true);
        EXPECT_TRUE(test::WaitUntil([&] { return closed; }));
        QObject::disconnect(c);
    };
    const QString kit = home + names.folder;

    // No local version: the newer kit is fetched and unpacked, not started.
    click();
    EXPECT_EQ(ReadFile(kit + "/new/SuperKillller.exe"), program);
    EXPECT_TRUE(Starts(dir).isEmpty());
    // The saved version file gets a CRLF line ending appended.
    EXPECT_EQ(ReadFile(home + names.versionFile), "{\"version\": 3}\r\n");

    // Versions equal: the appendix's kit is unpacked over the folder and every copy started.
    click();
    // Each start line is the working folder (the program's own folder), the program path, then
    // /autoapp and /strict; new comes from the first click.
    const QStringList expected = {
        kit + "/a\n" + kit + "/a/SuperKillller.exe\n/autoapp\n/strict",
        kit + "/b\n" + kit + "/b/superkillller.EXE\n/autoapp\n/strict",
        kit + "/new\n" + kit + "/new/SuperKillller.exe\n/autoapp\n/strict"};
    // The runner starts in the background, so the test waits up to 5000 ms for all three files.
    EXPECT_TRUE(test::WaitUntil([&] { return Starts(dir).size() == 3; }, 5000));
    EXPECT_EQ(Starts(dir), expected) << Starts(dir).join(" | ").toStdString();
    EXPECT_EQ(ReadFile(home + names.versionFile), "{\"version\": 0}\r\n");
    EXPECT_TRUE(prompt.boxes.isEmpty());

    // Reset to 0: the next click fetches the published kit again.
    click();
    // The archive was requested by the first and third clicks, twice in all.
    EXPECT_EQ(nginx.AccessLog().filter("/" + names.archive).size(), 2);
    // The third click fetches without starting anything, so the count stays 3.
    EXPECT_EQ(Starts(dir).size(), 3);
    EXPECT_EQ(view.statusLines.last(), "更新完成...");
}

TEST(SecurityKit, AppendixKitOfThisEditionOnly) {
    TempDir dir;
    const QString home = dir.file("home/");
    const KitNames names = KitNamesFor(Is64BitWindows());
    // With the kit only in the other edition's slot, nothing is written and the call reports
    // false.
    EXPECT_FALSE(Put360File(LauncherWithKit(dir, "other", true), home, Is64BitWindows()));
    EXPECT_FALSE(QFile::exists(home + names.archive));
    EXPECT_TRUE(Put360File(LauncherWithKit(dir, "this edition"), home, Is64BitWindows()));
    EXPECT_EQ(ReadFile(home + names.archive), "this edition");
    // A file without an appendix also reports false.
    EXPECT_FALSE(Put360File(dir.write("plain", "no appendix"), home, Is64BitWindows()));
}

TEST(SecurityKit, StartsAndWhyNot) {
    TempDir dir;
    dir.write("kit/x/SuperKillller.exe", test::PeProgram("kit"));

    KitStartReport noRunner;
    // A Windows program with an empty runner is not started, and the report says a runner is
    // needed.
    SearchAndStartKit(dir.file("kit"), QString(), noRunner);
    EXPECT_EQ(noRunner.started, 0);
    EXPECT_TRUE(noRunner.needsRunner);

    // Not a Windows program: started directly, and this one may not be executed.
    dir.write("plain/SuperKillller.exe", "#!/bin/sh\n");
    KitStartReport failed;
    SearchAndStartKit(dir.file("plain"), QString(), failed);
    // The file is started directly without execute permission, so the failure is EACCES.
    EXPECT_EQ(failed.failure, EACCES);

    KitStartReport nothing;
    // An empty home holds no kit: nothing is started, there is no failure, and no runner is asked
    // for.
    FindAndStart360(dir.file("home/"), true, QString(), nothing);
    EXPECT_EQ(nothing.started, 0);
    EXPECT_FALSE(nothing.failure.has_value());
    EXPECT_FALSE(nothing.needsRunner);
}

TEST(SecurityKit, TheMainThreadTellsThePlayer) {
    test::RecordingView view;
    test::RecordingPrompt prompt;
    TDownManager manager(
        {[&]() -> view::ILauncherView& { return view; }, &prompt, nullptr, nullptr, {}});
    manager.FLabel = true;
    // The failure, the notice and the closed phase go into the shared state; none of them reaches
    // the view or prompt until OnTimer runs.
    manager.Shared().ReportKitFailure(13);
    manager.Shared().SetFinalNotice("急救箱无法启动");
    manager.Shared().SetPhase(dpClosed);
    manager.OnTimer();
    ASSERT_EQ(prompt.boxes.size(), 1);
    EXPECT_EQ(prompt.boxes[0].title, "提示");
    // The code passed to ReportKitFailure ends the box text.
    EXPECT_EQ(prompt.boxes[0].text, "急救箱拉起失败 13");
    EXPECT_EQ(prompt.boxes[0].icon, view::PromptIcon::Error);
    EXPECT_EQ(view.statusLines.last(), "急救箱无法启动");
    // With FLabel set, the label turns red.
    EXPECT_EQ(view.labelColour, QColor(255, 0, 0));
}

TEST(SecurityKit, WithAKeyOnlyASignedKitIsFetched) {
    OSTRA_REQUIRE_NGINX();
    const KitNames names = KitNamesFor(Is64BitWindows());
    const auto key = appendix::GenerateUpdateKeyPair(nullptr);
    ASSERT_TRUE(key);
    struct Case {
        const char* name;
        bool sign;
        bool tamper;
        const char* line;  // the last status line; null: fetched
    };
    const Case cases[] = {
        {"signed", true, false, nullptr},
        {"unsigned", false, false, "更新失败：版本文件没有签名"},
        {"changed after signing", true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const QByteArray program = test::PeProgram("kit");
        test::MakeZip(dir, dir.file("www/" + names.archive), {{"new/SuperKillller.exe", program}});
        const QByteArray archive = ReadFile(dir.file("www/" + names.archive));
        // The size and SHA-256 of the archive as published, listed under its name in packages.
        const QJsonObject entry{
            {"size", qint64(archive.size())},
            {"sha256", QString::fromLatin1(
                           QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex())}};
        const QByteArray version =
            QJsonDocument(QJsonObject{{"version", 3}, {"packages", QJsonObject{{names.archive, entry}}}})
                .toJson();
        dir.write("www/" + names.versionFile, version);
        // The signature covers the exact bytes of the version file and is written beside it with
        // .sig.
        if (c.sign)
            dir.write("www/" + names.versionFile + ".sig",
                      *appendix::SignUpdate(key->privateKey, version, nullptr));
        if (c.tamper)
            dir.write("www/" + names.archive, archive.left(archive.size() - 1) + "x");
        devserver::NginxServer nginx(dir.file("www"));
        ASSERT_TRUE(nginx.Start()) << nginx.error().toStdString();
        platform::QtHttpClient http;
        platform::SystemClock clock;
        test::RecordingView view;
        test::RecordingPrompt prompt;
        TDownRunInputs inputs;
        inputs.winURL = nginx.base() + "/";
        inputs.homePath = dir.file("home/");
        inputs.exePath = LauncherWithKit(dir, {});
        // The public key in config makes a signature on the version file required.
        inputs.config.sUpdateKey = appendix::FormatUpdateKey(key->publicKey);
        TDownManager manager({[&]() -> view::ILauncherView& { return view; }, &prompt, &http,
                              &clock, [&] { return inputs; }});
        manager.OpenDown(true);
        ASSERT_TRUE(test::RunToTheEnd(manager));
        // Only a signed, untampered case installs the kit.
        const bool fetched = c.line == nullptr && !c.tamper;
        EXPECT_EQ(QFile::exists(dir.file("home/" + names.folder + "/new/SuperKillller.exe")),
                  fetched);
        if (c.line)
            EXPECT_EQ(view.statusLines.last(), c.line);
        if (c.tamper) {
            EXPECT_EQ(view.statusLines.last(), "更新失败：" + names.versionFile);
            EXPECT_EQ(nginx.AccessLog().filter(names.archive).size(), 2);  // once more, then no
        }
        if (!c.sign)
            EXPECT_TRUE(nginx.AccessLog().filter(names.archive).isEmpty());
    }
}
