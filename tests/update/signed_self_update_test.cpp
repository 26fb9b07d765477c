// The launcher's own update and the operator's update items under the operator's key: installed
// only when the signed version file names the download's size and SHA-256; refused, with the
// reason on the status line (and for the launcher no script written), when the file is unsigned,
// does not list it, or the download differs from it.
#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "pack_runner.h"
#include "appendix/update_signature.h"
#include "devserver/nginx_server.h"
#include "platform/http_client.h"
#include "support/temp_dir.h"
#include "update/download_support.h"
#include "update/update_plan.h"

using namespace ostra;
using namespace ostra::update;
using test::Pack;
using test::ReadFile;
using test::TempDir;

namespace {

const QByteArray kNewLauncher = "#!/bin/sh\necho new\n";

}  // namespace

TEST(SignedSelfUpdate, OnlyTheLauncherTheSignedVersionFileNames) {
    OSTRA_REQUIRE_NGINX();
    struct Case {
        const char* name;
        bool publishLauncher;  // publish --launcher
        bool tamper;           // the served launcher differs from the published one
        bool dropSignature;
        const char* line;  // the last status line; null: installed
    };
    const Case cases[] = {
        {"signed and matching", true, false, false, nullptr},
        // Longer than the signed size: refused while it arrives, nothing of it installed.
        {"another launcher served", true, true, false, "登陆器更新失败，继续使用当前登陆器"},
        {"no launcher entry", false, false, false, "更新失败：签名的版本文件中没有登录器的摘要"},
        {"unsigned", true, false, true, "更新失败：版本文件没有签名"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.write("home/launcher", "old launcher");
        const QString built = dir.write("build/launcher", kNewLauncher);
        QDir().mkpath(dir.file("www/client"));
        ASSERT_EQ(Pack({"keygen", "-o", dir.file("operator")}), 0);
        QStringList publish = {"publish", "--key", dir.file("operator.key"), "--version", "3"};
        if (c.publishLauncher)
            publish << "--launcher" << built;
        ASSERT_EQ(Pack(publish << dir.file("www/client")), 0);
        if (c.dropSignature)
            QFile::remove(dir.file("www/client/mod_devo_version.txt.sig"));
        const QByteArray served = c.tamper ? kNewLauncher + "# extra\n" : kNewLauncher;
        dir.write("www/launcher-new", served);

        devserver::NginxServer nginx(dir.file("www"));
        ASSERT_TRUE(nginx.Start()) << nginx.error().toStdString();
        platform::QtHttpClient http;
        catalogue::TServerInfo info;
        info.FModinfo.ModeItemAray.winURL = nginx.base() + "/client/";
        info.FLoginVerURL = nginx.base() + "/launcher-new";
        info.FLoginVerFile = "launcher";
        info.FLoginVerMD5 = QString::fromLatin1(test::Md5Hex(served));
        QStringList lines;
        QList<ReplaceScriptInputs> scripts;
        TUpdatePlanServices services;
        services.serverInfo = &info;
        services.print = [&](state::TMessageType, const QString& text) { lines << text; };
        services.tools = {&http, {}, {}};
        services.homePath = dir.file("home");
        services.exePath = dir.file("home/launcher");
        services.updateKey = QString::fromLatin1(ReadFile(dir.file("operator.pub")).trimmed());
        services.writeReplaceScript = [&](const ReplaceScriptInputs& in) { scripts << in; };
        const bool updated = TUpdatePlan(services).UpdateMySelf();

        EXPECT_EQ(updated, c.line == nullptr);
        EXPECT_EQ(scripts.size(), c.line ? 0 : 1);
        if (c.line)
            EXPECT_EQ(lines.last(), c.line);
        else
            EXPECT_EQ(lines.last(), "登陆器更新完成，请重新打开登陆器");
        EXPECT_EQ(ReadFile(dir.file("home/launcher")), "old launcher");
    }
}

TEST(SignedSelfUpdate, UpdateItemsOnlyWhatTheSignatureCovers) {
    OSTRA_REQUIRE_NGINX();
    TempDir dir;
    dir.write("www/client/listed.dat", "listed");
    ASSERT_EQ(Pack({"keygen", "-o", dir.file("operator")}), 0);
    // Signed under the place it goes in the game folder.
    ASSERT_EQ(Pack({"publish", "--key", dir.file("operator.key"), "--version", "3", "--item",
                    "listed.dat=" + dir.file("www/client/listed.dat"), dir.file("www/client")}),
              0);
    dir.write("www/client/unlisted.dat", "put there after signing");
    devserver::NginxServer nginx(dir.file("www"));
    ASSERT_TRUE(nginx.Start()) << nginx.error().toStdString();

    // Changed at its signed size, the digest tells; grown past it, the transfer stops at the
    // signed size and the item is refused as well.
    const struct {
        const char* served;
        const char* home;
        const char* refusal;  // nothing when it is taken
    } cases[] = {{"listed", "home", nullptr},
                 {"lisTed", "home2", "更新失败：listed.dat 与签名的摘要不符"},
                 {"listed, and more", "home3", "更新失败：listed.dat"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.served);
        const bool tampered = c.refusal != nullptr;
        dir.write("www/client/listed.dat", c.served);
        catalogue::TServerInfo info;
        info.FModinfo.ModeItemAray.winURL = nginx.base() + "/client/";
        for (const char* name : {"listed.dat", "unlisted.dat"}) {
            TUpdateItem& item = info.FUpdateItems.Add();
            item.FDownType = catalogue::dtSystem;
            item.FUPKind = catalogue::dkHttp;
            item.FUrl = nginx.base() + "/client/" + name;
            item.FFileName = name;
            item.FEnable = true;
        }
        platform::QtHttpClient http;
        QStringList lines;
        TUpdatePlanServices services;
        services.serverInfo = &info;
        services.print = [&](state::TMessageType, const QString& text) { lines << text; };
        services.tools = {&http, {}, {}};
        services.homePath = dir.file(c.home);
        services.updateKey = QString::fromLatin1(ReadFile(dir.file("operator.pub")).trimmed());
        TUpdatePlan(services).UpdateSysFiles();
        EXPECT_TRUE(lines.contains("更新失败：unlisted.dat 不在签名的版本文件中"))
            << lines.join("\n").toStdString();
        EXPECT_FALSE(QFile::exists(services.homePath + "/unlisted.dat"));
        if (tampered) {
            EXPECT_TRUE(lines.contains(QString::fromUtf8(c.refusal)))
                << lines.join("\n").toStdString();
            EXPECT_FALSE(QFile::exists(services.homePath + "/listed.dat"));
        } else {
            EXPECT_EQ(ReadFile(services.homePath + "/listed.dat"), "listed");
        }
    }
}
