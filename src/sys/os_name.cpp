/*
 * Builds the operating-system text in two forms. The Windows form comes from a version record,
 * through a table keyed on platform id, major and minor numbers. The Linux form comes from the
 * fields of uname. Only GetOSName reads the machine: it uses the Linux form and falls back to the
 * word "Linux" alone.
 */
#include "sys/os_name.h"

namespace ostra::sys {
namespace {

QString VersionWord(const TOSVersionInfo& v) {
    // Any product type other than 1 takes the server name, which only the NT 6.x and 10.0 entries
    // distinguish.
    const bool workstation = v.productType == 1;
    auto pick = [workstation](const char* desktop, const char* server) {
        return QString::fromLatin1(workstation ? desktop : server);
    };
    switch (v.platformId) {
        case 0:
            return QStringLiteral("32");
        case 1:
            if (v.major == 4 && v.minor == 0)
                return QStringLiteral("95");
            if (v.major == 4 && v.minor == 1)
                return QStringLiteral("98");
            if (v.major == 4 && v.minor == 9)
                return QStringLiteral("Me");
            return QStringLiteral("9x");
        case 2:
            if (v.major == 3 && v.minor == 51)
                return QStringLiteral("NT 3.51");
            if (v.major == 4 && v.minor == 0)
                return QStringLiteral("NT 4.0");
            if (v.major == 5 && v.minor == 0)
                return QStringLiteral("2000");
            if (v.major == 5 && v.minor == 1)
                return QStringLiteral("XP");
            if (v.major == 5 && v.minor == 2)
                return QStringLiteral("2003");
            if (v.major == 6 && v.minor == 0)
                return pick("Vista", "Server 2008");
            if (v.major == 6 && v.minor == 1)
                return pick("7", "Server 2008 R2");
            if (v.major == 6 && v.minor == 2)
                return pick("8", "Server 2012");
            if (v.major == 6 && v.minor == 3)
                return pick("8.1", "Server 2012 R2");
            if (v.major == 10 && v.minor == 0)
                return pick("10", "Server 2016");
            // An NT version missing from the table gives an empty word: platform 2 with major 11
            // yields "Microsoft Windows " followed by the blank and the service pack.
            return {};
        default:
            return {};
    }
}

}  // namespace

QString WindowsOSName(const TOSVersionInfo& version) {
    // The blank is always added, so with no service pack, NT 5.1 gives "Microsoft Windows XP "
    // with a trailing blank.
    return QStringLiteral("Microsoft Windows ") + VersionWord(version) + u' ' +
           version.servicePack.trimmed();
}

QString LinuxOSName(const TUname& names) {
    QStringList parts;
    // The version field is left out; fields that are blank only are skipped and the others are
    // trimmed.
    for (const QString& part : {names.sysname, names.release, names.machine})
        if (!part.trimmed().isEmpty())
            parts << part.trimmed();
    return parts.isEmpty() ? QStringLiteral("Linux") : parts.join(u' ');
}

QString GetOSName(IMachineFacilities& machine) {
    const std::optional<TUname> names = machine.Uname();
    return names ? LinuxOSName(*names) : QStringLiteral("Linux");
}

}  // namespace ostra::sys
