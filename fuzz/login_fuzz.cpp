// Login replies as the login flows handle them: the reply to a password login, to a QR-login
// result poll, to a phone-code request and to the QR address request, each read through the
// account service's envelope, with the boxes and hooks of a launcher around them.
#include "account/login_flow.h"
#include "fuzz_support.h"
#include "scripted_http.h"
#include "support/fake_clock.h"
#include "support/recording_prompt.h"
#include "support/recording_view.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ostra::fuzz::EnsureApplication();
    using namespace ostra;
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    // The same reply to every request.
    fuzz::ScriptedHttp http({body, body, body, body});
    state::TLauncherState state;
    test::RecordingPrompt prompt;
    test::RecordingView view;
    test::FakeClock clock;
    account::TAccountService service(http, prompt, state.login, QStringLiteral("http://127.0.0.1"));
    account::TLoginHooks hooks;
    hooks.startGame = [] {};
    hooks.showRealNameForm = [] {};
    hooks.openUrl = [](const QString&) {};
    account::TLoginFlow flow(state, prompt, view, clock, service, hooks);
    flow.LoginParam(QStringLiteral("player"), QStringLiteral("secret"));
    state.login.g_sQueryKey = QStringLiteral("key");
    flow.LoginQueryQQandWXQuery();
    flow.PhoneCodeParam(account::kPhoneCodeLogin, QStringLiteral("13800000000"));
    flow.LoginQueryQQandWXUrl(1);
    return 0;
}
