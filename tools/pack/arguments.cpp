/*
 * Splits a command line into valued options and positional words. Options go into a map, so a
 * repeated option keeps its last value. The first problem stops parsing and is kept as the error.
 */
#include "pack/arguments.h"

namespace ostra::pack {

Arguments::Arguments(const QStringList& args, const QSet<QString>& valued) {
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == u"--") {
            positional_ += args.mid(i + 1);
            return;
        }
        if (valued.contains(a)) {
            if (i + 1 >= args.size()) {
                error_ = QStringLiteral("%1 needs a value").arg(a);
                return;
            }
            values_.insert(a, args[++i]);
        } else if (a.startsWith(u'-') && a.size() > 1) {
            error_ = QStringLiteral("unknown option %1").arg(a);
            return;
        } else {
            positional_ << a;
        }
    }
}

}  // namespace ostra::pack
