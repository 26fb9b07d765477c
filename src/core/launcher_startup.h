// The launcher's start sequence, from the configuration's title to the point where the event
// loop takes over: single instance, relocation, display check, working folder.
#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "core/relocation.h"
#include "core/view_names.h"
#include "platform/display.h"
#include "platform/drive_table.h"
#include "platform/single_instance.h"
#include "view/prompt.h"

namespace ostra::core {

inline constexpr char kInstanceMutexFormat[] = "_Ostra_LOGIN_%1";
// The box when the instance lock cannot be opened.
inline constexpr char kLockFailureText[] =
    "登陆器无法启动：无法建立运行锁，请检查临时文件夹的权限后重试。";
inline constexpr char kFirewallEntryName[] = "OstraLogin";

// What the start sequence needs from the machine; tests hand in fakes.
struct StartupServices {
    platform::DriveTable& drives;
    platform::Display& display;
    IPrompt& prompt;
    RelocationActions& relocation;
};

class LauncherStartup {
  public:
    enum class Outcome {
        Started,     // this copy runs; the event loop comes next
        HandedOver,  // another copy with the same title runs and was brought to the front
        // The instance lock could not be had at all (no private folder, a lock file we cannot
        // open): the player was told in a box, and this copy ends without windows.
        Refused,
    };

    LauncherStartup(StartupServices services, QString executablePath);
    ~LauncherStartup();

    // `title` is the configuration record's title. `onActivate` runs when a later copy asks this
    // one to come to the front.
    Outcome Run(const QString& title, std::function<void()> onActivate);

    static QString MutexName(const QString& title);

  private:
    void EnterExecutableFolder();

    StartupServices services_;
    QString executablePath_;
    std::unique_ptr<platform::SingleInstance> instance_;
};

}  // namespace ostra::core
