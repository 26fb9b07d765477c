// Keeps archive entries inside their destination folder. Archives come from the network, so an
// entry name, a link target or a link left in the destination must never make us write
// elsewhere: absolute names, ".." parts and links out of the folder are refused with a reason.
#pragma once

#include <QString>
#include <QStringList>

namespace ostra::update {

// An entry name split at '/' and '\' (archives made on Windows use either), with "." and empty
// parts dropped. `refusal` is set when the name is absolute, has a drive prefix or a ".." part;
// `parts` may be empty for a name such as "./", which names the destination itself.
struct EntryName {
    QStringList parts;
    QString refusal;
    bool refused() const { return !refusal.isEmpty(); }
};
EntryName CheckEntryName(const QString& name);

// A symbolic link stored at `linkParts` (its place below the destination) pointing at `target`
// stays inside when the target is relative and never climbs above the destination. `target`
// comes back with '\' turned into '/', the form the link is written with.
bool LinkTargetStaysInside(const QStringList& linkParts, QString* target, QString* why);

// The same link checked against the disk as it is now: its target walked from the folder the
// link really lands in (`linkFolder`, which may be reached through links already extracted),
// following those links, must stay below `root`. A ".." after a name that does not exist yet is
// refused too, since a later entry could make that name a link.
bool LinkStaysInsideOnDisk(const QString& root, const QString& linkFolder, const QString& target,
                           QString* why);

// Creates the folders `root`/parts[0]/parts[1]/... that are missing. A link met on the way may
// only lead to a folder inside `root` (else LeadsOut); a file in the way fails. `root` must exist.
enum class FolderResult { Made, LeadsOut, Failed };
FolderResult MakeFoldersInside(const QString& root, const QStringList& parts, QString* why);

// True when `path` resolves (through every link) to `root` or a place below it.
bool ResolvesInside(const QString& root, const QString& path);

// True when something (a file, folder or link, even a dangling one) has this path.
bool PathTaken(const QString& path);
bool IsFolder(const QString& path);  // a real folder, not a link to one

}  // namespace ostra::update
