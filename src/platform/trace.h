// The trace sink. Steps of the launcher describe themselves here; by default the text is
// discarded. When OSTRA_TRACE names a file, each line is appended to it with a time stamp, for
// operators and support. Callers never pass a password, token or key.
#pragma once

#include <QString>

namespace ostra::platform {

void Trace(const QString& text);

}  // namespace ostra::platform
