// The game client's environment file "env.json": the operator's channel numbers and keys, the
// selected server, the player's identity and the resolution, as compact JSON enciphered with
// XXTEA behind the marker. The 2.5D client reads it from its data folder, the default client
// from beside its executable.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

#include "appendix/config_record.h"
#include "state/launcher_state.h"

namespace ostra::launch {

// Everything the full object is made of besides the game state.
struct TEnvironmentInputs {
    appendix::TLauncherConfig config;
    state::TLoginState login;  // g_sSmallUserName among them
    qint32 g_nServerId = 0;
    QString g_sResolution;
};

// The inputs held by the launcher's state; the sub-account user name is left for the caller.
TEnvironmentInputs MakeEnvironmentInputs(const state::TLauncherState& state);

// "1280*720" becomes "1280x720"; an empty text is "1024x768".
QString EnvironmentResolution(const QString& resolution);

// Where the client of the game state's type looks for the file.
QString EnvironmentFilePath(const state::TGameState& game);

// The full object written before a start, and the reduced one (channel, gm, oper_mode) that
// the download worker writes over an existing file.
QString EnvironmentJsonText(const TEnvironmentInputs& inputs);
QString ReducedEnvironmentJsonText(const appendix::TLauncherConfig& config);

// The file's bytes: the marker, then the UTF-8 text under XXTEA with its length word.
QByteArray EncryptEnvironmentText(const QString& json);

// Writes the file through a temporary file in the same folder and a rename, so a reader sees
// the old file or the new one, never a part. False with the reason in `error` when it fails.
bool WriteEncryptedJson(const QString& path, const QString& json, QString* error = nullptr);

// Creates the 2.5D client's folders when missing and writes the full object.
bool WriteEnvironmentFile(const state::TGameState& game, const TEnvironmentInputs& inputs,
                          QString* error = nullptr);

struct TEnvironmentContent {
    QString text;        // the JSON text as written
    QJsonObject object;  // the same, parsed
};

// Reads a file written above. Nothing, with a reason in `error`, when the file cannot be read,
// lacks the marker, does not decipher or is not a JSON object.
std::optional<TEnvironmentContent> DecodeEnvironmentBytes(const QByteArray& bytes,
                                                          QString* error = nullptr);
std::optional<TEnvironmentContent> ReadEnvironmentFile(const QString& path,
                                                       QString* error = nullptr);

}  // namespace ostra::launch
