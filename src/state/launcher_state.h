// The launcher's process-wide values, grouped in state objects that the controller owns and
// hands to the subsystems that read or write them. Member names are the launcher's own names
// for these values, so a reader finds each where they expect it.
#pragma once

#include <QString>
#include <QStringList>

#include "appendix/config_record.h"

namespace ostra::state {

// The server chosen in the tree or the combo box.
struct TSelectionState {
    QString g_sServerName;
    QByteArray g_sServerKey;
    QString g_sServerIP;
    int g_nServerPort = 0;
    qint32 g_nServerId = 0;
};

// What a login brought back, and what the player typed for it.
struct TLoginState {
    QString g_sAccount;
    QString g_sUserId;
    QString g_sToken;
    QString g_sExtUid;
    QString g_sExtToken;
    QString g_sOriginalUserId;
    QString g_sUid;
    QString g_sSmallId;
    QString g_sSmallUserName;
    QString g_sLoginAccount;
    QString g_sLoginPassword;
    QString g_sYxExtend;              // no operation sets it; always sent empty
    bool g_boLoginByPassword = true;  // the login switch: password, or a code by text message
    QString g_sUserToken;
    // A credential the service handed out, and the account it came with: while one is kept, a
    // refused request is answered silently once (the credential is dropped instead).
    QString g_sLoginCredential;
    QString g_sCredentialAccount;
    // What the last phone-code request brought back.
    QString g_sCodeType;
    QString g_sSessionId;
    QString g_sPhoneToken;
    QString g_sQueryKey;  // the QR login being polled
};

// The game client's kind and folder.
struct TGameState {
    QString g_sVornPath;         // the game directory, ending with a separator
    QString g_sGameType = "vn";  // "vn" or "vn25D"
};

// Display settings and the player's local choices.
struct TSettingsState {
    bool g_boFullScreen = false;
    bool g_boWaitVBlank = true;
    bool g_boDo3D = true;
    qint32 g_nScreenWidth = 1024;
    qint32 g_nScreenHeight = 768;
    quint8 g_boNotClassicUI = 0;
    qint32 g_nResolutionIndex = 8;
    QString g_sResolution;
    qint32 g_nResolutionWidth = 1024;
    qint32 g_nResolutionHeight = 768;
    QString g_sServerListCache;
    // The command that runs Windows programs here (for example "wine"); empty: none is set up.
    QString g_sWindowsRunner;
};

// What the account service is told about this machine; computed once at start-up.
struct TMachineState {
    QString g_sOSName;
    QString g_sDeviceId;  // 32 hexadecimal digits, or empty when it could not be computed
    QString g_sDeviceName;
    QString g_sEquipmentNum;
};

// Everything above, plus the configuration record of the running launcher.
struct TLauncherState {
    appendix::TLauncherConfig g_ConfigRecord;
    TSelectionState selection;
    TLoginState login;
    TGameState game;
    TSettingsState settings;
    bool g_boTreeFilled = false;
    TMachineState machine;
    QStringList g_RunningClients;  // process numbers of the game clients started, as text
};

}  // namespace ostra::state
