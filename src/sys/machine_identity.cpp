/*
 * Turns the raw readings of an IMachineFacilities into the identity texts. Loopback adapters and
 * adapters without an address are dropped from the adapter list. The chosen address, the trimmed
 * disk serial and the text TCPUIDInfo::FirstCPUInfo gives are joined and hashed with MD5, while
 * the host name and the leaf-1 ECX word give the device name and the equipment number. The
 * functions keep no state, so one fake facilities object can drive each of them, and
 * ReadMachineState calls them in a fixed order into one TMachineState.
 */
#include "sys/machine_identity.h"

#include <QCryptographicHash>

#include "platform/ansi_text.h"
#include "platform/trace.h"
#include "sys/cpuid_info.h"
#include "sys/os_name.h"

namespace ostra::sys {
namespace {

// Addresses are always shown as six bytes: longer ones are cut and shorter ones are padded with
// zero bytes.
constexpr int kAddressBytes = 6;
constexpr int kNetBiosNameLength = 15;

// Keeps the system's order, so an index given to GetAdapterAddress counts only the adapters left
// after loopback and address-less ones are dropped.
QList<TAdapter> LanAdapters(IMachineFacilities& machine) {
    QList<TAdapter> lan;
    for (const TAdapter& adapter : machine.Adapters())
        if (!adapter.loopback && !adapter.address.isEmpty())
            lan << adapter;
    return lan;
}

QByteArray TrimControls(QByteArray bytes) {
    // Space, every control byte below it and DEL count as blank; bytes above 0x7f are kept, so
    // multibyte text is not cut at the ends.
    auto blank = [](char c) { return quint8(c) <= 0x20 || c == 0x7f; };
    while (!bytes.isEmpty() && blank(bytes.back())) bytes.chop(1);
    qsizetype start = 0;
    while (start < bytes.size() && blank(bytes[start])) ++start;
    return bytes.mid(start);
}

}  // namespace

QString AdapterAddressText(const QByteArray& address) {
    QStringList parts;
    for (int i = 0; i < kAddressBytes; ++i) {
        // A two-byte address {0x0A, 0xFF} gives "0A-FF-00-00-00-00".
        const quint8 byte = i < address.size() ? quint8(address[i]) : 0;
        parts << QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    }
    return parts.join(u'-');
}

QString GetAdapterAddress(IMachineFacilities& machine, int index) {
    const QList<TAdapter> lan = LanAdapters(machine);
    // Any index other than kFirstUsableAdapter selects one adapter directly, and an index out of
    // range gives the fixed unreadable text.
    if (index != kFirstUsableAdapter) {
        if (index < 0 || index >= lan.size())
            return QString::fromLatin1(kUnreadableAdapterAddress);
        return AdapterAddressText(lan[index].address);
    }
    QByteArray status;
    // status is overwritten on each pass, so when every address starts with 0x00 the last adapter
    // read wins. The entries are never empty, so status[0] is in range.
    for (const TAdapter& adapter : lan) {
        status = adapter.address;
        if (quint8(status[0]) != 0)
            break;
    }
    return status.isEmpty() ? QString::fromLatin1(kUnreadableAdapterAddress)
                            : AdapterAddressText(status);
}

QString GetDiskSerial(IMachineFacilities& machine) {
    // Trimming happens before the code-page conversion, so blank padding around a serial does not
    // change the device identifier.
    return platform::FromAnsi(TrimControls(machine.FirstDiskSerial()));
}

QString DeviceIdOf(const QString& adapter, const QString& disk, const QString& processor) {
    // The three texts are joined without a separator, so moving a character from the end of one
    // text to the start of the next gives the same digest.
    const QByteArray bytes = platform::ToAnsi(adapter + disk + processor);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QString GetDeviceId(IMachineFacilities& machine) {
    // Any exception from the processor, adapter or disk readings ends here, and the identifier is
    // then empty.
    try {
        QString processor;
        {
            // Kept in its own scope, so the TCPUIDInfo is destroyed before the adapter and disk
            // are read.
            TCPUIDInfo info(machine);
            processor = info.FirstCPUInfo();
        }
        return DeviceIdOf(GetAdapterAddress(machine), GetDiskSerial(machine), processor);
    } catch (const std::exception& e) {
        platform::Trace(QStringLiteral("device identifier not computed: %1").arg(e.what()));
    } catch (...) {
        platform::Trace(QStringLiteral("device identifier not computed"));
    }
    return {};
}

QString GetDeviceName(IMachineFacilities& machine) {
    const QString host = machine.HostName();
    // Only the first label is kept: "alpha.beta" gives "ALPHA", and a 20-character label keeps its
    // first 15 characters.
    return host.section(u'.', 0, 0).left(kNetBiosNameLength).toUpper();
}

QString GetEquipmentNum(IMachineFacilities& machine) {
    if (!machine.HasCpuid())
        return QStringLiteral("0");
    // Widened first: the feature word with only its top bit set stays positive.
    const qint64 value = qint32(machine.Cpuid(1).ecx);
    // ECX 0x80000001 is -2147483647 as qint32 and gives "2147483647"; ECX 0x80000000 is
    // -2147483648, and negating it is exact only because the value is held as qint64.
    return QString::number(value < 0 ? -value : value);
}

state::TMachineState ReadMachineState(IMachineFacilities& machine) {
    state::TMachineState m;
    m.g_sOSName = GetOSName(machine);
    m.g_sDeviceId = GetDeviceId(machine);
    m.g_sDeviceName = GetDeviceName(machine);
    m.g_sEquipmentNum = GetEquipmentNum(machine);
    return m;
}

}  // namespace ostra::sys
