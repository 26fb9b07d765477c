#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <unistd.h>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

#include "sys/machine_facilities.h"

namespace ostra::sys {
namespace {

// Sysfs attributes are small; a bound keeps a strange file from being read whole.
constexpr qint64 kMaxAttributeBytes = 4096;

std::optional<QByteArray> ReadAttribute(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(kMaxAttributeBytes);
}

}  // namespace

LinuxMachine::LinuxMachine(QString sysRoot) : sysRoot_(std::move(sysRoot)) {}

QList<TAdapter> LinuxMachine::Adapters() {
    QList<TAdapter> adapters;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return adapters;
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_PACKET)
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
        const int length = qMin<int>(link->sll_halen, sizeof link->sll_addr);
        if (length <= 0)
            continue;
        adapters.append({QString::fromLocal8Bit(a->ifa_name),
                         QByteArray(reinterpret_cast<const char*>(link->sll_addr), length),
                         (a->ifa_flags & IFF_LOOPBACK) != 0});
    }
    freeifaddrs(list);
    return adapters;
}

QByteArray LinuxMachine::FirstDiskSerial() {
    // Block devices with a device behind them are disks (loop, ram and mapper devices have
    // none); removable ones (optical drives, card readers) are not the machine's first disk.
    QDir block(sysRoot_ + QStringLiteral("/block"));
    QStringList names =
        block.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QString disk = block.filePath(name);
        if (!QFileInfo::exists(disk + QStringLiteral("/device")))
            continue;
        if (ReadAttribute(disk + QStringLiteral("/removable")).value_or("0").trimmed() == "1")
            continue;
        // NVMe and some SCSI drivers name the serial; virtio disks carry it on the disk itself;
        // SATA and SCSI disks answer the unit serial number page (four header bytes first).
        for (const char* attribute : {"/device/serial", "/serial"}) {
            if (auto serial = ReadAttribute(disk + QLatin1String(attribute)))
                return *serial;
        }
        if (auto page = ReadAttribute(disk + QStringLiteral("/device/vpd_pg80")))
            return page->mid(4);
        return {};
    }
    return {};
}

int LinuxMachine::ProcessorCount() {
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? int(qMin<long>(count, CPU_SETSIZE)) : 1;
}

std::optional<std::vector<int>> LinuxMachine::Affinity() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return std::nullopt;
    std::vector<int> processors;
    for (int i = 0; i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &set))
            processors.push_back(i);
    return processors;
}

bool LinuxMachine::SetAffinity(const std::vector<int>& processors) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int i : processors) {
        if (i < 0 || i >= CPU_SETSIZE)
            return false;
        CPU_SET(i, &set);
    }
    // The calling thread only: the other threads of the launcher keep running where they were.
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

bool LinuxMachine::HasCpuid() {
#if defined(__i386__) || defined(__x86_64__)
    // On 32-bit processors this toggles the identification flag, as the instruction's test asks.
    return __get_cpuid_max(0, nullptr) >= 1;
#else
    return false;
#endif
}

TCpuidRegs LinuxMachine::Cpuid(quint32 leaf) {
    TCpuidRegs regs;
#if defined(__i386__) || defined(__x86_64__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    __cpuid_count(leaf, 0, a, b, c, d);
    regs = {a, b, c, d};
#else
    Q_UNUSED(leaf);
#endif
    return regs;
}

std::optional<TUname> LinuxMachine::Uname() {
    utsname names{};
    if (::uname(&names) != 0)
        return std::nullopt;
    return TUname{QString::fromLocal8Bit(names.sysname), QString::fromLocal8Bit(names.release),
                  QString::fromLocal8Bit(names.version), QString::fromLocal8Bit(names.machine)};
}

QString LinuxMachine::HostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return QString::fromLocal8Bit(name);
}

}  // namespace ostra::sys
