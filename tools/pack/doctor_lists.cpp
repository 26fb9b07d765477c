// Doctor's list steps: the index, each mod list and the server list, fetched and signed as the
// launcher fetches and signs them, then the game servers and pages they name.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "catalogue/json_error_text.h"
#include "catalogue/list_service.h"
#include "pack/doctor_walk.h"
#include "platform/clock.h"

namespace ostra::pack {
namespace {

QString Bare(const QString& url) {
    return QUrl(url).adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

// The index's signed request; the URL builders are the launcher's own.
class Signer {
  public:
    // service_ is declared after http_, clock_, info_ and type_, so those are built before it is
    // handed them and must stay above it. Messages the service reports are dropped by the empty
    // callback.
    Signer()
        : service_(http_, clock_, info_, type_, [](state::TMessageType, const QString&) {}, {}) {}
    // Each builder receives the local time at the moment of the call, so two calls can yield
    // different URLs.
    QString Index(const QString& address) {
        return service_.MainIndexUrl(address, catalogue::ServiceTime(clock_.LocalNow()));
    }
    QString ModList(const QString& entry) {
        return service_.ModListUrl(entry, catalogue::ServiceTime(clock_.LocalNow()));
    }
    QUrl ServerList(const QString& address) {
        return service_.ServerListUrl(address, catalogue::ServiceTime(clock_.LocalNow()));
    }

  private:
    platform::QtHttpClient http_;
    platform::SystemClock clock_;
    catalogue::TServerInfo info_;
    QString type_;
    catalogue::TListService service_;
};

// Why a fetched list is not what the launcher can load, or empty.
QString ListCause(const FetchResult& reply) {
    // A failed fetch keeps its own cause, and a body of only whitespace counts as empty. An empty
    // return means the body is worth parsing.
    if (!reply.ok)
        return reply.cause;
    if (reply.body.trimmed().isEmpty())
        return QStringLiteral("empty reply");
    return {};
}

// Loads a mod list into the context as the launcher does; the cause when it cannot.
QString LoadModList(DoctorContext& c, const QByteArray& body, QString* how) {
    // A body is rejected when it is neither JSON nor JSON after UnsubstituteModList. In the second
    // case *how is set so the report's detail names that form.
    const QString jsonError = catalogue::JsonErrorText(body);
    if (!jsonError.isEmpty()) {
        // The service may have applied the character substitution.
        const QString plain = catalogue::UnsubstituteModList(QString::fromUtf8(body));
        if (!catalogue::JsonErrorText(plain.toUtf8()).isEmpty())
            return QStringLiteral("not JSON (%1), nor a substituted text").arg(jsonError);
        *how = QStringLiteral("substituted text, ");
    }
    // Cleared first so that a failed load leaves no fields from an earlier list in this catalogue.
    c.catalogue.Clear();
    if (!c.catalogue.LoadModInfoFromJSONString(QString::fromUtf8(body), c.gameType))
        return QStringLiteral("not a JSON object");
    // The server list address is required because CheckServerList fetches it. Without it the load
    // is refused and modListLoaded stays as it was.
    if (c.catalogue.FModinfo.GetServerLstUrl().isEmpty())
        return QStringLiteral(
            "names no server list (modData[0].srvlist): players see "
            "\"获取登陆器列表失败...\"");
    // Set only after every test passes. CheckServerList, CheckUpdates and CheckPages all wait on
    // it.
    c.modListLoaded = true;
    return {};
}

void CheckServerList(DoctorContext& c) {
    Signer signer;
    const QString address = c.catalogue.FModinfo.GetServerLstUrl();
    const QString what = QStringLiteral("server list %1").arg(Bare(address));
    const FetchResult reply = FetchText(signer.ServerList(address), c.limits);
    if (const QString cause = ListCause(reply); !cause.isEmpty())
        return c.report->Fail(what, cause);
    const bool enciphered = c.catalogue.FModinfo.FisEncrypt;
    const QString text =
        catalogue::DecipherServerListText(QString::fromUtf8(reply.body), enciphered);
    if (const QString error = catalogue::JsonErrorText(text.toUtf8()); !error.isEmpty())
        return c.report->Fail(
            what, enciphered ? QStringLiteral("isEncrypt is set, and the deciphered text is not "
                                              "JSON (%1): is the list enciphered with the "
                                              "launcher's key and marker?")
                                   .arg(error)
                             : QStringLiteral("not JSON (%1)").arg(error));
    c.catalogue.LoadServerListFromJSONString(text);
    const int servers = c.catalogue.FServerList.Count();
    // A list that parses but names no server still fails. For an enciphered list of 3 servers the
    // detail reads "deciphered, 3 servers".
    c.report->Check(
        what, servers == 0 ? QStringLiteral("lists no server a player can choose") : QString(),
        QStringLiteral("%1%2 servers")
            .arg(enciphered ? QStringLiteral("deciphered, ") : QString())
            .arg(servers));
}

}  // namespace

// Walks the chain in order: the index at ServerListURL, each mod-list address it names, the two
// backups, then the server list of the first mod list that loaded. An empty or "local" address
// passes without a fetch and leaves modListLoaded false, so the later steps skip.
void CheckLists(DoctorContext& c) {
    const QString main = c.record.ServerListURL;
    if (main.isEmpty() || main == u"local") {
        c.report->Pass(
            QStringLiteral("list service"),
            QStringLiteral("ServerListURL is \"%1\": local test mode, no list is fetched")
                .arg(main));
        return;
    }
    Signer signer;
    const QString indexWhat = QStringLiteral("mod-list index %1").arg(main);
    const FetchResult index = FetchText(QUrl(signer.Index(main)), c.limits);
    QStringList entries;
    // When the index fails or is not JSON, entries stays empty and the loop below does nothing;
    // only the backups can then supply a mod list.
    if (QString cause = ListCause(index); !cause.isEmpty()) {
        c.report->Fail(indexWhat, cause);
    } else if (const QString error = catalogue::JsonErrorText(index.body); !error.isEmpty()) {
        c.report->Fail(indexWhat, QStringLiteral("not JSON (%1)").arg(error));
    } else {
        for (const QJsonValue& v :
             QJsonDocument::fromJson(index.body).object().value(u"data").toArray())
            entries << v.toString();
        c.report->Check(
            indexWhat,
            entries.isEmpty() ? QStringLiteral("no mod-list address in \"data\"") : QString(),
            QStringLiteral("%1 mod-list addresses").arg(entries.size()));
    }
    for (const QString& entry : entries) {
        const QString what = QStringLiteral("mod list %1").arg(entry);
        const FetchResult reply = FetchText(QUrl(signer.ModList(entry)), c.limits);
        if (QString cause = ListCause(reply); !cause.isEmpty()) {
            c.report->Fail(what, cause);
            continue;
        }
        // Once one loaded the launcher stops; the rest are checked for the day it fails.
        DoctorContext probe{c.record, c.accountHost, c.deep, c.limits, c.report};
        // The first list that loads goes into c. Each later one loads into probe, a separate
        // context sharing the record, host, flags, limits and report, so it is checked without
        // replacing the loaded catalogue. For entries A (fails), B and C, B fills c and C only
        // reports.
        DoctorContext& into = c.modListLoaded ? probe : c;
        QString how;
        const QString cause = LoadModList(into, reply.body, &how);
        // The detail is read from into, so each line names that list's own server list and
        // download address.
        c.report->Check(what, cause,
                        how + QStringLiteral("server list %1, files at %2")
                                  .arg(into.catalogue.FModinfo.GetServerLstUrl(),
                                       into.catalogue.FModinfo.GetWinUrl().isEmpty()
                                           ? QStringLiteral("(no winURL)")
                                           : into.catalogue.FModinfo.GetWinUrl()));
    }
    // The backups are taken as they are, unsigned, when the main address fails.
    for (const QString& backup : {c.record.ServerListURL2, c.record.ServerListURL3}) {
        if (backup.isEmpty())
            continue;
        const QString what = QStringLiteral("backup mod list %1").arg(backup);
        const FetchResult reply = FetchText(QUrl(backup), c.limits);
        if (QString cause = ListCause(reply); !cause.isEmpty()) {
            c.report->Fail(what, cause);
            continue;
        }
        DoctorContext probe{c.record, c.accountHost, c.deep, c.limits, c.report};
        DoctorContext& into = c.modListLoaded ? probe : c;
        QString how;
        c.report->Check(what, LoadModList(into, reply.body, &how), how + QStringLiteral("loads"));
    }
    if (!c.modListLoaded) {
        c.report->Fail(QStringLiteral("catalogue"),
                       QStringLiteral("no address gave a mod list: players see "
                                      "\"获取登陆器列表失败...\" and the cached server list"));
        return;
    }
    CheckServerList(c);
}

// Probes each server that CheckServerList loaded, one after another, each with the full time-outs;
// an empty list adds no checks.
void CheckGameServers(DoctorContext& c) {
    for (int i = 0; i < c.catalogue.FServerList.Count(); ++i) {
        const catalogue::TServerItem* server = c.catalogue.FServerList.GetItem(i);
        const QString what = QStringLiteral("game server %1 (%2:%3)")
                                 .arg(server->FDisplayName, server->FHost)
                                 .arg(server->FPort);
        const GameServerProbe probe = ProbeGameServer(server->FHost, server->FPort, c.limits);
        c.report->Check(what, probe.cause, QStringLiteral("connected, handshake answered"));
    }
}

void CheckPages(DoctorContext& c) {
    // Page addresses come from the loaded mod list. An empty address is skipped, and a page passes
    // when FetchText reports no cause.
    if (!c.modListLoaded)
        return;
    const catalogue::TModinfo& mod = c.catalogue.FModinfo;
    const std::pair<const char*, QString> pages[] = {{"notice page", mod.GetNoticeUrl()},
                                                     {"home page", mod.GetHomeUrl()},
                                                     {"help page", mod.GetHelpUrl()}};
    for (const auto& [name, url] : pages) {
        if (url.isEmpty())
            continue;
        const FetchResult reply = FetchText(QUrl(url), c.limits);
        c.report->Check(
            QStringLiteral("%1 %2").arg(QLatin1String(name), url), reply.cause,
            QStringLiteral("HTTP %1, %2 bytes").arg(reply.status).arg(reply.body.size()));
    }
}

}  // namespace ostra::pack
