/*
 * Parses publish's --item and --launcher values and turns the items into the signed "items" JSON
 * member. TakePublishItems removes each --item pair from the argument list. It checks each
 * destination against the update code's rules and against the places the launcher keeps for
 * itself, and rejects a destination given twice. ItemsMember then records each file's size and
 * SHA-256 under its destination.
 */
#include "pack/publish_items.h"

#include <QFileInfo>

#include "platform/sha256.h"
#include "update/destination_guard.h"

namespace ostra::pack {

bool TakePublishItems(QStringList& args, QList<PublishItem>* items, QString* error) {
    QStringList rest;
    for (qsizetype i = 0; i < args.size(); ++i) {
        // "--" ends the scan; it and everything after it are kept untouched.
        if (args[i] == u"--") {
            rest += args.mid(i);
            break;
        }
        if (args[i] != u"--item") {
            rest << args[i];
            continue;
        }
        if (i + 1 >= args.size()) {
            *error = QStringLiteral("--item needs a value PATH=FILE");
            return false;
        }
        const QString value = args[++i];
        const qsizetype equals = value.indexOf(u'=');
        // A missing '=', an empty PATH ("=f") or an empty FILE ("p=") is refused.
        if (equals <= 0 || equals == value.size() - 1) {
            *error = QStringLiteral("--item %1: expected PATH=FILE").arg(value);
            return false;
        }
        const update::DestinationKey key =
            update::MakeDestinationKey(QString(), value.left(equals));
        if (!key.ok()) {
            *error = QStringLiteral("--item %1: %2").arg(value.left(equals), key.refusal);
            return false;
        }
        // The launcher would refuse these places whatever the signature says.
        if (update::OwnedByAnotherStep(QString(), key.key, {})) {
            *error = QStringLiteral(
                         "--item %1: the launcher keeps this file for itself (the client program, "
                         "the files the client is recognised by, the version files and packages); "
                         "an update item cannot replace it")
                         .arg(key.key);
            return false;
        }
        // Duplicates are compared by the key MakeDestinationKey returns, not by the text as typed.
        for (const PublishItem& item : *items) {
            if (item.destination == key.key) {
                *error = QStringLiteral("--item %1 is given twice").arg(key.key);
                return false;
            }
        }
        // Only the first '=' splits, so FILE may itself hold '='.
        items->append({key.key, value.mid(equals + 1)});
    }
    // `args` is replaced only on success; on an error it is left as given.
    args = rest;
    return true;
}

PublishItem LauncherArgument(const QString& value) {
    const qsizetype equals = value.indexOf(u'=');
    // A file whose own name holds '=' is still taken whole.
    if (equals <= 0 || QFileInfo::exists(value))
        return {QFileInfo(value).fileName(), value};
    const QString name = value.left(equals);
    const bool plain =
        !name.contains(u'/') && !name.contains(u'\\') && name != u"." && name != u"..";
    // "../a=f" gives an empty name with file "f".
    return {plain ? name : QString(), value.mid(equals + 1)};
}

bool ItemsMember(const QList<PublishItem>& items, QJsonObject* member, QString* error) {
    for (const PublishItem& item : items) {
        const QFileInfo info(item.file);
        const auto sha = platform::FileSha256(item.file);
        // Stops at the first unreadable file; entries already inserted into `member` stay there.
        if (!info.isFile() || !sha) {
            *error = QStringLiteral("cannot read %1").arg(item.file);
            return false;
        }
        member->insert(
            item.destination,
            QJsonObject{{"size", info.size()}, {"sha256", QString::fromLatin1(sha->toHex())}});
    }
    return true;
}

}  // namespace ostra::pack
