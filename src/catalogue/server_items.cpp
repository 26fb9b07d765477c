/*
 * Maps a server's state number to its display suffix.
 */
#include "catalogue/server_items.h"

namespace ostra::catalogue {

QString TServerItem::GetStateText() const {
    switch (FState) {
        case 1:
            return QStringLiteral("-新服");
        case 2:
            return QStringLiteral("-畅通");
        case 3:
            return QStringLiteral("-爆满");
        case 4:
            return QStringLiteral("-维护");
        default:
            // Any state other than 1 to 4, including 0, shows no suffix.
            return {};
    }
}

}  // namespace ostra::catalogue
