// Moving the launcher off the system drive: when it was started from the drive Windows lives on,
// it copies itself into "Ostravx/" at the root of the first other fixed drive and hands over to
// the copy. With one fixed drive (always so on Linux) it starts in place.
#pragma once

#include <QString>

#include "platform/drive_table.h"

namespace ostra::core {

inline constexpr char kRelocationFolder[] = "Ostravx/";

// What the relocation does once the copy is in place.
class RelocationActions {
  public:
    virtual ~RelocationActions() = default;
    virtual void WriteRelocateScript(const QString& newFolder, const QString& fileName) = 0;
    virtual void NotifyAssociationsChanged() = 0;
    virtual void Minimise() = 0;
    virtual void RequestTermination() = 0;
};

// The real actions: the sh hand-over script and a termination request.
class DefaultRelocationActions : public RelocationActions {
  public:
    void WriteRelocateScript(const QString& newFolder, const QString& fileName) override;
    void NotifyAssociationsChanged() override {}  // no shell association cache to refresh here
    void Minimise() override {}                   // no window exists yet at this point
    void RequestTermination() override;
};

// Returns true when the launcher handed over to a relocated copy.
bool RelocateFromSystemDrive(const platform::DriveTable& drives, const QString& executablePath,
                             RelocationActions& actions);

}  // namespace ostra::core
