// What the account tests share: a launcher state with every value the requests read, and the
// reference account service running in-process on 127.0.0.1 with the account flows around it.
#pragma once

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "account/account_forms.h"
#include "account/account_operations.h"
#include "account/account_service.h"
#include "account/login_flow.h"
#include "devserver/account_service_server.h"
#include "devserver/http_server.h"
#include "state/launcher_state.h"
#include "support/fake_clock.h"
#include "support/recording_prompt.h"
#include "support/recording_view.h"

namespace ostra::test {

// The real transfer, with a hook that runs once inside the next post, as a timer that fires
// while the transfer's event loop runs would.
class HookedHttp : public platform::IHttpClient {
  public:
    platform::HttpResult Get(const QUrl& url, const platform::HttpOptions& o) override {
        return real_.Get(url, o);
    }
    platform::HttpResult PostForm(const QUrl& url, const QByteArray& body,
                                  const platform::HttpOptions& o) override {
        if (duringPost)
            std::exchange(duringPost, {})();
        return real_.PostForm(url, body, o);
    }
    std::function<void()> duringPost;

  private:
    platform::QtHttpClient real_;
};

inline state::TLauncherState SampleState() {
    state::TLauncherState s;
    auto& c = s.g_ConfigRecord;
    c.sPlatform = "3";
    c.sCpGameId = "1001";
    c.sSubject = "ostra";
    c.sGameId = "77";
    c.sAgentId = "5";
    c.sPlaceId = "9";
    c.sPromoteId = "0";
    c.sSdkAppId = "app1";
    c.sSdkAppKey = "key&=1";
    c.sSdkChannel = "ch";
    c.sAppName = QStringLiteral("奥斯特拉");
    s.selection.g_nServerId = 12;
    s.settings.g_nResolutionWidth = 1280;
    s.settings.g_nResolutionHeight = 720;
    s.machine = {"Microsoft Windows 7 Service Pack 1", "0123456789abcdef0123456789abcdef", "HOST",
                 "2147154419"};
    return s;
}

// Accounts of the reference service: alice logs in straight into the game; bob has not
// verified his name and is sent to a page; carol has not either and gets the form.
inline const char* kAccountData = R"({
  "accounts": [
    {"username": "alice", "password": "pw-alice", "phone": "13800000001"},
    {"username": "bob", "password": "pw-bob", "is_real": 0, "real_url": "https://real.example/verify"},
    {"username": "carol", "password": "pw-carol", "is_real": 0}
  ]
})";

class AccountServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server_ = std::make_unique<devserver::AccountService>(
            QJsonDocument::fromJson(kAccountData).object());
        server_->Register(http_.server());
        ASSERT_GT(http_.Start(), 0);
        server_->SetBase(http_.base());
        service_ = std::make_unique<account::TAccountService>(client_, prompt_, state_.login,
                                                              http_.base());
        account::TLoginHooks hooks;
        hooks.startGame = [this] { ++gamesStarted; };
        hooks.showRealNameForm = [this] {
            ++realNameForms;
            if (forms_)
                forms_->ShowRealNameForm();
        };
        hooks.openUrl = [this](const QString& url) { opened << url; };
        hooks.setPhoneTimer = [this](bool on) { phoneTimer = on; };
        hooks.setQueryTimer = [this](bool on) { queryTimer = on; };
        login_ =
            std::make_unique<account::TLoginFlow>(state_, prompt_, view_, clock_, *service_, hooks);
        operations_ = std::make_unique<account::TAccountOperations>(state_, prompt_, *service_);
        forms_ = std::make_unique<account::TAccountForms>(state_, prompt_, view_, clock_, *service_,
                                                          *login_, *operations_);
    }

    // Requests the service answered on a path.
    int Requests(const QString& path) const {
        int n = 0;
        for (const QString& line : server_->Log()) n += line.startsWith(path + u' ') ? 1 : 0;
        return n;
    }
    QStringList BoxTexts() const {
        QStringList texts;
        for (const auto& box : prompt_.boxes) texts << box.text;
        return texts;
    }

    state::TLauncherState state_ = SampleState();
    devserver::HttpServer http_;
    std::unique_ptr<devserver::AccountService> server_;
    HookedHttp client_;
    RecordingPrompt prompt_;
    RecordingView view_;
    FakeClock clock_;
    std::unique_ptr<account::TAccountService> service_;
    std::unique_ptr<account::TLoginFlow> login_;
    std::unique_ptr<account::TAccountOperations> operations_;
    std::unique_ptr<account::TAccountForms> forms_;

    int gamesStarted = 0;
    int realNameForms = 0;
    QStringList opened;
    bool phoneTimer = false;
    bool queryTimer = false;
};

}  // namespace ostra::test
