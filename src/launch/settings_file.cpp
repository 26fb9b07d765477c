/*
 * Keeps the launcher's per-title settings file and its enciphered server list cache, and moves
 * both from their old places in the temporary folder. File names come from the title made safe for
 * a file name. ReadSettingsFile and WriteSettingsFile go through IniFile, so lines they do not
 * touch survive a write. Reading accepts either the current English-keyed section or the older
 * one, while writing always uses the current one. ApplyCatalogueDefaults and ParseResolution fill
 * display settings from the catalogue and from the resolution text.
 */
#include "launch/settings_file.h"

#include <QFile>

#include "appendix/passphrase_codec.h"
#include "launch/ini_file.h"
#include "platform/atomic_file.h"
#include "platform/temp_folder.h"
#include "platform/trace.h"
#include "platform/user_folders.h"

namespace ostra::launch {
namespace {

// The current section; kOldSection and its older key names are only read, never written.
const QString kSection = QStringLiteral("Client");
const QString kOldSection = QStringLiteral("客户端");

// Slashes, backslashes and NULs become underscores, e.g. "a/b" gives "a_b". "." and ".." become
// "_" and "__", so a title cannot name a folder.
QString FileSafeTitle(QString title) {
    title.replace(u'/', u'_').replace(u'\\', u'_').replace(QChar(0), u'_');
    if (title == u"." || title == u"..")
        title.fill(u'_');
    return title;
}

// Booleans are integers: any non-zero integer is true, anything else the default.
bool ReadBool(const IniFile& ini, const QString& section, const QString& key, bool fallback) {
    bool ok = false;
    // A missing key reads as empty text, and toInt fails on it, so the fallback is used. "2" reads
    // as true and "abc" as the fallback.
    const int value = ini.Value(section, key).value_or(QString()).toInt(&ok);
    return ok ? value != 0 : fallback;
}

// Same parse as ReadBool, keeping the integer itself, e.g. "7" gives 7 and "" the fallback.
int ReadInt(const IniFile& ini, const QString& section, const QString& key, int fallback) {
    bool ok = false;
    const int value = ini.Value(section, key).value_or(QString()).toInt(&ok);
    return ok ? value : fallback;
}

}  // namespace

QString SettingsFilePath(const QString& title) {
    return platform::ConfigFolder() + FileSafeTitle(title) + QStringLiteral(".ini");
}

QString ServerListCachePath(const QString& title) {
    return platform::CacheFolder() + FileSafeTitle(title) + QStringLiteral(".txt");
}

// Without a private temporary folder there is no old place to look in: an empty folder must not
// make these names relative to the working folder.
QString OldSettingsFilePath(const QString& title) {
    const QString folder = platform::UserTempFolder();
    return folder.isEmpty() ? QString() : folder + FileSafeTitle(title) + QStringLiteral(".ini");
}

QString OldServerListCachePath(const QString& title) {
    const QString folder = platform::UserTempFolder();
    return folder.isEmpty() ? QString() : folder + FileSafeTitle(title) + QStringLiteral(".txt");
}

// Both moves are tried. A failure is only traced, so startup goes on with whatever files are in
// the new places.
void AdoptOldSettingsFiles(const QString& title) {
    const std::pair<QString, QString> moves[] = {
        {OldSettingsFilePath(title), SettingsFilePath(title)},
        {OldServerListCachePath(title), ServerListCachePath(title)}};
    for (const auto& [from, to] : moves) {
        QString error;
        if (!platform::MoveLeftOverFile(from, to, &error))
            platform::Trace(QStringLiteral("left-over file not moved: %1").arg(error));
    }
}

void ReadSettingsFile(const QString& path, state::TLauncherState& state) {
    // A missing file leaves every field of `state` as it was.
    if (!QFile::exists(path))
        return;
    const IniFile ini = IniFile::Load(path);
    // A non-empty Resolution in the current section marks the current layout. Otherwise every key
    // is read from the older section under its older name.
    const bool current =
        !ini.Value(kSection, QStringLiteral("Resolution")).value_or(QString()).isEmpty();
    const QString section = current ? kSection : kOldSection;
    // Picks the key name to match the section chosen above.
    auto key = [current](const char* now, const char* old) {
        return current ? QString::fromUtf8(now) : QString::fromUtf8(old);
    };
    state.login.g_sLoginAccount =
        ini.Value(section, key("Account", "默认账号")).value_or(QString());
    state.selection.g_nServerId = ReadInt(ini, section, key("SID", "默认服务器"), 0);
    state.settings.g_nResolutionIndex =
        ReadInt(ini, section, key("Resolution", "分辨率"), kDefaultResolutionIndex);
    // The older "windowed" key goes into full screen as it is, without inversion.
    state.settings.g_boFullScreen = ReadBool(ini, section, key("FullScreen", "窗口化"), true);
    state.settings.g_boWaitVBlank = ReadBool(ini, section, key("WaitVBlank", "垂直同步"), true);
}

bool WriteSettingsFile(const QString& path, const state::TLauncherState& state, QString* error) {
    // Loads the existing file first so the older section and any foreign lines are kept. Only the
    // five current keys are replaced.
    IniFile ini = IniFile::Load(path);
    ini.SetValue(kSection, QStringLiteral("Account"), state.login.g_sLoginAccount);
    ini.SetValue(kSection, QStringLiteral("SID"), QString::number(state.selection.g_nServerId));
    ini.SetValue(kSection, QStringLiteral("Resolution"),
                 QString::number(state.settings.g_nResolutionIndex));
    ini.SetValue(kSection, QStringLiteral("FullScreen"),
                 state.settings.g_boFullScreen ? QStringLiteral("1") : QStringLiteral("0"));
    ini.SetValue(kSection, QStringLiteral("WaitVBlank"),
                 state.settings.g_boWaitVBlank ? QStringLiteral("1") : QStringLiteral("0"));
    // The settings hold the account name, so the file is written readable by its owner only.
    return ini.Save(path, error, platform::FileAccess::OwnerOnly);
}

// The catalogue's flags overwrite the player's. The classic UI flag can only clear NotClassicUI,
// never set it, and any display size other than the two named leaves the width and height
// unchanged.
void ApplyCatalogueDefaults(const catalogue::TServerInfo& info, state::TSettingsState& settings) {
    settings.g_boFullScreen = info.FFullScreen;
    settings.g_boWaitVBlank = info.FVBlank;
    settings.g_boDo3D = info.FDo3D;
    if (info.FClassicsUI)
        settings.g_boNotClassicUI = 0;
    if (info.FDisplaySize == catalogue::ds1024) {
        settings.g_nScreenWidth = 1024;
        settings.g_nScreenHeight = 768;
    } else if (info.FDisplaySize == catalogue::ds800) {
        settings.g_nScreenWidth = 800;
        settings.g_nScreenHeight = 600;
    }
}

// Built once on first use and shared by every caller.
const QStringList& ResolutionList() {
    static const QStringList list = {"1920x1080", "1600x1024", "1600x900", "1440x900", "1366x768",
                                     "1280x800",  "1280x720",  "1152x864", "1024x768", "800x600"};
    return list;
}

// The first non-digit switches from width to height, and later non-digits are skipped. "1280x720"
// gives 1280 and 720, "1280 x 720" also gives 720, and an empty or digitless text falls back to
// 1024x768.
void ParseResolution(state::TSettingsState& settings) {
    QString width, height;
    bool inHeight = false;
    for (QChar c : settings.g_sResolution) {
        const bool digit = c >= u'0' && c <= u'9';
        if (!inHeight && !digit)
            inHeight = true;
        else if (digit)
            (inHeight ? height : width) += c;
    }
    bool ok = false;
    const int w = width.toInt(&ok);
    settings.g_nResolutionWidth = ok ? w : 1024;
    const int h = height.toInt(&ok);
    settings.g_nResolutionHeight = ok ? h : 768;
}

void LoadServerListCache(const QString& path, state::TSettingsState& settings) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    // Several lines are joined with commas, as a list's comma text does.
    QStringList lines = QString::fromLatin1(file.readAll()).split(u'\n');
    for (QString& line : lines) line = line.trimmed();
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    const QString text = appendix::DecryptStringLong(lines.join(u','));
    // An empty deciphered text leaves the cache already in the settings untouched.
    if (!text.isEmpty())
        settings.g_sServerListCache = text;
}

bool SaveServerListCache(const QString& path, const state::TSettingsState& settings,
                         QString* error) {
    // One enciphered line ended by CR LF. It is written whole through a temporary file and is
    // readable by its owner only.
    const QByteArray line =
        appendix::EncryptStringLong(settings.g_sServerListCache).toLatin1() + "\r\n";
    return platform::WriteFileAtomically(path, line, error, platform::FileAccess::OwnerOnly);
}

}  // namespace ostra::launch
