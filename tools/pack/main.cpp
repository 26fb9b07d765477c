// ostra-pack: the operator's tool.
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

#include "pack/pack_cli.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QFile in, out, err;
    in.open(stdin, QIODevice::ReadOnly);
    out.open(stdout, QIODevice::WriteOnly);
    err.open(stderr, QIODevice::WriteOnly);
    return ostra::pack::RunPack(app.arguments().mid(1), {in, out, err});
}
