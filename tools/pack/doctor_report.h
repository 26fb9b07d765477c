// Doctor's findings: one line per check (✓ or ✗, what was checked, the result or the cause),
// then a summary; or the same as one JSON object for scripts.
#pragma once

#include <QIODevice>
#include <QList>
#include <QString>

namespace ostra::pack {

struct DoctorCheck {
    QString what;  // "mod list http://host/gsl/auth/mod_list_auth/m.json"
    bool ok = false;
    QString detail;  // what was found, or why it fails
};

class DoctorReport {
  public:
    void Pass(const QString& what, const QString& detail = {}) {
        checks_ << DoctorCheck{what, true, detail};
    }
    void Fail(const QString& what, const QString& cause) {
        checks_ << DoctorCheck{what, false, cause};
    }
    // Pass or fail on `cause` being empty.
    void Check(const QString& what, const QString& cause, const QString& passDetail = {}) {
        cause.isEmpty() ? Pass(what, passDetail) : Fail(what, cause);
    }

    int failed() const;
    const QList<DoctorCheck>& checks() const { return checks_; }

    void WriteText(QIODevice& out) const;
    void WriteJson(QIODevice& out, const QString& launcher) const;

  private:
    QList<DoctorCheck> checks_;
};

}  // namespace ostra::pack
