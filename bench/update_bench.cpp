// Downloads and unpacking at the size of a client package, against the outside tools on the same
// files in the same run: a 256 MiB file fetched from nginx on loopback by the download manager's
// transfer pass (checking the published SHA-256 as it receives) and by `curl -o`, the same
// transfer with and without that check (from loopback and at the rate of a fast line), and a ZIP of
// 256 MiB of content unpacked by UnZipFile and by `bsdtar -xf`. The files are made once, in a
// temporary folder, when the program starts.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>

#include "devserver/nginx_server.h"
#include "platform/sha256.h"
#include "update/download_file.h"

using namespace ostra;

namespace {

constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kPackage = 256 * kMiB;
constexpr qint64 kLineRate = 100 * kMiB;  // bytes a second

struct Site {
    QTemporaryDir dir;
    std::unique_ptr<devserver::NginxServer> nginx;
    // The same files at the speed of a fast line rather than of loopback.
    std::unique_ptr<devserver::NginxServer> line;
    QString zipError, nginxError;

    QString file(const QString& name) const { return dir.filePath(name); }

    Site() {
        QDir().mkpath(file("www"));
        QDir().mkpath(file("content"));
        // The download: incompressible, as packages are.
        QFile package(file("www/package.bin"));
        package.open(QIODevice::WriteOnly);
        QRandomGenerator random(1);
        QByteArray block(kMiB, Qt::Uninitialized);
        for (qint64 done = 0; done < kPackage; done += kMiB) {
            random.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
            package.write(block);
        }
        package.close();
        // The ZIP: sixteen files of 16 MiB, half random, half text-like, as game data is.
        for (int i = 0; i < 16; ++i) {
            QFile part(file(QStringLiteral("content/data/part%1.bin").arg(i)));
            QDir().mkpath(file("content/data"));
            part.open(QIODevice::WriteOnly);
            for (int m = 0; m < 16; ++m) {
                if (i % 2 == 0) {
                    random.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
                } else {
                    for (qint64 k = 0; k < block.size(); ++k)
                        block[k] = char('a' + (k * 7 + m + (random.bounded(16) == 0)) % 26);
                }
                part.write(block);
            }
        }
        QProcess zip;
        zip.setWorkingDirectory(file("content"));
        zip.start("zip", {"-q", "-r", file("package.zip"), "."});
        if (!zip.waitForFinished(-1) || zip.exitCode() != 0)
            zipError = QStringLiteral("zip failed");
        nginx = std::make_unique<devserver::NginxServer>(file("www"));
        line = std::make_unique<devserver::NginxServer>(file("www"));
        line->SetRateLimit(kLineRate);
        if (!nginx->Start())
            nginxError = nginx->error();
        else if (!line->Start())
            nginxError = line->error();
    }
};

// Made on first use, so that listing the benchmarks makes nothing; gone before the application.
std::unique_ptr<Site> g_site;

Site& TheSite() {
    if (!g_site)
        g_site = std::make_unique<Site>();
    return *g_site;
}

// Times `run` `state.iterations()` times, each after an untimed `clear`.
template <typename Clear, typename Run>
void Timed(benchmark::State& state, const QString& notReady, Clear clear, Run run) {
    if (!notReady.isEmpty()) {
        state.SkipWithError(notReady.toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        clear();
        state.ResumeTiming();
        if (!run())
            state.SkipWithError("the run failed");
    }
    state.SetBytesProcessed(state.iterations() * kPackage);
}

bool RunTool(const QString& program, const QStringList& args) {
    QProcess tool;
    tool.start(program, args);
    return tool.waitForFinished(-1) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

// The transfer passes alone, as the launcher fetches a package: with `checked` against the
// published size and SHA-256 (hashed while receiving), as a signed or digest-listing version
// file asks.
void Download(benchmark::State& state, bool checked, bool overLine = false) {
    Site& site = TheSite();
    const QString out = site.file("ours.bin");
    std::optional<update::FileDigest> digest;
    if (checked && site.nginxError.isEmpty()) {
        const auto sha = platform::FileSha256(site.file("www/package.bin"));
        digest = update::FileDigest{kPackage, QString::fromLatin1(sha.value_or("").toHex())};
    }
    Timed(
        state, site.nginxError, [&] { QFile::remove(out); },
        [&] {
            update::TDownLoadFile file;
            file.FFileType = update::ftBase;
            file.FUrl = (overLine ? site.line : site.nginx)->base() + "/package.bin";
            file.FFullName = out;
            file.FExpected = digest;
            file.DownLoad();
            return file.FDownFinish && file.FCheckFailure.isEmpty();
        });
}

void Download_ours(benchmark::State& state) {
    Download(state, true);
}

void Download_unchecked(benchmark::State& state) {
    Download(state, false);
}

void Download_line_checked(benchmark::State& state) {
    Download(state, true, true);
}

void Download_line_unchecked(benchmark::State& state) {
    Download(state, false, true);
}

void Download_reference(benchmark::State& state) {
    Site& site = TheSite();
    const QString out = site.file("curl.bin");
    Timed(
        state, site.nginxError, [&] { QFile::remove(out); },
        [&] {
            return RunTool("curl", {"-s", "-o", out, site.nginx->base() + "/package.bin"});
        });
}

void Unzip_ours(benchmark::State& state) {
    Site& site = TheSite();
    const QString dest = site.file("ours-unzipped");
    Timed(
        state, site.zipError, [&] { QDir(dest).removeRecursively(); },
        [&] {
            update::TDownLoadFile file;
            file.FGameType = "vn";
            return file.UnZipFile(site.file("package.zip"), dest);
        });
}

void Unzip_reference(benchmark::State& state) {
    Site& site = TheSite();
    const QString dest = site.file("bsdtar-unzipped");
    Timed(
        state, site.zipError,
        [&] {
            QDir(dest).removeRecursively();
            QDir().mkpath(dest);
        },
        [&] {
            return RunTool("bsdtar", {"-xf", site.file("package.zip"), "-C", dest});
        });
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    for (auto [name, fn] :
         {std::pair{"download256MiB/ours", &Download_ours},
          std::pair{"download256MiB/reference", &Download_reference},
          // What checking the digest costs: checked against unchecked.
          std::pair{"digestCheck256MiB/ours", &Download_ours},
          std::pair{"digestCheck256MiB/reference", &Download_unchecked},
          std::pair{"digestCheck256MiB@100MiBps/ours", &Download_line_checked},
          std::pair{"digestCheck256MiB@100MiBps/reference", &Download_line_unchecked},
          std::pair{"unzip256MiB/ours", &Unzip_ours},
          std::pair{"unzip256MiB/reference", &Unzip_reference}})
        benchmark::RegisterBenchmark(name, fn)
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    if (devserver::NginxServer::Binary().isEmpty())
        std::fprintf(stderr,
                     "update_bench: nginx is not installed; the download pair is skipped\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_site.reset();
    return 0;
}
