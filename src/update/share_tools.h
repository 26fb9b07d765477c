// The two cloud-drive sources: a share page names the file, and the direct link is read from
// the page (net disk) or asked from the drive's download endpoint (cloud drive). Without a
// resolved link nothing is fetched and the item fails.
#pragma once

#include "update/update_tool.h"

namespace ostra::update {

// What both share sources have in common: a download only once Prepare found the link.
class TShareUpdateTool : public THttpUpdateTool {
  public:
    using THttpUpdateTool::THttpUpdateTool;
    bool DoDownload() override;

  protected:
    // Takes `link` as the address when it is a web address.
    bool Resolve(const QString& link);
    bool FURLChecked = false;
};

class TBAIDUStoreUpdateTool : public TShareUpdateTool {
  public:
    using TShareUpdateTool::TShareUpdateTool;
    // The page's direct link, with its doubled backslashes removed, becomes the address of the
    // catalogue item too, so later runs fetch it directly.
    void Prepare() override;
};

class T360StoreUpdateTool : public TShareUpdateTool {
  public:
    using TShareUpdateTool::TShareUpdateTool;
    // The page's short address and node id, sent to the drive's endpoint, give the link.
    void Prepare() override;
};

}  // namespace ostra::update
