// The operating-system text sent to the account service. On Windows it names the version from
// the version table; on Linux it is the kernel's name, release and machine from uname.
#pragma once

#include <QString>

#include "sys/machine_facilities.h"

namespace ostra::sys {

// The extended version information the Windows table reads.
struct TOSVersionInfo {
    quint32 platformId = 0;  // 0 Win32s, 1 Windows 9x, 2 NT
    quint32 major = 0;
    quint32 minor = 0;
    quint8 productType = 1;  // 1: workstation
    QString servicePack;
};

// "Microsoft Windows ", the version's word, one blank and the trimmed service-pack text.
QString WindowsOSName(const TOSVersionInfo& version);

// "Linux 6.1.0-18-amd64 x86_64": the kernel's name, release and machine, blank-separated.
QString LinuxOSName(const TUname& names);

// This system's text; "Linux" alone when uname cannot be read.
QString GetOSName(IMachineFacilities& machine);

}  // namespace ostra::sys
