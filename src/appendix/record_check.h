// What the launcher refuses in its own configuration: the one check that the launcher runs at
// start and the operator's tool runs before it writes a launcher, so that a launcher the
// players would be refused is never shipped.
#pragma once

#include <QString>
#include <QStringList>

#include "appendix/config_record.h"

namespace ostra::appendix {

// Whether `address` is an http or https address with a host.
bool IsWebAddress(const QString& address);

// One line per refused field, each beginning with the field's name ("sTitle: empty"). The
// account host is the operator block's (empty when there is none).
QStringList RecordRefusals(const TLauncherConfig& record, const QString& accountHost = {});

}  // namespace ostra::appendix
