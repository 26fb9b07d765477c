// The machine's identity for the account service: the device identifier (a digest over the
// adapter address, the first disk's serial and processor 0's identification), the computer's
// name and the processor feature number. Readings that fail give empty or fixed texts; nothing
// here raises or shows a message.
#pragma once

#include <QString>

#include "state/launcher_state.h"
#include "sys/machine_facilities.h"

namespace ostra::sys {

inline constexpr int kFirstUsableAdapter = -1;
// The address text when no adapter address can be read: the same on every run.
inline constexpr char kUnreadableAdapterAddress[] = "00-00-00-00-00-00";

// Six bytes as "XX-XX-XX-XX-XX-XX"; missing bytes count as zero.
QString AdapterAddressText(const QByteArray& address);

// With kFirstUsableAdapter: the first adapter (loopback left out) whose address does not begin
// with a zero byte, else the last one read. With an index: that adapter of the same list.
QString GetAdapterAddress(IMachineFacilities& machine, int index = kFirstUsableAdapter);

// The first disk's serial with blanks and control characters removed at both ends.
QString GetDiskSerial(IMachineFacilities& machine);

// Lower-case hexadecimal MD5 over the three texts in the ANSI code page: 32 digits.
QString DeviceIdOf(const QString& adapter, const QString& disk, const QString& processor);
// The device identifier: 32 hexadecimal digits, or empty when a reading raised an error.
QString GetDeviceId(IMachineFacilities& machine);

// The host's first name label in capitals, at most 15 characters, as a NetBIOS name is.
QString GetDeviceName(IMachineFacilities& machine);
// ECX of leaf 1 taken as a signed 32-bit number, made non-negative, in decimal; "0" without
// the identification instruction.
QString GetEquipmentNum(IMachineFacilities& machine);

// Everything above, computed once at start-up.
state::TMachineState ReadMachineState(IMachineFacilities& machine);

}  // namespace ostra::sys
