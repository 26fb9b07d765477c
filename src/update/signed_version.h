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
};

// Fetches `url` (and with a key `url` + ".sig"); `updateKey` is the record's reserved text.
VersionCheck FetchPublishedVersion(platform::IHttpClient& http, const QString& url,
                                   const QString& updateKey);

}  // namespace ostra::update
