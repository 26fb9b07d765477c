/*
 * Builds one of the launcher's dialogs offscreen and grabs it into an image. kForms pairs each
 * accepted name with a maker that constructs that dialog over a TuClientApp. RenderableForms lists
 * those names in table order, and RenderForm looks one up. RenderForm then points the per-user
 * folders at a temporary folder, wires the app's services, and makes, shows and grabs the dialog.
 * Its locals are destroyed in reverse order, so the dialog goes first, then the app, and the
 * environment is restored last.
 */
#include "pack/render/skin_render_forms.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>

#include "core/client_app.h"
#include "platform/clock.h"
#include "platform/http_client.h"
#include "ui/forms/password_windows.h"
#include "ui/forms/registration_windows.h"
#include "ui/forms/setting_form.h"
#include "ui/qt_prompt.h"

namespace ostra::pack {

namespace {

using Maker = std::function<QWidget*(core::TuClientApp&, QWidget*)>;

struct Form {
    const char* name;
    Maker make;
};

// Names match case-sensitively. The lookup scans the whole table without stopping, so a later
// entry with the same name would win.
const Form kForms[] = {
    {"TFrmSetting",
     [](core::TuClientApp& app, QWidget* parent) -> QWidget* {
         return new ui::TFrmSetting(app.GameSettings(), {}, parent);
     }},
    {"TFrmNewAccount",
     [](core::TuClientApp& app, QWidget* parent) -> QWidget* {
         return new ui::TFrmNewAccount(app.AccountForms().NewAccount(), parent);
     }},
    {"TFrmPhoneRegAccount",
     [](core::TuClientApp& app, QWidget* parent) -> QWidget* {
         return new ui::TFrmPhoneRegAccount(app.AccountForms().PhoneRegAccount(), parent);
     }},
    {"TFRMChangePWD",
     [](core::TuClientApp& app, QWidget* parent) -> QWidget* {
         return new ui::TFRMChangePWD(app.AccountForms().ChangePassword(), parent);
     }},
    {"TfrmGetBackPwd",
     [](core::TuClientApp& app, QWidget* parent) -> QWidget* {
         return new ui::TfrmGetBackPwd(app.AccountForms().GetBackPassword(), parent);
     }},
};

// Points the per-user folders at a temporary folder while it lives.
class ScratchHome {
  public:
    // Each variable is saved with whether it was set, so that an unset one is unset again rather
    // than left empty; all six point at the same temporary path.
    ScratchHome() {
        for (const char* name : kNames) {
            saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qputenv(name, QFile::encodeName(dir_.path()));
        }
    }
    ~ScratchHome() {
        // Runs before dir_ is destroyed, so the variables stop naming the folder before it is
        // removed.
        for (const Saved& s : saved_) s.set ? qputenv(s.name, s.value) : qunsetenv(s.name);
    }

  private:
    static constexpr const char* kNames[] = {"HOME",          "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                             "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "TMPDIR"};
    struct Saved {
        const char* name;
        QByteArray value;
        bool set;
    };
    // Declared before saved_, so it already exists when the constructor body reads its path.
    QTemporaryDir dir_;
    std::vector<Saved> saved_;
};

}  // namespace

QStringList RenderableForms() {
    QStringList names;
    for (const Form& f : kForms) names << QLatin1String(f.name);
    return names;
}

std::optional<QImage> RenderForm(const QString& name, QWidget* mainWindow) {
    const Form* form = nullptr;
    for (const Form& f : kForms)
        if (name == QLatin1String(f.name))
            form = &f;
    if (!form)
        return std::nullopt;
    // Declared first so it outlives the app and the dialog, which may read these folders while
    // they are torn down.
    ScratchHome home;
    platform::SystemClock clock;
    platform::QtHttpClient http;
    ui::QtPrompt prompt(mainWindow);
    core::ClientAppServices services;
    services.clock = &clock;
    services.http = &http;
    services.prompt = &prompt;
    // An empty config record, so no settings from the operator's own launcher reach the preview.
    services.readConfigRecord = [] { return appendix::TLauncherConfig(); };
    services.executablePath = QCoreApplication::applicationFilePath();
    services.clientRunAtStartup = false;
    core::TuClientApp app(services);
    std::unique_ptr<QWidget> dialog(form->make(app, mainWindow));
    dialog->show();
    // Lets the show and layout events run before the grab, so the image has the dialog's final
    // size and contents.
    QCoreApplication::processEvents();
    QImage shot = dialog->grab().toImage();
    // Deleted here, while the app it was built over is still alive.
    dialog.reset();
    return shot;
}

}  // namespace ostra::pack
