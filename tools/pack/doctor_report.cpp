/*
 * Renders the checks gathered through Pass, Fail and Check, in the order they were added, either
 * as text lines plus a summary or as one indented JSON object. failed() counts the checks whose ok
 * is false and feeds both summaries.
 */
#include "pack/doctor_report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ostra::pack {

int DoctorReport::failed() const {
    return int(
        std::count_if(checks_.begin(), checks_.end(), [](const DoctorCheck& c) { return !c.ok; }));
}

void DoctorReport::WriteText(QIODevice& out) const {
    for (const DoctorCheck& c : checks_) {
        QString line = (c.ok ? QStringLiteral("✓ ") : QStringLiteral("✗ ")) + c.what;
        if (!c.detail.isEmpty())
            line += QStringLiteral(": ") + c.detail;
        out.write(line.toUtf8() + '\n');
    }
    const int bad = failed();
    // For example, 12 checks with 2 failures print "2 of 12 checks failed", and no checks at all
    // prints "all 0 checks passed".
    const QString summary =
        bad == 0 ? QStringLiteral("all %1 checks passed").arg(checks_.size())
                 : QStringLiteral("%1 of %2 checks failed").arg(bad).arg(checks_.size());
    out.write(summary.toUtf8() + '\n');
}

void DoctorReport::WriteJson(QIODevice& out, const QString& launcher) const {
    QJsonArray checks;
    for (const DoctorCheck& c : checks_)
        checks << QJsonObject{{"check", c.what}, {"ok", c.ok}, {"detail", c.detail}};
    // passed is computed as total minus failed, so the two always add up to the number of checks.
    const QJsonObject root{{"launcher", launcher},
                           {"checks", checks},
                           {"passed", int(checks_.size()) - failed()},
                           {"failed", failed()}};
    out.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
}

}  // namespace ostra::pack
