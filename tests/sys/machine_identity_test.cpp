// Machine identity on a fake machine (adapter choice, disk serial, the processor walk with its
// affinity restore, the digest) and on this one for shape.
#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/temp_dir.h"
#include "sys/cpuid_info.h"
#include "sys/machine_identity.h"
#include "sys/os_name.h"

using namespace ostra;
using namespace ostra::sys;

namespace {

// kMac1 begins with a zero byte and kMac2 does not, and this difference drives the adapter choice
// tested below.
const QByteArray kMac1("\x00\x1a\x2b\x3c\x4d\x5e", 6);
const QByteArray kMac2("\x52\x54\x00\x12\x34\x56", 6);
// What FirstCPUInfo gives for processor 0: the four leaf-1 registers FakeMachine returns when
// nothing is pinned, in hex and joined by dashes.
const char* kInfo0 = "000306A9-00100800-7FBAE3FF-BFEBFBFF";

// Processor i answers leaf 1 with its APIC id (i) in the top byte of EBX.
class FakeMachine : public IMachineFacilities {
  public:
    QList<TAdapter> Adapters() override { return adapters; }
    QByteArray FirstDiskSerial() override { return disk; }
    int ProcessorCount() override { return cpus; }
    std::optional<std::vector<int>> Affinity() override { return affinity; }
    // Every request is recorded first. A one-processor set equal to failAt fails, and one equal to
    // throwAt throws; both leave pinned unchanged. Any other one-processor set pins that
    // processor, and a wider set unpins.
    bool SetAffinity(const std::vector<int>& set) override {
        affinityCalls.push_back(set);
        if (set.size() == 1 && set[0] == failAt)
            return false;
        if (set.size() == 1 && set[0] == throwAt)
            throw std::runtime_error("processor went away");
        pinned = set.size() == 1 ? set[0] : -1;
        return true;
    }
    bool HasCpuid() override { return cpuid; }
    TCpuidRegs Cpuid(quint32 leaf) override {
        ++cpuidCalls;
        // EBX carries the pinned processor in its top byte, so pinned 2 gives 0x02100800; unpinned
        // (-1) reads as processor 0. The leaf argument is ignored.
        return {0x000306A9, 0x00100800u | (quint32(qMax(pinned, 0)) << 24), ecx, 0xBFEBFBFF};
    }
    std::optional<TUname> Uname() override { return TUname{"Linux", "6.1.0", "#1", "x86_64"}; }
    QString HostName() override { return host; }

    QList<TAdapter> adapters{{"lo", QByteArray(6, '\0'), true}, {"eth0", kMac1, false}};
    // Leading blanks and a trailing newline, for the trimming check.
    QByteArray disk = "  WD-123 \n";
    int cpus = 4;
    // All four processors, which is the set the walk must restore at the end.
    std::optional<std::vector<int>> affinity = std::vector<int>{0, 1, 2, 3};
    std::vector<std::vector<int>> affinityCalls;
    // A value of -1 in failAt and throwAt means no processor fails or throws.
    int failAt = -1, throwAt = -1, pinned = -1, cpuidCalls = 0;
    bool cpuid = true;
    quint32 ecx = 0x7FBAE3FF;
    QString host = QStringLiteral("build-host.example.org");
};

}  // namespace

TEST(AdapterAddress, ChoosesTheFirstAdapterWithoutALeadingZeroByteElseTheLastRead) {
    FakeMachine m;
    EXPECT_EQ(GetAdapterAddress(m), "00-1A-2B-3C-4D-5E");  // only one: taken as read
    m.adapters << TAdapter{"wlan0", kMac2, false} << TAdapter{"eth1", kMac1, false};
    // With more adapters present, wlan0 is chosen over the earlier eth0.
    EXPECT_EQ(GetAdapterAddress(m), "52-54-00-12-34-56");
    // The index skips lo here: 0 is eth0, 2 is eth1, and 3 is past the end.
    EXPECT_EQ(GetAdapterAddress(m, 0), "00-1A-2B-3C-4D-5E");
    EXPECT_EQ(GetAdapterAddress(m, 2), "00-1A-2B-3C-4D-5E");
    EXPECT_EQ(GetAdapterAddress(m, 3), kUnreadableAdapterAddress);
    m.adapters = {{"lo", QByteArray(6, '\0'), true}};
    EXPECT_EQ(GetAdapterAddress(m), kUnreadableAdapterAddress);
    m.adapters.clear();
    // With no adapters at all the result is a zero address, not the unreadable text.
    EXPECT_EQ(GetAdapterAddress(m), "00-00-00-00-00-00");
}

