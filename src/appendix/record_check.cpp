#include "appendix/record_check.h"

#include <QUrl>

#include "appendix/update_signature.h"

namespace ostra::appendix {

bool IsWebAddress(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QStringList RecordRefusals(const TLauncherConfig& record, const QString& accountHost) {
    QStringList refusals;
    // The title names the instance lock and the player's settings files: without one every
    // launcher would share them, so the launcher takes an empty title for a damaged file.
    if (record.sTitle.trimmed().isEmpty())
        refusals << QStringLiteral(
            "sTitle: empty; the title names the window, the instance lock "
            "and the player's settings files");
    // The main list address may say "local" (or be empty) for the local test mode; the backups
    // are used as they are, so they are addresses or nothing.
    const auto address = [&](const char* name, const QString& value, bool localMode) {
        if (value.isEmpty() || (localMode && value == u"local") || IsWebAddress(value))
            return;
        refusals << QStringLiteral("%1: \"%2\" is not an http:// or https:// address%3")
                        .arg(QLatin1String(name), value,
                             localMode ? QStringLiteral(" (nor \"local\")") : QString());
    };
    address("ServerListURL", record.ServerListURL, true);
    address("ServerListURL2", record.ServerListURL2, false);
    address("ServerListURL3", record.ServerListURL3, false);
    address("sHomePage", record.sHomePage, false);
    address("sGameAddress", record.sGameAddress, false);
    address("sConfigAddress", record.sConfigAddress, false);
    address("accountHost", accountHost, false);
    // The application name becomes the launcher copy's file name in the game folder.
    const QString app = record.sAppName;
    if (app.contains(u'/') || app.contains(u'\\') || app == u"." || app == u"..")
        refusals
            << QStringLiteral("sAppName: \"%1\" must be a plain file name (no / or \\)").arg(app);
    if (NamesUpdateKey(record.sUpdateKey) && !ParseUpdateKey(record.sUpdateKey))
        refusals << QStringLiteral("sUpdateKey: not \"ed25519:\" and the Base64 of a 32-byte key");
    return refusals;
}

}  // namespace ostra::appendix
