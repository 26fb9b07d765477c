// TFileDownManager: the register of files the operator offers for download when needed. The
// start-up records them here, by upper-cased name, the first registration of a name winning.
#pragma once

#include <QHash>
#include <QString>

#include "catalogue/server_items.h"

namespace ostra::update {

enum TFileState { ftNormal, ftDowning, ftDowned };

struct TFileItem {
    QString FileName;  // upper-cased
    TFileState State = ftNormal;
    QString Url;
    QString Path;
    bool Zip = false;
    bool MiniServer = false;
    catalogue::TupDownKind DownKind = catalogue::dkHttp;
};

class TFileDownManager {
  public:
    // False, leaving the entry there, when the name is registered already.
    bool AddFile(const QString& fileName, const QString& url, catalogue::TupDownKind kind, bool zip,
                 bool miniServer, const QString& path);
    // The entry of the name in any letter case, or null.
    const TFileItem* FindFile(const QString& fileName) const;
    int Count() const { return int(FFiles.size()); }

  private:
    QHash<QString, TFileItem> FFiles;
};

}  // namespace ostra::update
