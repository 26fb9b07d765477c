/*
 * Builds per-processor identification texts through IMachineFacilities. The constructor and each
 * change of format run ReadCPUId, which pins the calling thread to each processor in turn, queries
 * leaf 1 and appends to four parallel lists. AffinityRestore puts the saved affinity back, and the
 * lists stay empty when the current affinity cannot be read. The free functions format the
 * register words as hexadecimal text.
 */
#include "sys/cpuid_info.h"

namespace ostra::sys {
namespace {

// Each word becomes eight upper-case hex digits: 0x1a and 0x2b give "0000001A-0000002B" when
// dashed, or "0000001A0000002B" when continuous.
QString Join(std::initializer_list<quint32> words, TCPUIdFormat format) {
    QStringList parts;
    for (quint32 w : words) parts << QStringLiteral("%1").arg(w, 8, 16, QLatin1Char('0')).toUpper();
    return parts.join(format == ifDashed ? QStringLiteral("-") : QString());
}

// Leaf 1, EDX bit 18: the processor serial number is available.
constexpr quint32 kSerialNumberBit = 1u << 18;

// Puts the thread's affinity back however the walk ends.
class AffinityRestore {
  public:
    AffinityRestore(IMachineFacilities& machine, std::vector<int> saved)
        : machine_(machine), saved_(std::move(saved)) {}
    // Once built, this runs whenever ReadCPUId leaves, whether the loop finishes or breaks.
    ~AffinityRestore() { machine_.SetAffinity(saved_); }
    AffinityRestore(const AffinityRestore&) = delete;
    AffinityRestore& operator=(const AffinityRestore&) = delete;

  private:
    IMachineFacilities& machine_;
    std::vector<int> saved_;
};

}  // namespace

QString ProcessorInfoText(const TCpuidRegs& regs, TCPUIdFormat format) {
    return Join({regs.eax, regs.ebx, regs.ecx, regs.edx}, format);
}

QString ProcessorIdText(const TCpuidRegs& regs, TCPUIdFormat format) {
    return Join({regs.eax, regs.edx}, format);
}

TCPUIDInfo::TCPUIDInfo(IMachineFacilities& machine) : machine_(machine) {
    FCPUIdFormat = ifDashed;
    ReadCPUId();
}

void TCPUIDInfo::SetCPUIdFormat(TCPUIdFormat format) {
    if (format == FCPUIdFormat)
        return;
    FCPUIdFormat = format;
    ReadCPUId();
}

QString TCPUIDInfo::FirstCPUInfo() const {
    return FCPUInfos.isEmpty() ? QString() : FCPUInfos.first();
}

void TCPUIDInfo::ReadCPUId() {
    // Clearing first means a read that stops early leaves empty or short lists, never stale
    // entries from the previous format.
    FCPUIds.clear();
    FCPUInfos.clear();
    FSupportCpuIds.clear();
    FSupportCpuSns.clear();
    FCPUCount = machine_.ProcessorCount();
    // Without the thread's own affinity to go back to, pinning it would leave it on one
    // processor for good: read nothing instead.
    std::optional<std::vector<int>> saved = machine_.Affinity();
    if (!saved)
        return;
    AffinityRestore restore(machine_, std::move(*saved));
    // Each processor that is pinned adds exactly one entry to each of the four lists, so they stay
    // aligned; stopping at one that cannot be pinned leaves them shorter than FCPUCount.
    for (int i = 0; i < FCPUCount; ++i) {
        if (!machine_.SetAffinity({i}))
            break;
        const bool has = machine_.HasCpuid();
        FSupportCpuIds << has;
        if (has) {
            const TCpuidRegs regs = machine_.Cpuid(1);
            FCPUIds << ProcessorIdText(regs, FCPUIdFormat);
            FCPUInfos << ProcessorInfoText(regs, FCPUIdFormat);
            FSupportCpuSns << ((regs.edx & kSerialNumberBit) != 0);
        } else {
            FCPUIds << QString();
            FCPUInfos << QString();
            FSupportCpuSns << false;
        }
    }
}

}  // namespace ostra::sys
