// A start against a list service that accepts and never answers: from process start to a
// usable window with the remembered server of the last run connected ("服务器状态良好" with the
// saved list shown), which should take well under a second. The reference is a bare Qt window
// program that opens and quits. A first, untimed run against a list service that answers leaves
// the saved list and the remembered server behind, as a player's earlier day would.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include "devserver/game_server.h"
#include "devserver/list_service_server.h"
#include "devserver/served_on_loopback.h"

namespace {

QString Program(const char* name) {
    return QStringLiteral(OSTRA_BIN_DIR "/") + QLatin1String(name);
}

const QByteArray kConnected = QStringLiteral("服务器状态良好").toUtf8();
const QByteArray kSavedShown = QByteArrayLiteral("saved server list shown at start");

struct Setup {
    Setup() {
        ok = game.Start() > 0 && silent.listen(QHostAddress::LocalHost);
        const QString listData = QStringLiteral(R"({
          "index": ["{base}/gsl/auth/mod_list_auth/m.json"],
          "modLists": {"m.json": {"modData": [{"srvlist": "{base}/gsl/auth/server_list_auth/s.json"}]}},
          "serverLists": {"s.json": {"serverGroup": [{"tag": 1, "name": "一区"}],
            "serverData": [{"tag": 1, "srvid": 7, "port": %1, "state": 2, "srvname": "烈焰",
                            "srvip": "127.0.0.1"}]}}
        })")
                                     .arg(game.port());
        answering =
            std::make_unique<ostra::devserver::ServedOnLoopback<ostra::devserver::ListService>>(
                QJsonDocument::fromJson(listData.toUtf8()).object());
        QDir().mkpath(dir.filePath("runtime"));
        QFile::setPermissions(dir.filePath("runtime"), QFileDevice::ReadOwner |
                                                           QFileDevice::WriteOwner |
                                                           QFileDevice::ExeOwner);
        ok = ok && answering->port() > 0 &&
             Compose("answering", answering->base() + QStringLiteral("/gsl/main/index")) &&
             Compose("silent",
                     QStringLiteral("http://127.0.0.1:%1/gsl/main/index").arg(silent.serverPort()));
        // The earlier day: the list comes in, the first server is connected and remembered.
        ok = ok && RunUntil("answering", kConnected, 30000) >= 0;
    }

    bool Compose(const QString& name, const QString& listUrl) {
        QFile config(dir.filePath(name + ".json"));
        config.open(QIODevice::WriteOnly);
        // One title: both launchers share the settings and the saved list.
        config.write(
            QStringLiteral(R"({"sTitle": "bench", "ServerListURL": "%1"})").arg(listUrl).toUtf8());
        config.close();
        QProcess pack;
        pack.start(Program("ostra-pack"), {"compose", "--image", Program("ostra-launcher"),
                                           "--config", dir.filePath(name + ".json"), "--skin",
                                           QStringLiteral(OSTRA_SKINS_DIR "/default/default.skin"),
                                           "-o", dir.filePath(name)});
        return pack.waitForFinished(60000) && pack.exitCode() == 0;
    }

    QProcessEnvironment Environment(const QString& trace) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
        env.insert("TMPDIR", dir.path());
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("XDG_CACHE_HOME", dir.filePath("cache"));
        env.insert("OSTRA_TRACE", trace);
        return env;
    }

    // Starts launcher `name`, waits until its trace holds `text` (and, for the silent service,
    // says the saved list was shown), ends it; the milliseconds taken, -1 when it never did.
    qint64 RunUntil(const QString& name, const QByteArray& text, int limitMs) {
        const QString trace = dir.filePath("trace.log");
        QFile::remove(trace);
        QProcess launcher;
        launcher.setProcessEnvironment(Environment(trace));
        QElapsedTimer t;
        t.start();
        launcher.start(dir.filePath(name), {});
        qint64 took = -1;
        while (took < 0 && t.elapsed() < limitMs && launcher.state() != QProcess::NotRunning) {
            QFile f(trace);
            const QByteArray log = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            if (log.contains(text) && (name != u"silent" || log.contains(kSavedShown)))
                took = t.elapsed();
            else
                QThread::usleep(2000);
        }
        // Ends normally, so the settings (the remembered server) are written.
        launcher.terminate();
        if (!launcher.waitForFinished(10000)) {
            launcher.kill();
            launcher.waitForFinished(5000);
        }
        return took;
    }

    QTemporaryDir dir;
    ostra::devserver::GameServer game;
    // Accepts connections (the kernel does, into its backlog) and never answers a request.
    QTcpServer silent;
    std::unique_ptr<ostra::devserver::ServedOnLoopback<ostra::devserver::ListService>> answering;
    bool ok = false;
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

void SilentListToConnected_ours(benchmark::State& state) {
    Setup& setup = Shared();
    if (!setup.ok) {
        state.SkipWithError("the launchers could not be composed or the first run failed");
        return;
    }
    qint64 worst = 0;
    for (auto _ : state) {
        const qint64 took = setup.RunUntil("silent", kConnected, 10000);
        if (took < 0) {
            state.SkipWithError("the saved list's server was not connected within 10 s");
            return;
        }
        worst = std::max(worst, took);
        // What is measured is the time to the connected server, not the launcher's end.
        state.SetIterationTime(double(took) / 1000.0);
    }
    state.counters["worst_ms"] = double(worst);
    state.counters["within_1s"] = worst < 1000 ? 1 : 0;
}

void SilentListToConnected_reference(benchmark::State& state) {
    Setup& setup = Shared();
    for (auto _ : state) {
        QProcess bare;
        bare.setProcessEnvironment(setup.Environment(QString()));
        QElapsedTimer t;
        t.start();
        bare.start(Program("bare_window"), {});
        bare.waitForFinished(30000);
        state.SetIterationTime(double(t.elapsed()) / 1000.0);
    }
}

}  // namespace

BENCHMARK(SilentListToConnected_ours)
    ->Name("silent_list_to_connected/ours")
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SilentListToConnected_reference)
    ->Name("silent_list_to_connected/reference")
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
