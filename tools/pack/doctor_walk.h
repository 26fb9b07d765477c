// The steps of doctor, in the order a player's launcher takes them. Each step adds its checks
// to the report and leaves what later steps need (the mod list) in the context.
#pragma once

#include <QString>

#include <optional>

#include "appendix/config_record.h"
#include "catalogue/server_info.h"
#include "pack/doctor_probe.h"
#include "pack/doctor_report.h"

namespace ostra::pack {

struct DoctorContext {
    appendix::TLauncherConfig record;
    QString accountHost;
    bool deep = false;
    ProbeLimits limits;
    DoctorReport* report = nullptr;
    // Filled by the list step: the catalogue as the launcher loads it.
    bool modListLoaded = false;
    catalogue::TServerInfo catalogue;
    QString gameType = QStringLiteral("vn");
};

// Index, mod lists (main and backups), server list.
void CheckLists(DoctorContext& context);
// Every server of the loaded list: connect and handshake.
void CheckGameServers(DoctorContext& context);
// Version file and signature, packages, the launcher update and the update items.
void CheckUpdates(DoctorContext& context);
// The notice, home and help pages the mod list names.
void CheckPages(DoctorContext& context);
// The account service answers a request at the launcher's account host.
void CheckAccountService(DoctorContext& context);

// A version file's destination key of an update item: its folder and file name, '/'-separated,
// relative to the game folder ("sys/sys.dat").
QString ItemDestination(const QString& path, const QString& file);

}  // namespace ostra::pack