TEST(DiskSerial, TrimsBlanksAndControlCharacters) {
    FakeMachine m;
    EXPECT_EQ(GetDiskSerial(m), "WD-123");
    // The length of 15 keeps both trailing NUL bytes; trimming removes them along with the tab and
    // the control byte.
    m.disk = QByteArray("\t\x01 S3Z9NB0K 12\0\0", 15);
    EXPECT_EQ(GetDiskSerial(m), "S3Z9NB0K 12");
    m.disk.clear();
    EXPECT_EQ(GetDiskSerial(m), "");
}

TEST(DiskSerial, TheFirstNonRemovableDiskOfSysfsIsRead) {
    test::TempDir sys;
    // The files stand for a sysfs tree, and only the entries LinuxMachine reads are written.
    sys.write("block/loop0/size", "0\n");  // no device: not a disk
    sys.write("block/nvme0n1/device/serial", "  NVME-42  \n");
    sys.write("block/nvme0n1/removable", "0\n");
    // sda has no removable file but is still read once nvme0n1 is gone; its serial is the vpd_pg80
    // page after the first four bytes.
    sys.write("block/sda/device/vpd_pg80", QByteArray("\x00\x80\x00\x08SATA-007", 12));
    sys.write("block/sr0/device/vendor", "x");  // removable: skipped
    sys.write("block/sr0/removable", "1\n");
    LinuxMachine machine(sys.path());
    EXPECT_EQ(GetDiskSerial(machine), "NVME-42");
    QDir(sys.file("block/nvme0n1")).removeRecursively();
    EXPECT_EQ(GetDiskSerial(machine), "SATA-007");
    QDir(sys.file("block/sda")).removeRecursively();
    // Only loop0 and the removable sr0 remain, so no serial is found.
    EXPECT_EQ(GetDiskSerial(machine), "");
}

TEST(CpuidInfo, WalksEveryProcessorAndRestoresTheAffinity) {
    FakeMachine m;
    TCPUIDInfo info(m);
    EXPECT_EQ(info.CPUCount(), 4);
    ASSERT_EQ(info.FCPUInfos.size(), 4);
    EXPECT_EQ(info.FirstCPUInfo(), kInfo0);
    EXPECT_EQ(info.FCPUInfos[2], "000306A9-02100800-7FBAE3FF-BFEBFBFF");
    EXPECT_EQ(info.FCPUIds[0], "000306A9-BFEBFBFF");
    EXPECT_EQ(info.FSupportCpuIds, QList<bool>({true, true, true, true}));
    EXPECT_EQ(info.FSupportCpuSns, QList<bool>({false, false, false, false}));
    // Each processor is pinned alone in turn, and then the saved affinity is set back.
    const std::vector<std::vector<int>> walk{{0}, {1}, {2}, {3}, {0, 1, 2, 3}};
    EXPECT_EQ(m.affinityCalls, walk);

    m.affinityCalls.clear();
    // A new format reads every processor again, which makes five more affinity calls.
    info.SetCPUIdFormat(ifContinuous);
    EXPECT_EQ(info.FirstCPUInfo(), "000306A9001008007FBAE3FFBFEBFBFF");
    EXPECT_EQ(m.affinityCalls.size(), 5u);
    info.SetCPUIdFormat(ifContinuous);  // the same format reads nothing again
    EXPECT_EQ(m.affinityCalls.size(), 5u);
}

