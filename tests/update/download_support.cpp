/*
 * Helpers for the update tests. They build ZIP packages with the external `zip` tool and produce
 * PE program bytes carrying a file description. They also pump the Qt event loop until a condition
 * holds or a manager emits `RunClosed`, hash bytes to MD5 hex, and make repeatable random bytes.
 */
#include "update/download_support.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include "support/pe_builder.h"
#include "update/archive_tools.h"
#include "update/download_manager.h"

namespace ostra::test {

// The files are written under a uniquely named folder, zipped with that folder as the working
// directory so entry names are relative, and the folder is then removed. A failing `ASSERT_EQ`
// returns early and leaves the folder in place.
void MakeZip(const TempDir& dir, const QString& zipPath, const QMap<QString, QByteArray>& files) {
    const QString folder = QStringLiteral("zip-") + QUuid::createUuid().toString(QUuid::Id128);
    for (auto it = files.begin(); it != files.end(); ++it) dir.write(folder + u'/' + it.key(), *it);
    QDir().mkpath(QFileInfo(zipPath).absolutePath());
    ASSERT_EQ(RunTool("zip", {"-q", "-r", zipPath, "."}, dir.file(folder)), 0);
    QDir(dir.file(folder)).removeRecursively();
}

QByteArray PeProgram(const QString& description) {
    VersionResourceSpec spec;
    spec.strings = {{QStringLiteral("FileDescription"), description}};
    return BuildPeFile(BuildVersionResource(spec)).bytes;
}

// Polls `done`, processing events for up to 10 ms and then sleeping 2 ms between checks. It
// returns false once more than `ms` have passed.
bool WaitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// The connection is removed before returning because its lambda refers to the local `closed`.
bool RunToTheEnd(update::TDownManager& manager) {
    bool closed = false;
    const auto connection =
        QObject::connect(&manager, &update::TDownManager::RunClosed, [&] { closed = true; });
    const bool ended = WaitUntil([&] { return closed; });
    QObject::disconnect(connection);
    return ended;
}

QByteArray Md5Hex(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

QByteArray Noise(int size, int seed) {
    QByteArray bytes(size, '\0');
    QRandomGenerator rng(seed);
    // Each byte is the low 8 bits of one 32-bit draw, so a given seed always yields the same
    // bytes.
    for (char& c : bytes) c = char(rng.generate());
    return bytes;
}

}  // namespace ostra::test
