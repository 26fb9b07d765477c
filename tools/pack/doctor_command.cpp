// ostra-pack doctor LAUNCHER [--deep] [--json] [--timeout SECONDS]: reads the launcher's record,
// key and account host, then walks what a player's launcher will do against the deployment it
// points at, from the operator's machine and changing nothing.
#include <QIODevice>

#include "account/account_params.h"
#include "appendix/exe_appendix.h"
#include "appendix/operator_block.h"
#include "appendix/record_check.h"
#include "appendix/update_signature.h"
#include "pack/arguments.h"
#include "pack/doctor_walk.h"
#include "pack/pack_cli.h"

namespace ostra::pack {

// Pulls out the two flags, then parses --timeout and the one launcher path. It reads the record
// and the operator block into a shared DoctorContext and records the launcher's own check. The
// five checks then run in a fixed order, each writing into the same report through the context.
// The exit code is fault when any check failed.
int RunDoctor(const QStringList& args, Streams io) {
    auto usage = [&](const QString& message) {
        io.err.write("ostra-pack doctor: " + message.toUtf8() +
                     "\nusage: ostra-pack doctor LAUNCHER [--deep] [--json] [--timeout SECONDS]\n");
        return kExitUsage;
    };
    QStringList words;
    bool deep = false, json = false;
    // --deep and --json take no value and are removed first; Arguments would reject them as
    // unknown options.
    for (const QString& arg : args) {
        if (arg == u"--deep")
            deep = true;
        else if (arg == u"--json")
            json = true;
        else
            words << arg;
    }
    Arguments a(words, {"--timeout"});
    if (!a.ok())
        return usage(a.error());
    if (a.positional().size() != 1)
        return usage(QStringLiteral("give one launcher file"));
    DoctorContext c;
    if (a.has("--timeout")) {
        bool number = false;
        const double seconds = a.value("--timeout").toDouble(&number);
        // Fractions are allowed, e.g. "2.5" gives 2500 ms; "0", "-1" and "601" are refused.
        if (!number || seconds <= 0 || seconds > 600)
            return usage(QStringLiteral("--timeout takes seconds, more than 0 and at most 600"));
        c.limits.timeoutMs = int(seconds * 1000);
    }
    const QString path = a.positional().first();
    appendix::ExeAppendix file(path);
    QString error;
    const auto record = file.ReadConfigRecord(&error);
    if (!record)
        return usage(QStringLiteral("%1: %2").arg(path, error));

    DoctorReport report;
    c.record = *record;
    c.deep = deep;
    c.report = &report;
    const appendix::OperatorBlockRead op = appendix::ReadOperatorBlock(file);
    // The build's default host is used when the block could not be read or names no host.
    c.accountHost = op.error.isEmpty() && !op.block.accountHost.isEmpty()
                        ? op.block.accountHost
                        : account::DefaultAccountHost();
    // Refusals are judged with the block's host as read, possibly empty, not the fallback chosen
    // above.
    const QStringList refusals = appendix::RecordRefusals(c.record, op.block.accountHost);
    // The second argument carries the refusals joined by "; " or, when there are none, the
    // operator block's read error.
    report.Check(QStringLiteral("launcher %1").arg(path),
                 refusals.isEmpty() ? op.error : refusals.join(QStringLiteral("; ")),
                 QStringLiteral("\"%1\", account host %2 (%3), %4")
                     .arg(c.record.sTitle, c.accountHost,
                          op.block.accountHost.isEmpty() ? QStringLiteral("the build's")
                                                         : QStringLiteral("operator block"),
                          appendix::NamesUpdateKey(c.record.sUpdateKey)
                              ? QStringLiteral("signed updates only")
                              : QStringLiteral("no update key: updates are taken unsigned")));

    CheckLists(c);
    CheckGameServers(c);
    CheckUpdates(c);
    CheckPages(c);
    CheckAccountService(c);

    if (json)
        report.WriteJson(io.out, path);
    else
        report.WriteText(io.out);
    // The exit code is kExitOk only when no check in the report failed; the report is written
    // either way.
    return report.failed() == 0 ? kExitOk : kExitFault;
}

}  // namespace ostra::pack
