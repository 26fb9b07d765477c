// Start-up of the whole launcher: from process start to a filled server tree, with the default
// skin and the reference list service on 127.0.0.1, against a bare Qt window program that opens
// and quits. The launcher's peak memory at the filled tree is reported as a counter.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include "devserver/list_service_server.h"
#include "devserver/served_on_loopback.h"

namespace {

const char* kListData = R"({
  "index": ["{base}/gsl/auth/mod_list_auth/m.json"],
  "modLists": {"m.json": {"modData": [{"srvlist": "{base}/gsl/auth/server_list_auth/s.json"}]}},
  "serverLists": {
    "s.json": {"serverGroup": [{"tag": 1, "name": "一区"}, {"tag": 2, "name": "二区"}],
               "serverData": [
                 {"tag": 1, "srvid": 11, "port": 7000, "state": 2, "srvname": "A", "srvip": "127.0.0.1"},
                 {"tag": 1, "srvid": 12, "port": 7000, "state": 1, "srvname": "B", "srvip": "127.0.0.1"},
                 {"tag": 2, "srvid": 21, "port": 7000, "state": 1, "srvname": "X", "srvip": "127.0.0.1"}]}
  }
})";

const QByteArray kTreeFilled = QStringLiteral("服务器列表信息获取完毕").toUtf8();

QString Program(const char* name) {
    return QStringLiteral(OSTRA_BIN_DIR "/") + QLatin1String(name);
}

// The list service and a launcher composed with the default skin, for the whole run.
struct Setup {
    Setup() {
        QDir().mkpath(dir.filePath("runtime"));
        QFile::setPermissions(dir.filePath("runtime"), QFileDevice::ReadOwner |
                                                           QFileDevice::WriteOwner |
                                                           QFileDevice::ExeOwner);
        QFile config(dir.filePath("config.json"));
        config.open(QIODevice::WriteOnly);
        config.write(QStringLiteral(R"({"sTitle": "bench", "ServerListURL": "%1/gsl/main/index"})")
                         .arg(list.base())
                         .toUtf8());
        config.close();
        QProcess pack;
        pack.start(Program("ostra-pack"), {"compose", "--image", Program("ostra-launcher"),
                                           "--config", dir.filePath("config.json"), "--skin",
                                           QStringLiteral(OSTRA_SKINS_DIR "/default/default.skin"),
                                           "-o", dir.filePath("launcher")});
        pack.waitForFinished(60000);
        ok = list.port() > 0 && pack.exitCode() == 0;
    }
    QProcessEnvironment Environment(const QString& trace) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
        env.insert("TMPDIR", dir.path());
        // The settings and the list cache of the runs stay in the benchmark's folder.
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("XDG_CACHE_HOME", dir.filePath("cache"));
        env.insert("OSTRA_TRACE", trace);
        return env;
    }
    QTemporaryDir dir;
    ostra::devserver::ServedOnLoopback<ostra::devserver::ListService> list{
        QJsonDocument::fromJson(kListData).object()};
    bool ok = false;
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

// Peak resident memory of a running process, in KiB.
double PeakKiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble();
    return 0;
}

void StartupToTree_ours(benchmark::State& state) {
    Setup& setup = Shared();
    if (!setup.ok) {
        state.SkipWithError("the launcher could not be composed");
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        const QString trace = setup.dir.filePath("trace.log");
        QFile::remove(trace);
        QProcess launcher;
        launcher.setProcessEnvironment(setup.Environment(trace));
        QElapsedTimer t;
        t.start();
        launcher.start(setup.dir.filePath("launcher"), {});
        bool filled = false;
        while (!filled && t.elapsed() < 30000 && launcher.state() != QProcess::NotRunning) {
            QFile f(trace);
            filled = f.open(QIODevice::ReadOnly) && f.readAll().contains(kTreeFilled);
            if (!filled)
                QThread::usleep(2000);
        }
        // Ending the launcher is not part of its start-up.
        state.PauseTiming();
        peak = std::max(peak, PeakKiB(launcher.processId()));
        launcher.terminate();
        if (!launcher.waitForFinished(10000)) {
            launcher.kill();
            launcher.waitForFinished(5000);
        }
        if (!filled) {
            state.SkipWithError("the server tree was not filled");
            return;
        }
        state.ResumeTiming();
    }
    state.counters["peak_KiB"] = peak;
}

void StartupToTree_reference(benchmark::State& state) {
    Setup& setup = Shared();
    for (auto _ : state) {
        QProcess bare;
        bare.setProcessEnvironment(setup.Environment(QString()));
        bare.start(Program("bare_window"), {});
        bare.waitForFinished(30000);
    }
}

}  // namespace

// Wall time is what counts here; bench_ratios.py reads each case's real time.
BENCHMARK(StartupToTree_ours)->Name("startup_to_tree/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(StartupToTree_reference)
    ->Name("startup_to_tree/reference")
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
