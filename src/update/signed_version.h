// A published version file as a run may use it: fetched, parsed and, when the launcher carries
// the operator's update key, verified against its detached signature (the same address + ".sig").
// With a key only what the verified file lists, with its size and SHA-256, may be fetched.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "platform/http_client.h"
#include "update/client_version.h"

namespace ostra::update {

inline constexpr char kSignatureSuffix[] = ".sig";

struct VersionCheck {
    QByteArray body;                            // the exact bytes fetched; empty when none came
    std::optional<PublishedVersion> published;  // nothing when none came or it is not JSON
    bool keyed = false;  // the launcher carries a key: only signed digests count
    // With a key: why the file cannot be trusted (no signature, a wrong one, a broken key), for
    // the player; empty when it was verified or no key is set.
    QString refusal;

    // Usable for deciding what to fetch: parsed, and verified when a key is set.
    bool usable() const { return published && refusal.isEmpty(); }
    // What is known of `name`: its listed digest, or nothing.
    std::optional<FileDigest> DigestOf(const QString& name) const;
    // With a key, why `name` may not be fetched (empty when it may); without a key, empty.
    QString NotCovered(const QString& name) const;
    // The same for an update item signed under its destination in the game folder.
    QString NotCoveredItem(const QString& destination) const;
};

// What a verified version file must also satisfy, so that an operator's older or foreign file,
// validly signed, cannot be served to take a client back.
struct SignedVersionRules {
    // The record's sAppName: a file that names another game is refused; one naming none is
    // taken, as older publishers wrote them.
    QString game;
    // The newest signed version installed here (NewestSignedPath of the local version file);
    // an older one is refused. Empty: not checked.
    QString newestPath;
    // The local version file: a signed version older than the one it records is refused too,
    // so a client installed before the floor was kept is not taken back either.
    QString installedPath;
};

// Fetches `url` (and with a key `url` + ".sig"); `updateKey` is the record's reserved text.
VersionCheck FetchPublishedVersion(platform::IHttpClient& http, const QString& url,
                                   const QString& updateKey, const SignedVersionRules& rules = {});

// Where the newest signed version installed beside `versionFile` is kept: the version file's
// name with ".newest" for ".txt". It only ever grows, so a deleted or edited local version file
// cannot open the way back to an older signed one.
QString NewestSignedPath(const QString& versionFile);
// The version kept at `newestPath`; empty when none is.
QString NewestSignedVersion(const QString& newestPath);
// Keeps `version` at `newestPath` unless a newer one is kept already. False when it cannot be
// written.
bool RaiseNewestSignedVersion(const QString& newestPath, const QString& version);

}  // namespace ostra::update
