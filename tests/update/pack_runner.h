// The operator's tool run inside the test: keys made and update files published the way an
// operator does it, without a process of its own.
#pragma once

#include <QBuffer>
#include <QStringList>

#include <gtest/gtest.h>

#include "pack/pack_cli.h"

namespace ostra::test {

// Runs an ostra-pack command line; its exit code, with what it wrote to standard error shown
// when the command did not succeed.
inline int Pack(const QStringList& args) {
    QBuffer in, out, err;
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    const int code = pack::RunPack(args, {in, out, err});
    EXPECT_EQ(code, 0) << err.data().toStdString();
    return code;
}

}  // namespace ostra::test
