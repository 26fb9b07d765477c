// The end of a client run refreshes the environment file while the player may be starting the
// game on the main thread: whichever comes last, the client reads the file the start wrote.
#include <QDir>

#include <gtest/gtest.h>

#include <thread>

#include "launch/environment_file.h"
#include "launch/environment_writes.h"
#include "platform/clock.h"
#include "platform/http_client.h"
#include "support/temp_dir.h"
#include "update/download_worker.h"

using namespace ostra;
using namespace ostra::update;

namespace {

// One `TEnvironmentWrites` object is given to both the start's write and the worker's inputs, so
// both writers of `env.json` go through the same object.
struct Game {
    test::TempDir dir;
    platform::QtHttpClient http;
    platform::SystemClock clock;
    TDownShared shared;
    std::shared_ptr<launch::TEnvironmentWrites> writes =
        std::make_shared<launch::TEnvironmentWrites>();

    state::TGameState State() const { return {dir.file("game/"), QStringLiteral("vn")}; }
    QString EnvPath() const { return launch::EnvironmentFilePath(State()); }
    // A start writes the account, the user id, the token and the server id. After a refresh alone
    // the token is absent, so these fields show whose write won.
    launch::TEnvironmentInputs Start() const {
        launch::TEnvironmentInputs in;
        in.config.nGMChannel = 31;
        in.login.g_sAccount = QStringLiteral("alice");
        in.login.g_sUserId = QStringLiteral("u7");
        in.login.g_sToken = QStringLiteral("tok");
        in.g_nServerId = 42;
        return in;
    }
    // Each call builds a new worker on this game's shared state and writes object.
    std::unique_ptr<TDownLoads> Worker() {
        TDownRunInputs in;
        in.gameDir = dir.file("game/");
        in.gameType = QStringLiteral("vn");
        in.config.nGMChannel = 31;
        in.environmentWrites = writes;
        return std::make_unique<TDownLoads>(false, false, in, shared, http, clock);
    }
    // An unreadable file yields an empty object, so a failed read shows up as missing keys.
    QJsonObject Env() const {
        const auto env = launch::ReadEnvironmentFile(EnvPath());
        return env ? env->object : QJsonObject();
    }
};

}  // namespace

TEST(EnvironmentRefresh, TheFileAStartWroteIsTheOneTheClientReads) {
    for (const bool startFirst : {true, false}) {
        SCOPED_TRACE(startFirst ? "start, then the run ends" : "the run ends, then the start");
        Game g;
        QDir().mkpath(g.dir.file("game"));
        g.dir.write("game/env.json", "the last start's file");  // a file the refresh rewrites
        auto worker = g.Worker();
        QString error;
        if (startFirst) {
            ASSERT_TRUE(g.writes->WriteForStart(g.State(), g.Start(), &error));
            // `StartInOne` runs the whole run on the calling thread. The phase is `dpDone` when it
            // returns.
            worker->StartInOne();
        } else {
            worker->StartInOne();
            EXPECT_EQ(g.Env()["token"], QJsonValue());  // refreshed: the reduced object
            ASSERT_TRUE(g.writes->WriteForStart(g.State(), g.Start(), &error));
        }
        const QJsonObject env = g.Env();
        EXPECT_EQ(env["serverId"].toInt(), 42);
        EXPECT_EQ(env["user_name"].toString(), "alice");
        EXPECT_EQ(env["token"].toString(), "tok");
        EXPECT_EQ(g.shared.Phase(), dpDone);
    }
}

TEST(EnvironmentRefresh, ARefreshRacingAStartNeverReplacesItsFile) {
    // The two threads meet at every point of each other's write; none may leave the reduced file.
    for (int round = 0; round < 50; ++round) {
        Game g;
        QDir().mkpath(g.dir.file("game"));
        g.dir.write("game/env.json", "the last start's file");
        auto worker = g.Worker();
        // The worker's run ends on its own thread while the start writes on this one, so their
        // file writes overlap in varying orders across the rounds.
        std::thread end([&] { worker->StartInOne(); });
        QString error;
        const bool written = g.writes->WriteForStart(g.State(), g.Start(), &error);
        // The join comes before the checks so that both writes have finished.
        end.join();
        ASSERT_TRUE(written) << error.toStdString();
        ASSERT_EQ(g.Env()["token"].toString(), "tok") << "round " << round;
    }
}