TEST(CpuidInfo, StopsAtAProcessorThatCannotBePinnedAndRestoresAfterAnError) {
    FakeMachine m;
    m.failAt = 2;
    TCPUIDInfo info(m);
    EXPECT_EQ(info.FCPUInfos.size(), 2);
    // Processors 0 and 1 were read before pinning 2 failed, and the original affinity is still
    // restored.
    EXPECT_EQ(m.affinityCalls.back(), (std::vector<int>{0, 1, 2, 3}));

    FakeMachine t;
    t.throwAt = 1;
    EXPECT_THROW(TCPUIDInfo info2(t), std::runtime_error);
    EXPECT_EQ(t.affinityCalls.back(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(GetDeviceId(t), "");  // the guard turns the error into an empty identifier

    FakeMachine unknown;
    unknown.affinity.reset();  // nothing to go back to: no walk at all
    TCPUIDInfo none(unknown);
    EXPECT_EQ(none.FirstCPUInfo(), "");
    EXPECT_TRUE(unknown.affinityCalls.empty());

    FakeMachine old;
    old.cpuid = false;
    TCPUIDInfo noInstruction(old);
    // Without the instruction each processor still gets an empty entry, so there are still four.
    EXPECT_EQ(noInstruction.FCPUInfos, QStringList({"", "", "", ""}));
    EXPECT_EQ(noInstruction.FSupportCpuIds, QList<bool>({false, false, false, false}));
}

TEST(DeviceId, DigestOfAdapterDiskAndProcessorZero) {
    FakeMachine m;
    // The launcher normally runs elsewhere; processor 0's identification is taken all the same.
    m.pinned = 3;
    EXPECT_EQ(GetDeviceId(m), "a81796f3911990ec647a61c3512c00b6");
    m.disk = "   ";  // a disk that does not answer adds nothing
    EXPECT_EQ(GetDeviceId(m), "1d810b4f09bfea3cb7197751e956165d");
}

TEST(MachineState, NameAndEquipmentNumber) {
    FakeMachine m;
    // The host name is cut at its first dot and upper-cased; the next case shows it is also cut to
    // 15 characters.
    EXPECT_EQ(GetDeviceName(m), "BUILD-HOST");
    m.host = QStringLiteral("a-very-long-host-name-indeed");
    EXPECT_EQ(GetDeviceName(m), "A-VERY-LONG-HOS");
    // ECX 0x7FBAE3FF is printed in decimal.
    EXPECT_EQ(GetEquipmentNum(m), "2142954495");
    m.ecx = 0xFFFAFBBF;  // a negative word is made positive
    // 0xFFFAFBBF read as signed is -328769, printed without its sign.
    EXPECT_EQ(GetEquipmentNum(m), "328769");
    m.ecx = 0x80000000;
    // 0x80000000 has no positive signed counterpart and prints as 2147483648.
    EXPECT_EQ(GetEquipmentNum(m), "2147483648");
    m.cpuid = false;
    EXPECT_EQ(GetEquipmentNum(m), "0");
    const state::TMachineState s = ReadMachineState(m);
    // Built from the fake uname's system, release and machine fields; the version field "#1" is
    // left out.
    EXPECT_EQ(s.g_sOSName, "Linux 6.1.0 x86_64");
    EXPECT_EQ(s.g_sDeviceName, "A-VERY-LONG-HOS");
}

TEST(MachineState, ThisMachineGivesAStableIdentifierOfTheRightShape) {
    LinuxMachine machine;
    const auto before = machine.Affinity();
    // On a real machine the identifier is either empty or 32 lowercase hex digits, a second read
    // gives the same value, and the affinity is left as it was.
    const QString id = GetDeviceId(machine);
    EXPECT_TRUE(id.isEmpty() || QRegularExpression("^[0-9a-f]{32}$").match(id).hasMatch())
        << id.toStdString();
    EXPECT_EQ(GetDeviceId(machine), id);
    EXPECT_EQ(machine.Affinity(), before);
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{2}(-[0-9A-F]{2}){5}$")
                    .match(GetAdapterAddress(machine))
                    .hasMatch());
    TCPUIDInfo info(machine);
    const QString first = info.FirstCPUInfo();
    EXPECT_TRUE(first.isEmpty() ||
                QRegularExpression("^[0-9A-F]{8}(-[0-9A-F]{8}){3}$").match(first).hasMatch());
    EXPECT_FALSE(GetOSName(machine).isEmpty());
    EXPECT_LE(GetDeviceName(machine).size(), 15);
}
