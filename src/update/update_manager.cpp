/*
 * TUpdateManager walks the catalogue's update items by index and skips disabled items or those of
 * another download type. For each remaining item it creates a tool, wires its events and check
 * callbacks to its own, and downloads. OnFileBegin and OnFileEnd bracket every matching item, even
 * when no tool can be created for it. FActiveItem points at the running tool only during Download,
 * and progress is reported against that tool's item.
 */
#include "update/update_manager.h"

#include "platform/trace.h"

namespace ostra::update {

TUpdateManager::TUpdateManager(catalogue::TServerInfo& serverInfo, TUpdateToolServices services)
    : FServerInfo(serverInfo), services_(std::move(services)) {}

void TUpdateManager::DownloadBy(catalogue::TutDownType type) {
    // Count() is read again on every pass.
    for (int i = 0; i < FServerInfo.FUpdateItems.Count(); ++i) {
        TUpdateItem& item = *FServerInfo.FUpdateItems.GetItem(i);
        if (!item.FEnable || item.FDownType != type)
            continue;
        if (OnFileBegin)
            OnFileBegin();
        std::unique_ptr<TUpdateTool> tool = TUpdateTool::CreateTool(item, services_);
        if (tool) {
            TUpdateTool& t = *tool;
            t.SetHomePath(HomePath);
            t.SetResourcePath(FServerInfo.FResFolder);
            // These lambdas hold t by reference, so they are valid only while this iteration's
            // tool exists.
            t.OnBegin = [this, &t](TUpdateItem& it) {
                if (OnBeginUpdateItem)
                    OnBeginUpdateItem(it, t.GetSize());
            };
            t.OnEnd = [this, &t](TUpdateItem& it) {
                if (OnEndUpdateItem)
                    OnEndUpdateItem(it, t.GetSize());
            };
            // Progress is reported for the active tool's item, not for the callback's argument.
            t.OnProgress = [this](TUpdateItem&, qint64 all, qint64 position) {
                if (OnProgress && FActiveItem)
                    OnProgress(FActiveItem->UpdateItem(), all, position);
            };
            t.OnPrint = OnPrint;
            t.OnCheckDownload = CheckDownload;
            t.OnCheckBeforeDownload = CheckBeforeDownload;
            t.OnKnownSize = KnownSize;
            t.OnCheckDestination = CheckDestination;
            FActiveItem = &t;
            // Exceptions are caught per item, so the loop always goes on to the next item.
            try {
                t.Download();
            } catch (const std::exception& e) {
                // One item's failure is its own; the others still come.
                platform::Trace(QStringLiteral("update item %1 failed: %2")
                                    .arg(item.FFileName, QString::fromUtf8(e.what())));
                if (OnPrint)
                    OnPrint(item, QStringLiteral("更新失败：") + item.FFileName);
            } catch (...) {
                if (OnPrint)
                    OnPrint(item, QStringLiteral("更新失败：") + item.FFileName);
            }
            // Cleared so that progress arriving after Download returns is dropped.
            FActiveItem = nullptr;
        }
        if (OnFileEnd)
            OnFileEnd();
    }
}

}  // namespace ostra::update
