#include "catalogue/srvlist.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "catalogue/json_members.h"

namespace ostra::catalogue {
namespace {

// Short names for the tables below.
constexpr auto Int = JsonInt;
constexpr auto Text = JsonText;

// One entry of "serverData" in either member form.
struct Entry {
    qint32 tag, srvid, port, state, mainsrvid;
    QString srvname, urlsuffix, srvip, proxyPort, beta, color;
};

Entry ReadEntry(const QJsonObject& o) {
    Entry e{Int(o, "tag"),       Int(o, "srvid"),    Int(o, "port"),       Int(o, "state"),
            Int(o, "mainsrvid"), Text(o, "srvname"), Text(o, "urlsuffix"), Text(o, "srvip"),
            Text(o, "x"),        Text(o, "beta"),    Text(o, "name_color")};
    if (e.tag == 0) {
        // The short form; "x", "beta" and "name_color" have no other name.
        e.tag = Int(o, "t");
        e.srvid = Int(o, "d");
        e.port = Int(o, "p");
        e.state = Int(o, "s");
        e.mainsrvid = Int(o, "m");
        e.srvname = Text(o, "n");
        e.urlsuffix = Text(o, "u");
        e.srvip = Text(o, "i");
    }
    return e;
}

}  // namespace

bool TSrvlist::InitServerLst(const QString& text) {
    if (text.isEmpty())
        return false;
    FGroup.clear();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    // A list whose groups or entries are not arrays is broken, not empty: it must not take the
    // place of a list that worked (the cache keeps the last good one).
    for (const char* member : {"serverGroup", "serverData"})
        if (o.contains(QLatin1String(member)) && !o.value(QLatin1String(member)).isArray())
            return false;
    FresURL = Text(o, "resURL");
    FsceneURL = Text(o, "sceneURL");
    FgmResURL = Text(o, "gmResURL");
    FresVer = Text(o, "resVer");
    Frefer = Text(o, "refer");
    FsrvRoot = Text(o, "srvRoot");
    for (const QJsonValue& g : o.value(u"serverGroup").toArray()) {
        const QJsonObject group = g.toObject();
        TServerGroupItem& item = FGroup.emplace_back();
        item.FName = Text(group, "name");
        item.FHide = Int(group, "hide");
        item.FTag = Int(group, "tag");
    }
    Fcustom.hideCopyright = 0;
    if (o.contains(u"custom"))
        Fcustom.hideCopyright = Int(o.value(u"custom").toObject(), "hideCopyright");

    // Each entry is read once; every group then takes those of its tag.
    QList<Entry> entries;
    for (const QJsonValue& value : o.value(u"serverData").toArray())
        entries << ReadEntry(value.toObject());
    for (TServerGroupItem& group : FGroup) {
        for (const Entry& e : entries) {
            if (e.tag != group.FTag || e.state == 5)
                continue;
            TServerItem_JSON& item = group.FserverData.emplace_back();
            item.Fsrvip = e.srvip.isEmpty()
                              ? QStringLiteral("s%1-%2").arg(e.mainsrvid).arg(FsrvRoot)
                              : e.srvip;
            item.Fsrvid = QString::number(e.srvid);
            item.Fport = QString::number(e.port);
            item.Fstate = QString::number(e.state);
            item.Fsrvname = e.srvname;
            item.Furlsuffix = e.urlsuffix;
            item.Fportxy = e.proxyPort;
            item.Fbeta = e.beta;
            item.FColor = e.color;
            item.Fmainsrvid = e.mainsrvid;
            item.FTag = e.tag;
        }
    }
    return true;
}

}  // namespace ostra::catalogue
