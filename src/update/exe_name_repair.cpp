#include "update/exe_name_repair.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "launch/client_type.h"
#include "platform/ansi_text.h"
#include "platform/file_version.h"
#include "platform/trace.h"
#include "update/archive_reader.h"

namespace ostra::update {

std::optional<QString> RepairedFileName(const QString& name) {
    if (!platform::CanEncodeAnsi(name))
        return std::nullopt;
    const QByteArray ansi = platform::ToAnsi(name);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(ansi);
    // Replacement characters would destroy a name that is right already: leave those alone. So
    // would a name in the code page whose bytes happen to be UTF-8 ("图片" reads as "ͼƬ"): only
    // what a person's UTF-8 name decodes to counts as a repair.
    if (utf8.hasError() || decoded == name || !LooksLikeUtf8Text(decoded))
        return std::nullopt;
    return decoded;
}

void ModifyExeFileName(const QString& folder, const QString& appName) {
    const QDir dir(folder);
    const QFileInfoList files =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : files) {
        QString name = info.fileName();
        if (info.suffix().toUpper() == u"EXE" && !appName.isEmpty() && name.contains(appName))
            continue;
        const QString description = platform::FileDescription(info.filePath());
        if (description == QString::fromUtf8(launch::kLauncherFileDescription) ||
            !QFile::exists(info.filePath()))
            continue;
        if (const auto repaired = RepairedFileName(name)) {
            if (QFile::rename(dir.filePath(name), dir.filePath(*repaired)))
                name = *repaired;
            else
                platform::Trace(QStringLiteral("name not repaired: %1").arg(info.filePath()));
        }
        if (QFileInfo(name).suffix().toLower() == u"exe" &&
            description == QLatin1String(launch::kGameModuleDescription) &&
            name != QLatin1String(launch::kClassicClientExe))
            QFile::rename(dir.filePath(name), dir.filePath(launch::kClassicClientExe));
    }
}

}  // namespace ostra::update
