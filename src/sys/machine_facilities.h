// What machine identity reads from the system: the network adapters, the first disk's serial,
// the processor identification instruction with the thread's processor affinity, the kernel's
// names and the host name. An interface, so the algorithms over these readings run on fakes too.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace ostra::sys {

struct TAdapter {
    QString name;
    QByteArray address;  // the hardware address as the adapter reports it
    bool loopback = false;
};

struct TCpuidRegs {
    quint32 eax = 0, ebx = 0, ecx = 0, edx = 0;
};

struct TUname {
    QString sysname, release, version, machine;
};

class IMachineFacilities {
  public:
    virtual ~IMachineFacilities() = default;
    // Adapters with a hardware address, in the system's order; empty when none can be listed.
    virtual QList<TAdapter> Adapters() = 0;
    // The first disk's serial number as the disk reports it, untrimmed; empty when unreadable.
    virtual QByteArray FirstDiskSerial() = 0;
    virtual int ProcessorCount() = 0;
    // The processors the calling thread may run on; nullopt when it cannot be read.
    virtual std::optional<std::vector<int>> Affinity() = 0;
    virtual bool SetAffinity(const std::vector<int>& processors) = 0;
    // Whether the processor running the calling thread has the identification instruction.
    virtual bool HasCpuid() = 0;
    virtual TCpuidRegs Cpuid(quint32 leaf) = 0;
    virtual std::optional<TUname> Uname() = 0;
    virtual QString HostName() = 0;
};

// The readings of this Linux machine. `sysRoot` is where sysfs is mounted (tests point it at a
// folder of their own to check which disk is taken).
class LinuxMachine : public IMachineFacilities {
  public:
    explicit LinuxMachine(QString sysRoot = QStringLiteral("/sys"));

    QList<TAdapter> Adapters() override;
    QByteArray FirstDiskSerial() override;
    int ProcessorCount() override;
    std::optional<std::vector<int>> Affinity() override;
    bool SetAffinity(const std::vector<int>& processors) override;
    bool HasCpuid() override;
    TCpuidRegs Cpuid(quint32 leaf) override;
    std::optional<TUname> Uname() override;
    QString HostName() override;

  private:
    QString sysRoot_;
};

}  // namespace ostra::sys
