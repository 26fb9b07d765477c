// The machine's drives as the Windows drive table sees them. Paths keep the local form; the
// table says which drive letter a path lies on and where the root of each letter is.
// On Linux there is one root file system: one fixed drive, C:, rooted at "/".
#pragma once

#include <QChar>
#include <QString>

namespace ostra::platform {

enum class DriveType { NoRootDir, Removable, Fixed, Remote, CdRom, RamDisk };

class DriveTable {
  public:
    virtual ~DriveTable() = default;
    // The Windows system directory ("C:\Windows"); may be empty.
    virtual QString SystemDirectory() const = 0;
    // "X:" for the drive a local path lies on; empty when it lies on none.
    virtual QString DriveOf(const QString& localPath) const = 0;
    virtual DriveType TypeOf(QChar letter) const = 0;
    // The local folder standing for "X:/", ending with '/'.
    virtual QString RootOf(QChar letter) const = 0;
};

class LinuxDriveTable : public DriveTable {
  public:
    QString SystemDirectory() const override { return QStringLiteral("C:\\Windows"); }
    QString DriveOf(const QString& localPath) const override {
        return localPath.startsWith(u'/') ? QStringLiteral("C:") : QString();
    }
    DriveType TypeOf(QChar letter) const override {
        return letter.toUpper() == u'C' ? DriveType::Fixed : DriveType::NoRootDir;
    }
    QString RootOf(QChar letter) const override {
        return letter.toUpper() == u'C' ? QStringLiteral("/") : QString();
    }
};

}  // namespace ostra::platform
