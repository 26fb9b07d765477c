// Where an update may write. Every destination an update names (an update item's folder and file,
// the files of its archive, the launcher's new file) comes from the network, so it is held to a
// path below the game folder: no absolute name, no "..", no link on the way, and none of the
// files that other steps own (the client program, the files the client detection looks for, the
// launcher, the version files and packages of the client run).
#pragma once

#include <QString>
#include <QStringList>

namespace ostra::update {

// A destination as a '/'-separated path below its folder ("sys/sys.dat"), the form the signed
// version file lists update items by. `refusal` says why the name cannot be one (for the trace).
struct DestinationKey {
    QString key;
    QString refusal;
    bool ok() const { return refusal.isEmpty(); }
};
// `folder` and `file` as an update item gives them: the folder may start with one separator
// (the spelling of "the folder itself") and be empty; the file must be a relative name. Both
// split at '/' and '\'; "." and empty parts are dropped.
DestinationKey MakeDestinationKey(const QString& folder, const QString& file);

// The first link met walking from `root` down to `root`/`key`, the file's own place included,
// as a path; empty when there is none. `root` itself is the player's choice and not looked at.
QString LinkOnTheWay(const QString& root, const QString& key);

// What other steps own below the game folder, for OwnedByAnotherStep.
struct OwnedFiles {
    QString appName;       // the launcher copy is appName + ".exe"
    QString launcherPath;  // the running launcher; owned when it lies in the folder
};
// True when writing `key` below `root` would replace (or put a folder in place of) a file that
// only its own step may write. Letter case is ignored: the client program is found in any case.
bool OwnedByAnotherStep(const QString& root, const QString& key, const OwnedFiles& owned);

// True when a file of this name is a program: what Windows or a shell would run, or a library
// a program loads.
bool NameLooksRunnable(const QString& name);
// True when the file at `path` is a program by its first bytes (ELF, a "#!" script, a Windows
// program) or carries a run bit.
bool FileLooksRunnable(const QString& path);
// Whether the file's first bytes are those of a program: an ELF file, a script with an
// interpreter line, or a Windows program (started through the runner).
bool StartsLikeProgram(const QString& path);

// True for an address fetched over https.
bool IsHttpsAddress(const QString& address);

}  // namespace ostra::update
