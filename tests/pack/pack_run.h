// Runs an ostra-pack command in-process, as an operator would run it, and keeps what it said.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QStringList>

#include "pack/pack_cli.h"

namespace ostra::test {

struct PackRun {
    int code;
    QByteArray out;
    QByteArray err;
};

inline PackRun RunPackCommand(const QStringList& args, const QByteArray& input = {}) {
    QByteArray in = input;
    QBuffer inBuf(&in), outBuf, errBuf;
    inBuf.open(QIODevice::ReadOnly);
    outBuf.open(QIODevice::WriteOnly);
    errBuf.open(QIODevice::WriteOnly);
    const int code = pack::RunPack(args, {inBuf, outBuf, errBuf});
    return {code, outBuf.data(), errBuf.data()};
}

}  // namespace ostra::test
