// Processor readings per processor: whether each has the identification instruction and what
// its leaf 1 answers. Each processor is read while the calling thread is pinned to it, so the
// first entry is processor 0's even when the launcher normally runs elsewhere.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "sys/machine_facilities.h"

namespace ostra::sys {

enum TCPUIdFormat { ifContinuous, ifDashed };

// "%.8X-%.8X-%.8X-%.8X" of EAX, EBX, ECX, EDX (without the dashes when continuous).
QString ProcessorInfoText(const TCpuidRegs& regs, TCPUIdFormat format);
// The processor signature and feature word, EAX and EDX of leaf 1, in the same format.
QString ProcessorIdText(const TCpuidRegs& regs, TCPUIdFormat format);

class TCPUIDInfo {
  public:
    explicit TCPUIDInfo(IMachineFacilities& machine);

    // Reads every processor: pins the calling thread to each in turn, stopping at the first
    // that cannot be pinned, and always puts the thread's own affinity back.
    void ReadCPUId();

    int CPUCount() const { return FCPUCount; }
    TCPUIdFormat CPUIdFormat() const { return FCPUIdFormat; }
    // A different format reads every processor again.
    void SetCPUIdFormat(TCPUIdFormat format);
    // Processor 0's info text; empty when there is none.
    QString FirstCPUInfo() const;

    int FCPUCount = 0;
    QStringList FCPUIds;
    QStringList FCPUInfos;
    QList<bool> FSupportCpuIds;
    QList<bool> FSupportCpuSns;
    TCPUIdFormat FCPUIdFormat = ifDashed;

  private:
    IMachineFacilities& machine_;
};

}  // namespace ostra::sys
