// What publish tells the operator beside signing: the files of the folder that no launcher
// step asks for, the launcherUpdate object to paste into the mod list, and an offline check of
// a published folder against the public key.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

#include "pack/pack_cli.h"

namespace ostra::pack {

// Files of `dir` that the launcher never fetches by their name: the names it asks the file host
// for are the client packages, the version files with their signatures and the kit archives;
// `alsoFetched` adds names the operator's mod list points at (the launcher file, items).
QStringList StrayFiles(const QDir& dir, const QStringList& alsoFetched);
// The warning lines for them, for publish's standard error.
QByteArray StrayFilesWarning(const QStringList& strays);

// The mod list's "launcherUpdate" object for `launcher`: the address still to fill in, the file
// name and the MD5 in the form the launcher compares (32 upper-case hex digits). `installedAs`
// names the file the launcher is installed as when it differs from the published file's name.
QByteArray LauncherUpdateObject(const QString& launcher, QString* error,
                                const QString& installedAs = {});

// publish --check DIR --key NAME.pub [--name FILE]: the version file's signature and every file
// it lists, checked in DIR without the network. Exit 0 all good, 1 a fault, 2 usage.
int RunPublishCheck(const QStringList& args, Streams io);

}  // namespace ostra::pack
