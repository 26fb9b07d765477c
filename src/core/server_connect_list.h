// The name-resolution cache: host names the launcher has resolved, with their addresses.
// Entries are appended and never removed.
#pragma once

#include <QList>
#include <QString>

#include <memory>

namespace ostra::core {

struct TServerConnectInfo {
    QString FDomain;
    QString FIP;
    int FPort = 0;
    bool FConnect = false;
    qint64 FLastConnect = 0;
};

class TServerConnectList {
  public:
    TServerConnectInfo& AddDomain(const QString& Domain);
    // The first entry whose domain or address equals `Address`, or none.
    TServerConnectInfo* GetServer(const QString& Address);
    int Count() const { return int(FList.size()); }

  private:
    // Stable addresses: callers keep pointers to entries.
    std::vector<std::unique_ptr<TServerConnectInfo>> FList;
};

}  // namespace ostra::core
