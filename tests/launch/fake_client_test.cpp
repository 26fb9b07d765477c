// The stand-in game client, run as a real process the way the launcher starts a client: from
// the composed command line, in the game directory, under the client's executable name. Its
// report is the client's own reading of the launch record and the environment file.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

#include "launch/client_type.h"
#include "launch/environment_file.h"
#include "launch/launch_record.h"
#include "support/temp_dir.h"

using namespace ostra;
using namespace ostra::launch;
using ostra::test::ReadFile;
using ostra::test::TempDir;

namespace {

// What one client run leaves behind: its exit code, its standard error and the JSON object it
// wrote to the report file. The report is an empty object when the file holds no JSON object,
// because a null document's object() is empty.
struct ClientRun {
    int exitCode = -1;
    QByteArray err;
    QJsonObject report;
};

// GoogleTest builds a new fixture for each test, so every test gets its own temporary folder in
// dir_. The report file and any game directory live inside that folder.
class FakeClient : public ::testing::Test {
  protected:
    // A game directory with a blank in its path, as the command line does not quote it.
    QString GameDirectory(const QString& gameType) {
        // The trailing slash matters because LaunchCommandLine joins the directory and the
        // executable name with nothing between them. The blank in "Ostra Games" is the case the
        // splitting in Run must survive.
        const QString game = dir_.file("Ostra Games/client") + u'/';
        QDir().mkpath(game);
        const QString exe = game + ClientExecutableName(gameType);
        // A symbolic link under the client's executable name lets the one fake client program
        // start under either name. The report's "program" value is then checked against that name.
        EXPECT_TRUE(QFile::link(test::ProgramPath("ostra-fakeclient"), exe));
        return game;
    }

    // Splits the command line as the launcher's process creation does: the program is all
    // before the last blank, the record after it.
    ClientRun Run(const QString& commandLine, const QString& workingDirectory) {
        // The record text is Base64 and holds no blank, so the last blank is the one before the
        // record. The blank inside "Ostra Games" stays in the program part.
        const qsizetype blank = commandLine.lastIndexOf(u' ');
        QProcess client;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("OSTRA_FAKECLIENT_REPORT", dir_.file("report.json"));
        client.setProcessEnvironment(env);
        client.setWorkingDirectory(workingDirectory);
        // QProcess passes the program and the single argument without a shell. The blank in the
        // program path therefore needs no quoting.
        client.start(commandLine.left(blank), {commandLine.mid(blank + 1)});
        // If the client has not finished within 30 seconds, the expectation fails but the run
        // still goes on. The exit code and the report are then read from an unfinished process.
        EXPECT_TRUE(client.waitForFinished(30000));
        ClientRun run{client.exitCode(), client.readAllStandardError(), {}};
        run.report = QJsonDocument::fromJson(ReadFile(dir_.file("report.json"))).object();
        return run;
    }

    TempDir dir_;
};

TLaunchRecord SampleRecord() {
    TLaunchRecord r;
    r.sServerName = QStringLiteral("二区 Dusk");
    r.sServerIP = QStringLiteral("127.0.0.1");
    r.sServerKey = "server-key";
    r.sResFolder = QStringLiteral("OstraResource\\");
    r.nServerPort = 7100;
    r.btFullScreen = 1;
    r.btDo3D = 1;
    r.nScreenWidth = 1024;
    r.nScreenHeight = 768;
    r.btClientType = 2;
    r.btAutoClientType = 1;
    r.btAssistantKind = 4;
    return r;
}

TEnvironmentInputs SampleEnvironment() {
    TEnvironmentInputs in;
    in.config.nGMChannel = 7;
    in.config.sSdkAppKey = QStringLiteral("sdk\"key");
    in.login.g_sUserId = QStringLiteral("u1");
    in.login.g_sToken = QStringLiteral("t\\1");
    in.g_nServerId = 5;
    return in;
}

}  // namespace

