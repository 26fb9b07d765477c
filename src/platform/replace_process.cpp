/*
 * Builds a null-terminated argument vector that points into `bytes`, then replaces this process
 * with execv.
 */
#include "platform/replace_process.h"

#include <QFile>

#include <cerrno>
#include <vector>

#include <unistd.h>

namespace ostra::platform {

int ReplaceProcess(const QString& program, const QStringList& arguments) {
    std::vector<QByteArray> bytes;
    bytes.push_back(QFile::encodeName(program));
    for (const QString& a : arguments) bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes) argv.push_back(b.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    // execv returns only on failure, with its reason in errno.
    return errno;
}

}  // namespace ostra::platform
