// The parsed server list: groups in display order, each with the entries whose tag matches it.
// Entries come in a long and a short member form; addresses are explicit or generated from the
// main server id and the list's root domain.
#pragma once

#include <QList>
#include <QString>

#include <memory>

namespace ostra::catalogue {

struct TServerItem_JSON {
    QString FColor;
    QString Fsrvip;
    QString Fsrvid;
    QString Fsrvname;
    QString Fport;
    QString Fportxy;
    QString Fbeta;
    QString Fstate;
    QString Furlsuffix;
    qint32 Fmainsrvid = 0;
    qint32 FTag = 0;
    bool FConnected = false;
};

class TServerGroupItem {
  public:
    int GetCount() const { return int(FserverData.size()); }
    const TServerItem_JSON* GetItem(int index) const {
        return index >= 0 && index < FserverData.size() ? &FserverData[index] : nullptr;
    }

    QString FName;
    qint32 FTag = 0;
    qint32 FHide = 0;
    QList<TServerItem_JSON> FserverData;
};

struct TcustomRec {
    qint32 hideCopyright = 0;
};

class TSrvlist {
  public:
    bool InitServerLst(const QString& text);
    void Clear() { FGroup.clear(); }
    int GetCount() const { return int(FGroup.size()); }
    const TServerGroupItem* GetItem(int index) const {
        return index >= 0 && index < FGroup.size() ? &FGroup[index] : nullptr;
    }

    QString FresURL, FsceneURL, FgmResURL, FresVer, Frefer, FsrvRoot;
    QList<TServerGroupItem> FGroup;
    TcustomRec Fcustom;
};

}  // namespace ostra::catalogue
