// The two cloud-drive sources: a share page names the file, and the direct link is read from
// the page (net disk) or asked from the drive's download endpoint (cloud drive). Without a
// resolved link nothing is fetched and the item fails.
#pragma once

#include "update/update_tool.h"

namespace ostra::update {

class TBAIDUStoreUpdateTool : public THttpUpdateTool {
  public:
    using THttpUpdateTool::THttpUpdateTool;
    // The page's direct link, with its doubled backslashes removed, becomes the address of the
    // catalogue item too, so later runs fetch it directly.
    void Prepare() override;
    bool DoDownload() override;

  protected:
    bool FURLChecked = false;
};

class T360StoreUpdateTool : public THttpUpdateTool {
  public:
    using THttpUpdateTool::THttpUpdateTool;
    // The page's short address and node id, sent to the drive's endpoint, give the link.
    void Prepare() override;
    bool DoDownload() override;

  protected:
    bool FURLChecked = false;
};

}  // namespace ostra::update
