// A launcher composed with --account-host sends its logins to that service, not to the build's.
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "pack_run.h"

#include "appendix/exe_appendix.h"
#include "core/client_app.h"
#include "devserver/account_service_server.h"
#include "devserver/served_on_loopback.h"
#include "support/fake_clock.h"
#include "support/recording_prompt.h"
#include "support/recording_view.h"
#include "support/temp_dir.h"

using namespace ostra;

TEST(OperatorAccountHost, AComposedLauncherLogsInAtItsOwnAccountService) {
    test::TempDir tmp;
    test::UserFolders folders(tmp.path());
    // Serves one real account over loopback. A port above zero means the server is listening
    // before anything is composed.
    devserver::ServedOnLoopback<devserver::AccountService> accounts(QJsonDocument::fromJson(R"({
      "accounts": [{"username": "alice", "password": "s3cret", "is_real": 1}]
    })")
                                                                        .object());
    ASSERT_GT(accounts.port(), 0);
    const QString launcher = tmp.file("game/ostra");
    QDir().mkpath(tmp.file("game"));
    // Compose writes the account host into the launcher's appended config record, next to the
    // title and server list setting.
    const test::PackRun composed = test::RunPackCommand(
        {"compose", "--image", tmp.write("image", QByteArray(2000, 'I')), "--config",
         tmp.write("c.json", R"({"sTitle": "账号", "ServerListURL": "local"})"), "--account-host",
         accounts.base() + "/", "-o", launcher});
    ASSERT_EQ(composed.code, 0) << composed.err.toStdString();

    // The record is read back from the composed file, so the app below sees exactly what an
    // operator's launcher carries.
    const auto record = appendix::ExeAppendix(launcher).ReadConfigRecord();
    ASSERT_TRUE(record);
    test::FakeClock clock;
    platform::QtHttpClient http;
    test::RecordingPrompt prompt;
    test::RecordingView view;
    // The record supplier hands the app a copy of that record each time it is called.
    core::ClientAppServices services{&clock, &http, &prompt, [&] { return *record; },
                                     &catalogue::StartServerListDownload};
    // The registry file, desktop folder and executable path all point into the temporary folder,
    // so the flow writes nothing outside it.
    services.registryFile = tmp.file("registry.ini");
    services.desktopFolder = tmp.file("Desktop");
    services.executablePath = launcher;  // no accountHost given: the launcher's block decides
    services.clientRunAtStartup = false;
    core::TuClientApp app(services);
    app.SetView(&view);

    // A non-empty token shows the login succeeded. The service log naming alice shows that this
    // loopback service handled it.
    app.LoginFlow().LoginParam(QStringLiteral("alice"), QStringLiteral("s3cret"));
    EXPECT_FALSE(app.State().login.g_sToken.isEmpty());
    EXPECT_TRUE(accounts.service().Log().join('\n').contains("alice"))
        << accounts.service().Log().join('\n').toStdString();
}
