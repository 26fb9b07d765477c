/*
 * Each accessor holds the one mutex for its whole body, so a worker write and a main-thread read
 * never interleave. Snapshot copies every field under that single lock, so the display gets a
 * phase, file, index, count and text that belong together.
 */
#include "update/download_state.h"

namespace ostra::update {

TDownSnapshot TDownShared::Snapshot() const {
    QMutexLocker lock(&mutex_);
    return values_;
}

TDownPhase TDownShared::Phase() const {
    QMutexLocker lock(&mutex_);
    return values_.phase;
}

void TDownShared::SetPhase(TDownPhase phase) {
    QMutexLocker lock(&mutex_);
    values_.phase = phase;
}

void TDownShared::SetCurrent(TDownLoadFile* file, int index) {
    QMutexLocker lock(&mutex_);
    values_.currentFile = file;
    values_.currentIndex = index;
}

void TDownShared::ClearCurrentFile() {
    QMutexLocker lock(&mutex_);
    values_.currentFile = nullptr;
}

void TDownShared::SetFileCount(int count) {
    QMutexLocker lock(&mutex_);
    values_.fileCount = count;
}

void TDownShared::SetStatusText(const QString& text) {
    QMutexLocker lock(&mutex_);
    values_.statusText = text;
}

QString TDownShared::GetStatusText() const {
    QMutexLocker lock(&mutex_);
    return values_.statusText;
}

void TDownShared::ReportKitFailure(int code) {
    QMutexLocker lock(&mutex_);
    kitFailure_ = code;
}

// The pending code is returned and reset in one locked step, so one report is shown once. A second
// call before another report yields nullopt.
std::optional<int> TDownShared::TakeKitFailure() {
    QMutexLocker lock(&mutex_);
    return std::exchange(kitFailure_, std::nullopt);
}

void TDownShared::SetFinalNotice(const QString& text) {
    QMutexLocker lock(&mutex_);
    finalNotice_ = text;
}

QString TDownShared::TakeFinalNotice() {
    QMutexLocker lock(&mutex_);
    return std::exchange(finalNotice_, QString());
}

}  // namespace ostra::update
