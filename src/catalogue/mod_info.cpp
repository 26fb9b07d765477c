/*
 * Turns the list service's mod-list JSON into a TModinfo. The text is first parsed as it is; only
 * when that fails are substitute characters mapped back to plain ones and the result parsed again.
 * The reverse lookup comes from kTable and is built once. The optional "launcherUpdate" and
 * "updateItems" members are read through the name lookups, which return nothing for unknown names,
 * so such entries are traced and left out instead of being given a default.
 */
#include "catalogue/mod_info.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "catalogue/json_members.h"
#include "platform/ansi_text.h"
#include "platform/trace.h"

namespace ostra::catalogue {
namespace {

// Four substitute code points for each plain character. The rows for 'j' and 'n' map to 'g' and
// 'c' as the service does, so a substituted text carries j and n unsubstituted.
constexpr ModListSubstitution kTable[] = {
    {u'0', {0x0101, 0x00B1, 0x011B, 0x03BE}}, {u'1', {0x2642, 0x03C4, 0x03BF, 0x03B4}},
    {u'2', {0x03C6, 0x044E, 0x00E9, 0x012B}}, {u'3', {0x0448, 0x014D, 0x0113, 0x043F}},
    {u'4', {0x0431, 0x044C, 0x01D2, 0x044F}}, {u'5', {0xFF0B, 0x00E1, 0x03C3, 0x03B1}},
    {u'6', {0x00F3, 0x2229, 0x01CE, 0x03B5}}, {u'7', {0x00ED, 0x00F2, 0x00EC, 0x00B0}},
    {u'8', {0x00E0, 0x25CB, 0x03C8, 0x2640}}, {u'9', {0x03B6, 0x30E7, 0x00E8, 0x01D0}},
    {u'"', {0x03BB, 0x01D8, 0x03B9, 0x01D4}}, {u',', {0x01DA, 0x02D9, 0x00F9, 0x00FC}},
    {u'[', {0x01D6, 0x016B, 0x0451, 0x0437}}, {u']', {0x01DC, 0x00FA, 0x03C9, 0x044D}},
    {u'a', {0x3043, 0x3044, 0x3045, 0x3046}}, {u'b', {0x3047, 0x3048, 0x3049, 0x304A}},
    {u'c', {0x304B, 0x304C, 0x304D, 0x304E}}, {u'd', {0x304F, 0x3050, 0x3051, 0x3052}},
    {u'e', {0x3053, 0x3054, 0x3055, 0x3056}}, {u'f', {0x3057, 0x3058, 0x3059, 0x305A}},
    {u'g', {0x305B, 0x305C, 0x305D, 0x305E}}, {u'h', {0x305F, 0x3060, 0x3061, 0x3062}},
    {u'i', {0x3063, 0x3064, 0x3065, 0x3066}}, {u'g', {0x3067, 0x3068, 0x3069, 0x306A}},
    {u'k', {0x306B, 0x306C, 0x306D, 0x306E}}, {u'l', {0x306F, 0x3070, 0x3071, 0x3072}},
    {u'm', {0x3073, 0x3074, 0x3075, 0x30B6}}, {u'c', {0x30B7, 0x30B8, 0x30B9, 0x30BA}},
    {u'o', {0x30BB, 0x30BC, 0x30BD, 0x30BE}}, {u'p', {0x30BF, 0x30C0, 0x30C1, 0x30C2}},
    {u'q', {0x30C3, 0x30D0, 0x30DD, 0x311B}}, {u'r', {0x30C4, 0x30D1, 0x30DE, 0x311C}},
    {u's', {0x30C5, 0x30D2, 0x30DF, 0x311D}}, {u't', {0x30C6, 0x30D3, 0x30E0, 0x311E}},
    {u'u', {0x30C7, 0x30D4, 0x30E1, 0x311F}}, {u'v', {0x30C8, 0x30D5, 0x30E2, 0x3120}},
    {u'w', {0x30C9, 0x30D6, 0x30E3, 0x3121}}, {u'x', {0x30CA, 0x30D7, 0x30E4, 0x3122}},
    {u'y', {0x30CB, 0x30D8, 0x30E5, 0x3123}}, {u'z', {0x30CC, 0x30D9, 0x30E6, 0x3124}},
    {u'.', {0x30CD, 0x30DA, 0x3127, 0x3125}}, {u':', {0x30CE, 0x30DB, 0x30E8, 0x3126}},
    {u'/', {0x30CF, 0x30DC, 0x311A, 0x3128}},
};

// Built once, on the first call, as a function-local static. QHash::insert replaces an existing
// value, so a code listed in two rows maps to the plain character of the later row.
const QHash<char16_t, char16_t>& SubstitutionMap() {
    static const QHash<char16_t, char16_t> map = [] {
        QHash<char16_t, char16_t> m;
        for (const ModListSubstitution& s : kTable)
            for (char16_t code : s.codes) m.insert(code, s.plain);
        return m;
    }();
    return map;
}

// Returns nothing both for a parse error and for valid JSON that is not an object, such as "[]",
// so InitModinfo tries the substituted form in either case.
std::optional<QJsonObject> ParseObject(const QString& text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// Short names for the tables below.
constexpr auto Int = JsonInt;
constexpr auto Text = JsonText;

// A missing "kind" is a plain web address, the common case.
std::optional<TupDownKind> KindOf(const QJsonObject& o) {
    // Only an absent "kind" defaults to dkHttp; a present but unknown name gives nothing. For
    // example, "ftp" gives dkFtp, while "sftp" makes the caller drop the entry.
    return o.contains(u"kind") ? DownKindFromName(Text(o, "kind")) : dkHttp;
}

// Fails only on an unknown kind. A missing or non-boolean "zip" reads as false through
// QJsonValue::toBool.
std::optional<TLauncherUpdate> ReadLauncherUpdate(const QJsonObject& o) {
    const std::optional<TupDownKind> kind = KindOf(o);
    if (!kind)
        return std::nullopt;
    return TLauncherUpdate{Text(o, "url"), Text(o, "file"), Text(o, "md5"),
                           o.value(u"zip").toBool(), *kind};
}

// Entries of a kind or type this launcher does not know are left out, not guessed at.
QList<TUpdateItem> ReadUpdateItems(const QJsonArray& array) {
    QList<TUpdateItem> items;
    // An array element that is not an object reads as an empty object, which has neither "kind"
    // nor "type", so it is kept as an http system item.
    for (const QJsonValue& value : array) {
        const QJsonObject o = value.toObject();
        const std::optional<TupDownKind> kind = KindOf(o);
        const std::optional<TutDownType> type =
            o.contains(u"type") ? DownTypeFromName(Text(o, "type")) : dtSystem;
        if (!kind || !type) {
            // The trace names the entry by its "file" member, the only identifying text an item
            // carries.
            platform::Trace(QStringLiteral("update item %1 left out: unknown kind or type")
                                .arg(Text(o, "file")));
            continue;
        }
        TUpdateItem item;
        item.FUrl = Text(o, "url");
        item.FPath = Text(o, "path");
        item.FFileName = Text(o, "file");
        item.FCode = Text(o, "md5");
        item.FZip = o.value(u"zip").toBool();
        item.FUPKind = *kind;
        item.FDownType = *type;
        items << item;
    }
    return items;
}

}  // namespace

// Exact, case-sensitive comparison: "HTTP" is not "http" and yields nothing.
std::optional<TupDownKind> DownKindFromName(const QString& name) {
    static const std::pair<const char*, TupDownKind> kinds[] = {{"http", dkHttp},
                                                                {"baidu", dkBAIDUNetDisk},
                                                                {"360", dt360NetDisk},
                                                                {"ftp", dkFtp},
                                                                {"album", dkAlbum}};
    for (const auto& [text, kind] : kinds)
        if (name == QLatin1String(text))
            return kind;
    return std::nullopt;
}

std::optional<TutDownType> DownTypeFromName(const QString& name) {
    static const std::pair<const char*, TutDownType> types[] = {
        {"system", dtSystem}, {"background", dtBackground}, {"ifneed", dtDownIfNeed}};
    for (const auto& [text, type] : types)
        if (name == QLatin1String(text))
            return type;
    return std::nullopt;
}

// The span views the static table, so it stays valid for the life of the program.
std::span<const ModListSubstitution> ModListSubstitutions() {
    return kTable;
}

QString UnsubstituteModList(const QString& text) {
    // The ANSI bytes are reinterpreted as UTF-8 before the lookup, so the map is matched against
    // the decoded characters. Characters without an entry pass through unchanged.
    QString plain = QString::fromUtf8(platform::ToAnsi(text));
    const auto& map = SubstitutionMap();
    for (QChar& c : plain) {
        auto it = map.constFind(c.unicode());
        if (it != map.constEnd())
            c = QChar(*it);
    }
    return plain;
}

// An empty source returns false before anything is touched. Once either parse succeeds, the result
// is true whatever members are present.
bool TModinfo::InitModinfo(const QString& Source, QString& GameType) {
    if (Source.isEmpty())
        return false;
    std::optional<QJsonObject> json = ParseObject(Source);
    if (!json)
        json = ParseObject(UnsubstituteModList(Source));
    if (!json)
        return false;
    const QJsonObject& o = *json;
    resURL = Text(o, "resURL");
    resVer = Text(o, "resVer");
    refer = Text(o, "refer");
    urlsuffix = Int(o, "urlsuffix");
    currVersion = Int(o, "currVersion");
    reviewVersion = Int(o, "reviewVersion");
    // GameType is only ever set to "vn25D" and never cleared, so a later list that names another
    // type leaves it as it was.
    if (Text(o, "gameType") == u"vn25D")
        GameType = QStringLiteral("vn25D");
    // Both flags are rewritten only when "customData" exists; without it they keep their earlier
    // values.
    if (o.contains(u"customData")) {
        const QJsonObject custom = o.value(u"customData").toObject();
        FneedNP = Int(custom, "npOpenStatus") == 1;
        FisEncrypt = Int(custom, "isEncrypt") == 1;
    }
    const QJsonArray modData = o.value(u"modData").toArray();
    // Only the first "modData" element is used; an empty or missing array leaves ModeItemAray
    // unchanged.
    if (!modData.isEmpty()) {
        const QJsonObject item = modData.first().toObject();
        ModeItemAray = {Text(item, "id"),        Text(item, "name"),    Text(item, "logo"),
                        Text(item, "srvlist"),   Text(item, "operid"),  Text(item, "winURL"),
                        Text(item, "noticeURL"), Text(item, "homeURL"), Text(item, "helpURL")};
    }
    if (o.value(u"launcherUpdate").isObject()) {
        if (auto update = ReadLauncherUpdate(o.value(u"launcherUpdate").toObject()))
            launcherUpdate = update;
        else
            platform::Trace(QStringLiteral("launcher update left out: unknown kind"));
    }
    // Any array, even an empty one, replaces updateItems. A missing or non-array member leaves the
    // earlier value.
    if (o.value(u"updateItems").isArray())
        updateItems = ReadUpdateItems(o.value(u"updateItems").toArray());
    return true;
}

}  // namespace ostra::catalogue
