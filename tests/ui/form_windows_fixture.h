// What the dialog tests share: the real controller with the reference account service on
// 127.0.0.1, a plain main window at a known place as its view, the launcher's dialogs made as
// the application makes them, and a way to act on a modal window while it is up.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "catalogue/list_service.h"
#include "core/client_app.h"
#include "devserver/account_service_server.h"
#include "devserver/http_server.h"
#include "support/fake_clock.h"
#include "support/recording_prompt.h"
#include "support/temp_dir.h"
#include "ui/forms/account_form_windows.h"
#include "ui/forms/setting_form.h"
#include "ui/main_form.h"
#include "ui/main_form_view.h"
#include "ui/ui_test_support.h"

namespace ostra::test {

class FormWindowsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folders_.emplace(tmp_.path());
        accounts_ = std::make_unique<devserver::AccountService>(QJsonDocument::fromJson(R"({
          "accounts": [{"username": "alice", "password": "pw-alice"}]})")
                                                                    .object());
        accounts_->Register(server_.server());
        ASSERT_GT(server_.Start(), 0);
        accounts_->SetBase(server_.base());
        record_.sTitle = QStringLiteral("窗口测试");
        core::ClientAppServices services;
        services.clock = &clock_;
        services.http = &http_;
        services.prompt = &prompt_;
        services.readConfigRecord = [this] { return record_; };
        services.downloadServerList = &catalogue::StartServerListDownload;
        services.executablePath = tmp_.write("launcher/ostra", "launcher");
        services.registryFile = tmp_.file("registry.ini");
        services.desktopFolder = tmp_.file("Desktop");
        services.clientRunAtStartup = false;
        services.accountHost = server_.base();
        app_ = std::make_unique<core::TuClientApp>(services);

        // A bare main window: the placement only needs its frame.
        main_ = std::make_unique<ui::TMainForm>(nullptr, &display_);
        main_->setGeometry(100, 100, 867, 461);
        app_->SetView(&main_->View());
        account::TAccountForms& forms = app_->AccountForms();
        host_ = std::make_unique<ui::TAccountFormWindows>(forms, main_.get());
        host_->FRMChangePWD = new ui::TFRMChangePWD(forms.ChangePassword(), main_.get());
        setting_ = new ui::TFrmSetting(app_->GameSettings(), modes_, main_.get());
        main_->FrmSetting = setting_;
        host_->frmGetBackPwd = new ui::TfrmGetBackPwd(forms.GetBackPassword(), main_.get());
        host_->FrmNewAccount = new ui::TFrmNewAccount(forms.NewAccount(), main_.get());
        host_->FrmPhoneRegAccount =
            new ui::TFrmPhoneRegAccount(forms.PhoneRegAccount(), main_.get());
        main_->AccountForms = host_.get();
    }
    void TearDown() override {
        main_.reset();
        host_.reset();
        app_.reset();
        folders_.reset();
    }

    // Runs `act` on the modal window once it is up, then closes it if `act` left it open, so
    // no test waits on a window.
    static void OnModal(std::function<void(QDialog&)> act) {
        QTimer::singleShot(0, [act = std::move(act)] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "no modal window is up";
                return;
            }
            act(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
    }

    // The titles and texts of the boxes shown since the last call, "title/text" each.
    QStringList TakeBoxes() {
        QStringList boxes;
        for (const PromptRecord& box : prompt_.boxes) boxes << box.title + u'/' + box.text;
        prompt_.boxes.clear();
        return boxes;
    }

    // The name of the control the window's focus is on.
    static QString FocusName(const QWidget& window) {
        const QWidget* w = window.focusWidget();
        return w ? w->objectName() : QString();
    }

    TempDir tmp_;
    std::optional<test::UserFolders> folders_;
    devserver::HttpServer server_;
    std::unique_ptr<devserver::AccountService> accounts_;
    FakeClock clock_;
    platform::QtHttpClient http_;
    RecordingPrompt prompt_;
    appendix::TLauncherConfig record_;
    std::unique_ptr<core::TuClientApp> app_;
    FixedDisplay display_{32};
    QList<QSize> modes_{{1920, 1080}, {1280, 720}, {800, 600}, {1280, 720}, {640, 480}};
    std::unique_ptr<ui::TMainForm> main_;
    std::unique_ptr<ui::TAccountFormWindows> host_;
    ui::TFrmSetting* setting_ = nullptr;
};

}  // namespace ostra::test
