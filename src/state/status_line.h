// The status line's message types and the sink through which subsystems write to it.
#pragma once

#include <QString>

#include <functional>

namespace ostra::state {

enum TMessageType { mtNormal, mtError, mtWaringin };

using PrintFn = std::function<void(TMessageType, const QString&)>;

}  // namespace ostra::state
