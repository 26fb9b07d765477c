#include "update/download_support.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QUuid>
#include <QtEndian>

#include <gtest/gtest.h>

#include "support/pe_builder.h"
#include "update/archive_tools.h"

namespace ostra::test {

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

QByteArray Md5Hex(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

QByteArray Bitmap(int width, int rows, const QByteArray& pixels, bool topDown) {
    const int stride = (width * 3 + 3) & ~3;
    QByteArray file(54 + stride * rows, '\0');
    file[0] = 'B';
    file[1] = 'M';
    auto put32 = [&](int at, qint32 v) { qToLittleEndian(v, file.data() + at); };
    put32(2, file.size());
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, topDown ? -rows : rows);
    qToLittleEndian<quint16>(1, file.data() + 26);
    qToLittleEndian<quint16>(24, file.data() + 28);
    for (int row = 0; row < rows; ++row) {
        const int stored = topDown ? row : rows - 1 - row;
        for (int i = 0; i < width * 3 && row * width * 3 + i < pixels.size(); ++i)
            file[54 + stored * stride + i] = pixels[row * width * 3 + i];
        for (int pad = width * 3; pad < stride; ++pad) file[54 + stored * stride + pad] = 'P';
    }
    return file;
}

QByteArray PayloadPixels(quint32 length, const QByteArray& payload) {
    QByteArray pixels(6, '\0');
    qToLittleEndian(length, pixels.data());
    pixels[4] = 'x';
    pixels[5] = 'y';
    return pixels + payload;
}

}  // namespace ostra::test
