// The operators' examples (examples/classic, examples/unity) composed as they stand and checked
// with doctor against ostra-devserver, the way docs/operators.md tells an operator to try them:
// only the services' addresses change, to the ports this run was given.
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include "pack_run.h"

#include "support/temp_dir.h"

using namespace ostra;

namespace {

// ostra-devserver run as a program; stopped when this goes.
class Devserver {
  public:
    explicit Devserver(const QStringList& args) {
        process_.setProgram(test::ProgramPath(QStringLiteral("ostra-devserver")));
        process_.setArguments(args);
        // Starts asynchronously; Address is what waits for the program's output.
        process_.start();
    }
    // Asks the program to stop, kills it if it has not exited within 5 seconds, then waits again
    // so it is gone before the object is.
    ~Devserver() {
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(5000);
    }

    // The address the program printed for `kind` ("list", "account", "files", "game").
    QString Address(const QString& kind) {
        // Up to 100 rounds of at most 100 ms each, about ten seconds. Each round rescans all
        // output gathered so far, since a line may arrive split across reads.
        for (int i = 0; i < 100; ++i) {
            for (const QString& line : QString::fromUtf8(output_).split(u'\n'))
                if (line.startsWith(kind + u' '))
                    return line.mid(kind.size() + 1).trimmed();
            // Gives up early only when nothing arrived and the program is no longer running.
            if (!process_.waitForReadyRead(100) && process_.state() != QProcess::Running)
                break;
            output_ += process_.readAllStandardOutput();
        }
        ADD_FAILURE() << "ostra-devserver printed no " << kind.toStdString()
                      << " address: " << output_.toStdString()
                      << process_.readAllStandardError().toStdString();
        // After the failure is recorded, an empty result lets callers stop through their own
        // ASSERT on emptiness.
        return {};
    }

  private:
    QProcess process_;
    QByteArray output_;
};

QByteArray Replaced(QByteArray text, const QList<std::pair<QByteArray, QByteArray>>& pairs) {
    // Every occurrence of each text is replaced, with the pairs applied in order.
    for (const auto& [from, to] : pairs) text.replace(from, to);
    return text;
}

void CheckExample(const QString& name, const QStringList& packages) {
    SCOPED_TRACE(name.toStdString());
    test::TempDir dir;
    const QString site = dir.file("site/" + name);
    QDir().mkpath(site);
    // Each package's content is its own name, enough for publish to sign and for doctor to fetch.
    for (const QString& package : packages)
        dir.write("site/" + name + "/" + package, package.toUtf8());
    dir.write("site/" + name + "/notice.html", "<html>公告</html>");
    dir.write("site/" + name + "/home.html", "<html>主页</html>");
    ASSERT_EQ(test::RunPackCommand({"keygen", "-o", dir.file("operator")}).code, 0);
    const test::PackRun published = test::RunPackCommand(
        {"publish", "--key", dir.file("operator.key"), "--version", "1.0.0", site});
    ASSERT_EQ(published.code, 0) << published.err.toStdString();

    // One program serves accounts, files and the game. The list service needs a second one,
    // because its data must first hold the files address and the game port.
    Devserver services({"--account", "--files", dir.file("site"), "--game"});
    const QByteArray files = services.Address("files").toUtf8();
    const QByteArray account = services.Address("account").toUtf8();
    // section takes the text after the first colon, so an address host:port yields port.
    const QByteArray gamePort = services.Address("game").section(u':', 1).toUtf8();
    ASSERT_FALSE(files.isEmpty() || account.isEmpty() || gamePort.isEmpty());
    const QString example = test::SourcePath("examples/" + name);
    const QString listData =
        dir.write("list-service.json", Replaced(test::ReadFile(example + "/list-service.json"),
                                                {{"http://127.0.0.1:18080", files},
                                                 {"\"port\": 7001", "\"port\": " + gamePort},
                                                 {"\"p\": 7001", "\"p\": " + gamePort}}));
    Devserver list({"--list", listData});
    const QByteArray listBase = list.Address("list").toUtf8();
    ASSERT_FALSE(listBase.isEmpty());
    const QString config = dir.write(
        "config.json",
        Replaced(test::ReadFile(example + "/config.json"), {{"http://127.0.0.1:18070", listBase},
                                                            {"http://127.0.0.1:18090", account},
                                                            {"http://127.0.0.1:18080", files}}));

    const QString launcher = dir.file("launcher");
    const test::PackRun composed = test::RunPackCommand(
        {"compose", "--image", dir.write("image", QByteArray(4096, 'I')), "--config", config,
         "--update-key", dir.file("operator.pub"), "-o", launcher});
    ASSERT_EQ(composed.code, 0) << composed.err.toStdString();
    // --deep includes the content checks; a 5-second timeout leaves room for the separately
    // started services.
    const test::PackRun doctor =
        test::RunPackCommand({"doctor", launcher, "--deep", "--timeout", "5"});
    EXPECT_EQ(doctor.code, 0) << doctor.out.toStdString() << doctor.err.toStdString();
    EXPECT_TRUE(doctor.out.contains("all ")) << doctor.out.toStdString();
    EXPECT_TRUE(doctor.out.contains("✓ game server")) << doctor.out.toStdString();
}

}  // namespace

TEST(Examples, ClassicComposesAndPassesDoctor) {
    CheckExample("classic", {"mod_devo.zip", "mod_devo_patch.zip"});
}

TEST(Examples, UnityComposesAndPassesDoctor) {
    CheckExample("unity", {"hyOstra3D.zip", "mod_devo_patch.zip", "readme.txt"});
}