// Both client types run in one test. Each round removes its report and its game directory at the
// end, so a round that writes no report cannot pass on the previous round's file.
TEST_F(FakeClient, ReadsTheRecordAndTheEnvironmentFileOfEitherClient) {
    for (const char* type : {"vn", "vn25D"}) {
        const state::TGameState game{GameDirectory(QString::fromLatin1(type)),
                                     QString::fromLatin1(type)};
        QString error;
        // The environment file must exist before the client starts, because the client reads it at
        // launch.
        ASSERT_TRUE(WriteEnvironmentFile(game, SampleEnvironment(), &error)) << error.toStdString();
        const QString text = EncryptedLaunchRecordText(SampleRecord());
        const ClientRun run =
            Run(LaunchCommandLine(game.g_sVornPath, ClientExecutableName(game.g_sGameType), text),
                game.g_sVornPath);

        // ASSERT ends the whole test, so a failing first type also skips the second.
        ASSERT_EQ(run.exitCode, 0) << type << ": " << run.err.toStdString();
        const QJsonObject& r = run.report;
        EXPECT_EQ(r.value("program"), ClientExecutableName(game.g_sGameType));
        EXPECT_EQ(r.value("clientType"), QString::fromLatin1(type));
        EXPECT_EQ(r.value("gameDirectory"), game.g_sVornPath);
        // Exactly one argument shows that the split in Run handed the whole record over as a
        // single argument.
        EXPECT_EQ(r.value("arguments").toArray().size(), 1);
        EXPECT_EQ(r.value("launchRecordLength"), 1032);
        EXPECT_EQ(r.value("launchRecord").toObject(), LaunchRecordToJson(SampleRecord()));
        EXPECT_EQ(r.value("environmentFile"), EnvironmentFilePath(game));
        EXPECT_EQ(r.value("environmentText"), EnvironmentJsonText(SampleEnvironment()));
        const QJsonObject env = r.value("environment").toObject();
        EXPECT_EQ(env.value("channel"), 7);
        EXPECT_EQ(env.value("serverId"), 5);
        EXPECT_EQ(env.value("token"), "t\\1");
        EXPECT_EQ(env.value("sdkAppkey"), "sdk\"key");
        // SampleEnvironment never sets an app id, so the client must leave that key out rather
        // than write an empty value.
        EXPECT_FALSE(env.contains("sdkAppid"));
        QFile::remove(dir_.file("report.json"));
        QDir(dir_.file("Ostra Games")).removeRecursively();
    }
}

// Each case must end with exit code 1, and the failing part must be named both on standard error
// and in the report's "error" value.
TEST_F(FakeClient, SaysWhatItCouldNotDecode) {
    const state::TGameState game{GameDirectory(QStringLiteral("vn")), QStringLiteral("vn")};
    const QString good = EncryptedLaunchRecordText(SampleRecord());
    const struct {
        const char* what;
        QString record;
        bool withEnvironment;
        const char* message;
    } cases[] = {
        {"a record that is not one", QStringLiteral("bm90IGEgcmVjb3Jk"), true, "launch record"},
        {"no environment file", good, false, "environment file"},
    };
    for (const auto& c : cases) {
        // The environment file is removed at the start of every case. Otherwise the file written
        // for the first case would still be there for the "no environment file" case.
        QFile::remove(EnvironmentFilePath(game));
        // In the first case the environment file is present, so the failure can only come from the
        // record text.
        if (c.withEnvironment) {
            ASSERT_TRUE(WriteEnvironmentFile(game, SampleEnvironment()));
        }
        const ClientRun run =
            Run(LaunchCommandLine(game.g_sVornPath, QStringLiteral("Game.exe"), c.record),
                game.g_sVornPath);
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_TRUE(run.err.contains(c.message)) << c.what << ": " << run.err.toStdString();
        EXPECT_TRUE(run.report.value("error").toString().contains(QLatin1String(c.message)))
            << c.what;
    }
}
