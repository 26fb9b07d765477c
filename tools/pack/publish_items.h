// The update items a published version file signs: each file the mod list ships as an update
// item, listed under the place it goes in the game folder ("--item sys/sys.dat=build/sys.dat"),
// so that the launcher installs the signed bytes there and nowhere else.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace ostra::pack {

struct PublishItem {
    QString destination;  // '/'-separated, below the game folder
    QString file;         // the file on the operator's disk
};

// Takes every "--item PATH=FILE" (the option may repeat) out of `args` and checks each place:
// relative, no "..", not a file the launcher keeps for itself. False with `error` otherwise.
bool TakePublishItems(QStringList& args, QList<PublishItem>* items, QString* error);

// "--launcher FILE" signs FILE under its own name; "--launcher NAME=FILE" under NAME, the name
// the launcher is installed as (launcherUpdate.file), for a launcher published as an archive or
// under another name. `name` comes back empty when NAME is not a plain file name.
PublishItem LauncherArgument(const QString& value);

// The "items" member: each file's size and SHA-256 under its destination.
bool ItemsMember(const QList<PublishItem>& items, QJsonObject* member, QString* error);

}  // namespace ostra::pack
