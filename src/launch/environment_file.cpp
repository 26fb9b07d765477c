/*
 * Produces the environment file the game client reads, and reads it back. MakeEnvironmentInputs
 * copies the needed parts of the launcher state. EnvironmentJsonText lays them out as compact JSON
 * in a fixed member order. WriteEnvironmentFile writes that text, XXTEA-encrypted behind a marker,
 * at a path that depends on the client type. ReadEnvironmentFile and DecodeEnvironmentBytes undo
 * these steps: they check the marker, decrypt, parse, and return both the plain text and the JSON
 * object.
 */
#include "launch/environment_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include "appendix/xxtea_codec.h"
#include "launch/client_type.h"
#include "launch/compact_json.h"
#include "launch/game_directory.h"
#include "platform/atomic_file.h"

namespace ostra::launch {
namespace {

constexpr char kFileName[] = "env.json";
constexpr char kStreamingAssets[] = "StreamingAssets";
// Far above any real file (a few kilobytes); a larger one is not ours and is not read whole.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

QString WithSeparator(const QString& folder) {
    // Both kinds of slash count, so a Windows-style path gets no second separator; an empty folder
    // becomes "/".
    return folder.endsWith(u'/') || folder.endsWith(u'\\') ? folder : folder + u'/';
}

// The channel and GM number lead both the full and the reduced text, so the two members are added
// in this one place.
void AddCommonMembers(CompactJsonObject& json, const appendix::TLauncherConfig& config) {
    json.AddNumber(QStringLiteral("channel"), config.nGMChannel);
    json.AddNumber(QStringLiteral("gm"), config.nGMNum);
}

bool Fail(QString* error, const QString& message) {
    if (error)
        *error = message;
    return false;
}

}  // namespace

TEnvironmentInputs MakeEnvironmentInputs(const state::TLauncherState& state) {
    TEnvironmentInputs inputs;
    inputs.config = state.g_ConfigRecord;
    inputs.login = state.login;
    inputs.g_nServerId = state.selection.g_nServerId;
    inputs.g_sResolution = state.settings.g_sResolution;
    return inputs;
}

QString EnvironmentResolution(const QString& resolution) {
    if (resolution.isEmpty())
        return QStringLiteral("1024x768");
    // Only '*' is rewritten: "1280*720" becomes "1280x720". An empty setting gives 1024x768.
    return QString(resolution).replace(u'*', u'x');
}

QString EnvironmentFilePath(const state::TGameState& game) {
    QString folder = WithSeparator(game.g_sVornPath);
    if (IsUnityGameType(game.g_sGameType)) {
        // The client reads its data folder under the name it has on disk: a folder copied from
        // a Windows machine may be spelled in another letter case, and a second folder made in
        // the canonical spelling would hold a file the client never reads.
        for (const char* name : {kUnityDataFolder, kStreamingAssets}) {
            // Each name is looked up inside the folder reached so far. When no directory of that
            // name is found, the canonical spelling is appended, so a folder that does not exist
            // yet still gets a path.
            const QString found = FindInFolder(folder, QLatin1String(name));
            folder = WithSeparator(found.isEmpty() || !QFileInfo(found).isDir()
                                       ? folder + QLatin1String(name)
                                       : found);
        }
    }
    // For the classic client the file sits directly in the game folder.
    return folder + QLatin1String(kFileName);
}

QString EnvironmentJsonText(const TEnvironmentInputs& in) {
    const appendix::TLauncherConfig& c = in.config;
    const state::TLoginState& login = in.login;
    CompactJsonObject json;
    // The members appear in the text in the order they are added here, because CompactJsonObject
    // keeps that order.
    AddCommonMembers(json, c);
    json.AddString(QStringLiteral("resolution"), EnvironmentResolution(in.g_sResolution));
    json.AddNumber(QStringLiteral("serverId"), in.g_nServerId);
    json.AddNumber(QStringLiteral("oper_mode"), 1);
    json.AddString(QStringLiteral("modlist"), c.sGameAddress);
    json.AddString(QStringLiteral("signkey"), c.sSignKey);
    json.AddString(QStringLiteral("user_name"), login.g_sAccount);
    json.AddString(QStringLiteral("small_user_name"), in.login.g_sSmallUserName);
    json.AddString(QStringLiteral("user_id"), login.g_sUserId);
    json.AddString(QStringLiteral("original_user_id"), login.g_sOriginalUserId);
    json.AddString(QStringLiteral("token"), login.g_sToken);
    json.AddString(QStringLiteral("dira_small_id"), login.g_sSmallId);
    json.AddString(QStringLiteral("ext_uid"),
                   login.g_sUid.isEmpty() ? login.g_sExtUid : login.g_sUid);
    json.AddString(QStringLiteral("dira_subject"), c.sSubject);
    json.AddString(QStringLiteral("dira_game_id"), c.sGameId);
    json.AddString(QStringLiteral("dira_agent_id"), c.sAgentId);
    json.AddString(QStringLiteral("dira_place_id"), c.sPlaceId);
    json.AddString(QStringLiteral("dira_game_name"), QStringLiteral("Hello"));
    json.AddString(QStringLiteral("modID"), QString());
    json.AddString(QStringLiteral("subModID"), QString());
    json.AddString(QStringLiteral("PCPlatform"), QStringLiteral("1"));
    json.AddString(QStringLiteral("place_id"), c.sPlaceId);
    json.AddString(QStringLiteral("promote_id"), c.sPromoteId);
    json.AddString(QStringLiteral("ext_token"), login.g_sExtToken);
    // The SDK members exist only for an operator that has an SDK.
    if (!c.sSdkAppId.isEmpty())
        json.AddString(QStringLiteral("sdkAppid"), c.sSdkAppId);
    if (!c.sSdkAppKey.isEmpty())
        json.AddString(QStringLiteral("sdkAppkey"), c.sSdkAppKey);
    if (!c.sSdkChannel.isEmpty())
        json.AddString(QStringLiteral("sdkChannel"), c.sSdkChannel);
    return json.Text();
}

QString ReducedEnvironmentJsonText(const appendix::TLauncherConfig& config) {
    CompactJsonObject json;
    AddCommonMembers(json, config);
    json.AddNumber(QStringLiteral("oper_mode"), 1);
    // The reduced text holds only channel, gm and oper_mode, with no login or server data.
    return json.Text();
}

QByteArray EncryptEnvironmentText(const QString& json) {
    // The marker comes first, unencrypted, then the UTF-8 text encrypted under the launcher's key.
    // DecodeEnvironmentBytes expects this order.
    return appendix::XxteaMarker() +
           appendix::XxteaEncrypt(json.toUtf8(), appendix::LauncherXxteaKey());
}

bool WriteEncryptedJson(const QString& path, const QString& json, QString* error) {
    // The file carries the player's token: for the player's eyes only.
    return platform::WriteFileAtomically(path, EncryptEnvironmentText(json), error, 0600);
}

bool WriteEnvironmentFile(const state::TGameState& game, const TEnvironmentInputs& inputs,
                          QString* error) {
    const QString path = EnvironmentFilePath(game);
    const QString folder = QFileInfo(path).absolutePath();
    // Only the 2.5D client's path has subfolders that may need creating. For the classic client
    // the game folder is not created here, and the write fails if it is missing.
    if (IsUnityGameType(game.g_sGameType) && !QDir().mkpath(folder))
        return Fail(error, QStringLiteral("cannot create the folder %1").arg(folder));
    return WriteEncryptedJson(path, EnvironmentJsonText(inputs), error);
}

std::optional<TEnvironmentContent> DecodeEnvironmentBytes(const QByteArray& bytes, QString* error) {
    const QByteArray marker = appendix::XxteaMarker();
    // A missing marker is reported before any decryption is tried.
    if (!bytes.startsWith(marker)) {
        Fail(error, QStringLiteral("the file does not begin with the marker %1")
                        .arg(QString::fromLatin1(marker)));
        return std::nullopt;
    }
    const QByteArray plain =
        appendix::XxteaDecrypt(bytes.mid(marker.size()), appendix::LauncherXxteaKey());
    // An empty result from decryption counts as a failure.
    if (plain.isEmpty()) {
        Fail(error, QStringLiteral("the ciphertext does not decipher under the launcher's key"));
        return std::nullopt;
    }
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(plain, &parse);
    if (!document.isObject()) {
        // parse.error stays NoError when the text is valid JSON but not an object, an array for
        // instance, so the two cases get different messages.
        Fail(error, parse.error == QJsonParseError::NoError
                        ? QStringLiteral("the deciphered text is not a JSON object")
                        : QStringLiteral("the deciphered text is not JSON: %1 at %2")
                              .arg(parse.errorString())
                              .arg(parse.offset));
        return std::nullopt;
    }
    // The text is returned as deciphered, beside the parsed object.
    return TEnvironmentContent{QString::fromUtf8(plain), document.object()};
}

std::optional<TEnvironmentContent> ReadEnvironmentFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    // The size is checked after the file is opened, and the read is capped at the same limit.
    if (file.size() > kMaxFileSize) {
        Fail(error, QStringLiteral("%1 is too large for an environment file").arg(path));
        return std::nullopt;
    }
    return DecodeEnvironmentBytes(file.read(kMaxFileSize), error);
}

}  // namespace ostra::launch
