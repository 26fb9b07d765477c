// TUpdateManager: runs the update tools for every enabled catalogue item of one download type,
// in catalogue order, one tool per item. A failing item is reported and the run goes on.
#pragma once

#include <QString>

#include <functional>

#include "catalogue/server_info.h"
#include "update/update_tool.h"

namespace ostra::update {

class TUpdateManager {
  public:
    TUpdateManager(catalogue::TServerInfo& serverInfo, TUpdateToolServices services);

    void DownloadBy(catalogue::TutDownType type);

    QString HomePath;
    std::function<void()> OnFileBegin, OnFileEnd;
    TProgressEvent OnProgress;
    TPrintEvent OnPrint;
    TUpdateItemEvent OnBeginUpdateItem, OnEndUpdateItem;
    // Handed to every tool (TUpdateTool::OnCheckDownload).
    std::function<QString(TUpdateItem&, const QString&)> CheckDownload;
    // Handed to every tool (OnCheckBeforeDownload, OnCheckDestination).
    std::function<QString(TUpdateItem&, const QString&, const QStringList&)> CheckBeforeDownload;
    // The signed size of the item going to a destination, or -1 (handed to every tool).
    std::function<qint64(const QString&)> KnownSize;
    std::function<QString(TUpdateItem&, const QString&, const QString&)> CheckDestination;

  private:
    catalogue::TServerInfo& FServerInfo;
    TUpdateToolServices services_;
    TUpdateTool* FActiveItem = nullptr;
};

}  // namespace ostra::update
