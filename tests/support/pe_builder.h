// Small PE files made by the tests themselves: a DOS stub header, the PE headers, one resource
// section whose directory leads to a version resource, and the version resource's blocks. The
// offsets of the fields a test may want to falsify are returned with the bytes.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>

namespace ostra::test {

struct VersionResourceSpec {
    // Language in the low word, code page in the high word; 0x04B00804 is 0804 / 04B0.
    QList<uint32_t> translations = {0x04B00804};
    QString tableKey = QStringLiteral("080404B0");
    QList<QPair<QString, QString>> strings;
    uint16_t fileVersion[4] = {1, 0, 0, 0};
    // Some resource compilers give a string's value length in bytes rather than characters.
    bool stringLengthsInBytes = false;
};

// The VS_VERSIONINFO bytes.
QByteArray BuildVersionResource(const VersionResourceSpec& spec);

struct PeFile {
    QByteArray bytes;
    // File offsets of fields a test may falsify.
    int ntHeadersAt;           // "PE\0\0"
    int sectionCountAt;        // COFF NumberOfSections
    int optionalHeaderSizeAt;  // COFF SizeOfOptionalHeader
    int sectionRawSizeAt;      // SizeOfRawData of the resource section
    int typeDirectoryCountAt;  // NumberOfIdEntries of the resource type directory
    int dataEntrySizeAt;       // Size of the version resource's data entry
    int versionAt;             // the version resource itself
};

// A PE32 (or PE32+) file whose resources are `versionResource` alone as RT_VERSION id 1,
// language 0x0804; an empty `versionResource` leaves the file without a resource section.
// The file ends where the version resource ends.
PeFile BuildPeFile(const QByteArray& versionResource, bool pe32Plus = false);

}  // namespace ostra::test
