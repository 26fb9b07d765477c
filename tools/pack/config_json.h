// The operator's configuration file: a JSON object with the record's own field names.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>

#include "appendix/config_record.h"

namespace ostra::pack {

// Parses and checks a configuration; on any problem returns false and lists each one, naming
// its field. nSkinSize and nSkinOffset are not the operator's to set: compose fills them in.
bool ParseConfigJson(const QByteArray& json, appendix::TLauncherConfig& record,
                     QStringList& problems);

// Every field of the record by its name.
QJsonObject ConfigToJson(const appendix::TLauncherConfig& record);

}  // namespace ostra::pack
