/*
 * Implements the update tools, which fetch and install one catalogue update item each. CreateTool
 * picks the subclass by the item's kind, and the constructor reserves a private temporary file
 * that the download goes into. Download runs the steps in a fixed order: need check, destination
 * and place check, Prepare, the before-download handler, known size, DoDownload, the download
 * handler, then Setup. Setup copies a plain file over its target, or unpacks a RAR archive and
 * checks every member's place before copying any of them. Every target is FHomePath plus a
 * '/'-separated relative key, so SetHomePath comes before Download.
 */
#include "update/update_tool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>
#include <QUuid>

#include <stdexcept>

#include "ostra/build_config.h"
#include "platform/http_download.h"
#include "platform/temp_folder.h"
#include "platform/trace.h"
#include "update/album_tool.h"
#include "update/archive_safety.h"
#include "update/file_digest.h"
#include "update/page_text.h"
#include "update/rar_archive.h"
#include "update/share_tools.h"

namespace ostra::update {
namespace {

// Never a shared folder in its place: without a private one the download fails.
QString TempFolder() {
    return platform::UserTempFolder();
}

// Turns backslashes into slashes and adds one trailing slash, so "C:\\game" becomes "C:/game/". An
// empty path stays empty, which leaves every target relative.
QString WithSeparator(QString path) {
    path.replace(u'\\', u'/');
    return path.isEmpty() || path.endsWith(u'/') ? path : path + u'/';
}

// A relative path from the catalogue, as parts that stay below the folder they are put in.
QStringList SafeParts(QString relative, const char* what) {
    // Leading slashes are dropped, so "/sys/x" is read as "sys/x" below the folder rather than as
    // an absolute path. CheckEntryName then decides, and a refusal throws instead of returning
    // fewer parts.
    relative.replace(u'\\', u'/');
    while (relative.startsWith(u'/')) relative.remove(0, 1);
    const EntryName name = CheckEntryName(relative);
    if (name.refused())
        throw std::runtime_error(QStringLiteral("%1 %2 refused: %3")
                                     .arg(QLatin1String(what), relative, name.refusal)
                                     .toStdString());
    return name.parts;
}

void CopyOver(const QString& source, const QString& target) {
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QFile::copy does not overwrite an existing file, so the old target is removed first. A
    // failed copy after that leaves no target at all.
    QFile::remove(target);
    if (!QFile::copy(source, target))
        throw std::runtime_error(
            QStringLiteral("cannot copy %1 to %2").arg(source, target).toStdString());
    // The download is a private temporary file (0600); installed, the item is an ordinary file
    // of the game folder that the game, the runner and the player's other tools can read.
    if (!QFileInfo(target).isSymLink())
        QFile::setPermissions(target, ItemPermissions(target));
}

}  // namespace

QFileDevice::Permissions ItemPermissions(const QString& path) {
    using P = QFileDevice::Permission;
    QFileDevice::Permissions mode =
        P::ReadOwner | P::WriteOwner | P::ReadUser | P::WriteUser | P::ReadGroup | P::ReadOther;
    if (IsProgramFile(path))
        mode |= P::ExeOwner | P::ExeUser | P::ExeGroup | P::ExeOther;
    return mode;
}

// The suffix match ignores letter case, so "SETUP.EXE" counts. Names without a listed suffix fall
// back to the content test.
bool IsProgramFile(const QString& path) {
    static const char* const kProgramSuffixes[] = {".exe", ".sh", ".bat", ".cmd", ".com"};
    for (const char* suffix : kProgramSuffixes)
        if (path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    return StartsLikeProgram(path);
}

TUpdateToolServices DefaultToolServices(platform::IHttpClient* http) {
    return {http, QString::fromUtf8(build::kCloudDriveHost), QString::fromUtf8(build::kAlbumHost)};
}

std::unique_ptr<TUpdateTool> TUpdateTool::CreateTool(TUpdateItem& item,
                                                     const TUpdateToolServices& services) {
    // There is no default branch, so a kind not listed here returns nullptr and callers must check
    // for it.
    switch (item.FUPKind) {
        case catalogue::dkHttp:
            return std::make_unique<THttpUpdateTool>(item, services);
        case catalogue::dkBAIDUNetDisk:
            return std::make_unique<TBAIDUStoreUpdateTool>(item, services);
        case catalogue::dt360NetDisk:
            return std::make_unique<T360StoreUpdateTool>(item, services);
        case catalogue::dkFtp:
            return std::make_unique<TFtpUpdateTool>(item, services);
        case catalogue::dkAlbum:
            return std::make_unique<TAlbumUpdateTool>(item, services);
    }
    return nullptr;
}

TUpdateTool::TUpdateTool(TUpdateItem& item, TUpdateToolServices services)
    : FUpdateItem(item), services_(std::move(services)) {
    // With autoRemove off, the file outlives this QTemporaryFile and its name becomes the download
    // target. If open fails, FTempFileName stays empty and DeleteFile does nothing.
    QTemporaryFile temp(TempFolder() + QStringLiteral("tmpXXXXXX"));
    temp.setAutoRemove(false);
    if (temp.open())
        FTempFileName = temp.fileName();
}

TUpdateTool::~TUpdateTool() {
    // Clearing DeleteTempFile keeps the download after the tool is gone, for instance when
    // ExtractFiles handed out its path.
    if (DeleteTempFile)
        DeleteFile();
}

void TUpdateTool::DeleteFile() {
    if (!FTempFileName.isEmpty() && QFile::exists(FTempFileName))
        QFile::remove(FTempFileName);
}

void TUpdateTool::SetHomePath(const QString& path) {
    FHomePath = WithSeparator(path);
}

void TUpdateTool::SetResourcePath(const QString& path) {
    FResourcePath = WithSeparator(path);
}

void TUpdateTool::Print(const QString& text) {
    if (OnPrint)
        OnPrint(FUpdateItem, text);
}

// With FResourcePath "res/", the rule "$skins" gives "res/skins/" and "./data" gives "data/". The
// result is still unchecked; SafeParts in FullPath checks it.
QString TUpdateTool::FolderText() const {
    QString path = WithSeparator(FUpdateItem.FPath);
    if (path.isEmpty())
        path = QStringLiteral("/");
    if (path.startsWith(u'$'))
        path = FResourcePath + path.mid(1);
    else if (path.startsWith(u"./"))
        path = path.mid(2);
    return path;
}

QString TUpdateTool::FullPath() const {
    QString full = FHomePath;
    // Rebuilds the folder from the checked parts only, so a refused folder throws here rather than
    // producing a path outside the home folder.
    for (const QString& part : SafeParts(FolderText(), "target folder")) full += part + u'/';
    return full;
}

DestinationKey TUpdateTool::Destination() const {
    return MakeDestinationKey(FolderText(), FUpdateItem.FFileName);
}

// For FPath "sys" and FFileName "sys.dat", the key is "sys/sys.dat" and the result is FHomePath +
// "sys/sys.dat".
QString TUpdateTool::FullName() const {
    const DestinationKey destination = Destination();
    if (!destination.ok())
        throw std::runtime_error(
            QStringLiteral("update item refused: %1").arg(destination.refusal).toStdString());
    return FHomePath + destination.key;
}

QString TUpdateTool::PlaceRefusal(const QString& key, const QString& source) {
    // The link check runs before the handler and cannot be overridden by it.
    if (const QString link = LinkOnTheWay(FHomePath, key); !link.isEmpty()) {
        platform::Trace(QStringLiteral("%1: a link on the way at %2").arg(key, link));
        return QStringLiteral("%1 的位置上有链接").arg(key);
    }
    return OnCheckDestination ? OnCheckDestination(FUpdateItem, key, source) : QString();
}

// A set handler replaces the whole test. Without one, a present target with no digest in FCode is
// never fetched again.
bool TUpdateTool::CheckNeedUpdate() {
    if (OnCheckNeedUpdateEvent) {
        bool need = false;
        OnCheckNeedUpdateEvent(FUpdateItem, need);
        return need;
    }
    Print(QStringLiteral("正在检查：") + FUpdateItem.FFileName);
    const QString target = FullName();
    if (!QFile::exists(target))
        return true;
    return !FUpdateItem.FCode.isEmpty() && !FileMatchesDigest(target, FUpdateItem.FCode);
}

void TUpdateTool::Download() {
    if (!CheckNeedUpdate())
        return;
    const QString name = FUpdateItem.FFileName;
    Print(QStringLiteral("正在更新：") + name);
    // Where it goes is settled before a byte of it is fetched.
    const QString key = FullName().mid(FHomePath.size());
    // The source is empty because nothing has been downloaded yet; Setup asks again with the real
    // file.
    if (const QString why = PlaceRefusal(key, QString()); !why.isEmpty()) {
        Print(QStringLiteral("更新失败：") + why);
        return;
    }
    Prepare();
    if (OnCheckBeforeDownload) {
        if (const QString why = OnCheckBeforeDownload(FUpdateItem, key, SourceAddresses());
            !why.isEmpty()) {
            Print(QStringLiteral("更新失败：") + why);
            return;
        }
    }
    // Stays -1 when no handler is set, which means the size is unknown.
    if (OnKnownSize)
        FKnownSize = OnKnownSize(key);
    if (!DoDownload()) {
        Print(QStringLiteral("更新失败：") + name);
        return;
    }
    if (OnCheckDownload) {
        if (const QString why = OnCheckDownload(FUpdateItem, FTempFileName); !why.isEmpty()) {
            Print(QStringLiteral("更新失败：") + why);
            return;
        }
    }
    // Done only once the download is checked and in place.
    FRefusal.clear();
    const bool installed = Setup();
    if (installed) {
        platform::Trace(QStringLiteral("installed update item %1 from %2 at %3")
                            .arg(name, FUpdateItem.FUrl, FullName()));
        Print(QStringLiteral("更新完成：") + name);
    } else {
        Print(QStringLiteral("更新失败：") + (FRefusal.isEmpty() ? name : FRefusal));
    }
}

// Folder entries are left out of the name list. Names that CheckEntryName refuses, or that have no
// parts, are extracted but left out of FFileList, so Setup never installs them.
bool TUpdateTool::UnpackArchive() {
    FFileList.clear();
    QStringList names;
    TRAR rar;
    rar.fOnListFile = [&names](const TRARFileItem& entry) {
        if (!entry.Folder)
            names << entry.FileNameW;
    };
    if (!rar.OpenFile(FTempFileName))
        return false;
    // Each call makes a fresh upper-case UUID folder, so an earlier extraction is never reused.
    FExtractPath = TempFolder() + QUuid::createUuid().toString(QUuid::Id128).toUpper() + u'/';
    if (!QDir().mkpath(FExtractPath) || !rar.Extract(FExtractPath, true))
        return false;
    for (const QString& name : names) {
        const EntryName checked = CheckEntryName(name);
        if (!checked.refused() && !checked.parts.isEmpty())
            FFileList << checked.parts.join(u'/');
    }
    return true;
}

bool TUpdateTool::Setup() {
    // When there is no good download, true is returned with nothing installed, and Download then
    // reports completion.
    if (!FFileISOk || !QFile::exists(FTempFileName))
        return true;
    const QString target = FullPath();
    const QString& code = FUpdateItem.FCode;
    if (!FUpdateItem.FZip) {
        // The digest of a plain download is checked against the downloaded temporary file before
        // anything is copied.
        if (!code.isEmpty() && !FileMatchesDigest(FTempFileName, code)) {
            platform::Trace(QStringLiteral("%1 does not match its digest").arg(FUpdateItem.FUrl));
            return false;
        }
        const QString key = FullName().mid(FHomePath.size());
        if (const QString why = PlaceRefusal(key, FTempFileName); !why.isEmpty()) {
            platform::Trace(QStringLiteral("%1 not installed: %2").arg(FUpdateItem.FUrl, why));
            FRefusal = why;
            return false;
        }
        CopyOver(FTempFileName, FullName());
        return true;
    }
    // The guard holds a reference to FExtractPath, so it removes the folder UnpackArchive created
    // on every return from here, including exceptions from SafeParts or CopyOver.
    struct RemoveFolder {
        QString& path;
        ~RemoveFolder() {
            if (!path.isEmpty())
                QDir(path).removeRecursively();
        }
    } removeExtracted{FExtractPath};
    if (!UnpackArchive()) {
        platform::Trace(QStringLiteral("%1 could not be unpacked whole").arg(FUpdateItem.FUrl));
        return false;
    }
    // The item's file comes out of the archive; it must be the one the digest names.
    if (!code.isEmpty() &&
        !FileMatchesDigest(FExtractPath + SafeParts(FUpdateItem.FFileName, "file name").join(u'/'),
                           code)) {
        platform::Trace(QStringLiteral("%1 does not hold %2 with its digest")
                            .arg(FUpdateItem.FUrl, FUpdateItem.FFileName));
        return false;
    }
    // Every file of the archive goes where the item may write, or none of them does.
    const QString folderKey = target.mid(FHomePath.size());
    for (const QString& name : FFileList) {
        if (const QString why = PlaceRefusal(folderKey + name, FExtractPath + name);
            !why.isEmpty()) {
            platform::Trace(QStringLiteral("%1 not installed: %2").arg(FUpdateItem.FUrl, why));
            FRefusal = why;
            return false;
        }
    }
    // Copying starts only after every member passed its place check, so a refusal leaves the game
    // folder untouched.
    QDir().mkpath(target);
    // Sources stay until the folder goes: a link in the archive may point at one copied before.
    for (const QString& name : FFileList) CopyOver(FExtractPath + name, target + name);
    return true;
}

void TUpdateTool::ExtractFiles(QStringList& files) {
    if (FUpdateItem.FZip) {
        // A failed unpack adds nothing to `files`.
        if (UnpackArchive()) {
            for (const QString& name : FFileList) files << FExtractPath + name;
        }
        return;
    }
    // A plain download is unpacked nowhere: no folder is ours to remove afterwards (the
    // temporary folder holding the download certainly is not).
    FExtractPath.clear();
    files << FTempFileName;
}

THttpUpdateTool::THttpUpdateTool(TUpdateItem& item, TUpdateToolServices services)
    : TUpdateTool(item, std::move(services)), FAddress(item.FUrl) {}

bool THttpUpdateTool::DoDownload() {
    // Reset so that a second call counts progress from zero.
    FPosition = 0;
    platform::DownloadOptions options;
    options.userAgent = kUpdateUserAgent;
    options.knownSize = FKnownSize;
    options.idleTimeoutMs = services_.idleTimeoutMs;
    platform::DownloadEvents events;
    // A negative length, which means the length is unknown, becomes 0 for the bars.
    events.begin = [this](qint64 length) { FAllSize = std::max<qint64>(length, 0); };
    events.data = [this](qint64 block) {
        FPosition += block;
        if (OnProgress)
            OnProgress(FUpdateItem, FAllSize, FPosition);
    };
    events.end = [this] { FDocEnded = true; };
    const platform::DownloadResult result =
        platform::DownloadToFile(QUrl(FAddress), FTempFileName, options, events);
    if (!result.complete())
        platform::Trace(QStringLiteral("download of %1 failed: %2").arg(FAddress, result.error));
    // A complete transfer that produced an empty file still counts as failed.
    FFileISOk = result.complete() && QFileInfo(FTempFileName).size() > 0;
    return FFileISOk;
}

}  // namespace ostra::update
