// The request catalogue: every operation's path, failure title, outer parameters as sent and
// extension members in order, and the values that depend on the state.
#include <gtest/gtest.h>

#include "account/account_requests.h"
#include "account_fixture.h"

using namespace ostra;
using namespace ostra::account;

namespace {

// Collects the name part of each "name=value" line in order, so the names and their order can be
// compared without the values.
QStringList Names(const QStringList& lines) {
    QStringList names;
    for (const QString& line : lines) names << SplitParam(line).first;
    return names;
}

// Returns the value of the first line with that name; the "<absent>" marker tells a missing member
// apart from an empty value.
QString Value(const QStringList& lines, const QString& name) {
    for (const QString& line : lines)
        if (SplitParam(line).first == name)
            return SplitParam(line).second;
    return QStringLiteral("<absent>");
}

// The device block's member names in order; every request's extension lists its own members, then
// these.
const QStringList kDevice = {"sdk_app_id", "sdk_app_key", "sdk_channel", "width",   "height",
                             "os",         "device_id",   "model",       "sdk_ver", "app_ver"};

// Gives one operation's expected path, failure title, outer names, own extension names, and the
// names that follow the device block.
struct CatalogueRow {
    TAccountRequest request;
    const char* path;
    const char* title;
    QStringList outer;  // as sent, before sign
    QStringList ext;    // own members; the device block follows
    // Only the login row puts a member (event) after the device block.
    QStringList afterDevice;
};

}  // namespace

TEST(AccountCatalogue, EveryOperationAsSent) {
    state::TLauncherState s = test::SampleState();
    // With a phone token set, the login extension gains a token member, unlike the tokenless case
    // checked later.
    s.login.g_sPhoneToken = "ptok";
    const TAccountRequests q(s);
    // The outer names are listed in sorted order, as SignParams produces them. The two third-party
    // login rows have an empty failure title and an extension made of the device block alone.
    const CatalogueRow rows[] = {
        {q.Login("a", "p"),
         "/v1/login",
         "登录失败",
         {"code_type", "cpgameid", "ext", "password", "platform", "subject", "username",
          "yx_extend"},
         {"game_id", "server_id", "agent_id", "place_id", "promote_id", "token"},
         {"event"}},
        {q.ThirdLoginUrl(kThirdLoginWeiXin),
         "/v1/get_third_login_url",
         "",
         {"agent_id", "cpgameid", "ext", "game_id", "place_id", "platform", "promote_id",
          "server_id", "subject", "third_login_type", "yx_extend"},
         {},
         {}},
        {q.ThirdLoginResult("k"),
         "/v1/get_third_login_result",
         "",
         {"agent_id", "cpgameid", "ext", "game_id", "platform", "query_key", "server_id", "subject",
          "yx_extend"},
         {},
         {}},
        {q.PhoneCode(kPhoneCodeLogin, "138"),
         "/v1/phone_code",
         "手机验证码",
         {"cpgameid", "ext", "game_id", "platform", "subject", "yx_extend"},
         {"type", "code_type", "phone"},
         {}},
        {q.PhoneRegister("138", "c", "", "pw", "", ""),
         "/v1/reg",
         "手机注册账号失败",
         {"cpgameid", "ext", "password", "phone", "platform", "reg_pwd", "subject", "username",
          "yx_extend"},
         {"game_id", "server_id", "agent_id", "truename", "id_card", "place_id", "promote_id",
          "sessionid", "token", "type"},
         {}},
        {q.AccountRegister("u", "p", "n", "id", "q", "a"),
         "/v1/reg",
         "注册失败",
         {"agreement", "cpgameid", "ext", "password", "platform", "sdkAppid", "subject", "username",
          "yx_extend"},
         {"game_id", "server_id", "agent_id", "truename", "id_card", "question", "answer",
          "place_id", "promote_id", "type"},
         {}},
        {q.ChangePassword("u", "n1", "n2", "old"),
         "/v1/edit_user",
         "用户修改密码",
         {"cpgameid", "ext", "platform", "subject", "username", "yx_extend"},
         {"code", "password", "repassword"},
         {}},
        {q.RealName("n", "id"),
         "/v1/bind_name",
         "实名认证",
         {"cpgameid", "ext", "game_id", "id_card", "platform", "small_id", "subject", "truename",
          "userid", "yx_extend"},
         {"device_name", "equipment_num", "token", "sessionid", "place_id", "promote_id",
          "game_name", "username"},
         {}},
    };
    for (const CatalogueRow& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(row.request.path, row.path);
        EXPECT_EQ(row.request.failureTitle, QString::fromUtf8(row.title));
        // The sign line is always the last outer line.
        EXPECT_EQ(Names(row.request.params), row.outer + QStringList{"sign"});
        EXPECT_EQ(Names(row.request.ext), row.ext + kDevice + row.afterDevice);
        // ext carries exactly the extension's lines.
        EXPECT_EQ(Value(row.request.params, "ext"), Base64Utf8(ParamsToJson(row.request.ext)));
    }
}

// SampleState's fields are changed first; where a single value matters, it is checked by name with
// Value.
TEST(AccountCatalogue, ValuesThatDependOnTheState) {
    state::TLauncherState s = test::SampleState();
    s.login.g_sCodeType = "sms";
    s.login.g_sExtUid = "10001";
    s.login.g_sAccount = "alice";
    s.login.g_sSessionId = "sess";
    const TAccountRequests q(s);

    // No phone token: no token member; password login until the switch says otherwise.
    TAccountRequest login = q.Login("a", "p");
    EXPECT_FALSE(Names(login.ext).contains("token"));
    EXPECT_EQ(Value(login.ext, "event"), "password");
    EXPECT_EQ(Value(login.params, "code_type"), "sms");
    EXPECT_EQ(Value(login.ext, "server_id"), "12");
    // q was built before these assignments and still sees them, so the requests read the state
    // when each one is built.
    s.login.g_boLoginByPassword = false;
    s.login.g_sPhoneToken = "ptok";
    login = q.Login("a", "p");
    EXPECT_EQ(Value(login.ext, "event"), "phone");
    EXPECT_EQ(Value(login.ext, "token"), "ptok");

    EXPECT_EQ(Value(q.ThirdLoginUrl(kThirdLoginQQ).params, "third_login_type"), "qq");
    // A type number without a known name leaves the third_login_type member out instead of sending
    // an empty one.
    EXPECT_FALSE(Names(q.ThirdLoginUrl(3).params).contains("third_login_type"));

    // The register code kind puts "1" in both type and code_type; the phone number goes in as
    // given.
    const TAccountRequest code = q.PhoneCode(kPhoneCodeRegister, "13800000000");
    EXPECT_EQ(Value(code.ext, "type"), "1");
    EXPECT_EQ(Value(code.ext, "code_type"), "1");
    EXPECT_EQ(Value(code.ext, "phone"), "13800000000");

    // The code travels as password, the chosen password as reg_pwd.
    const TAccountRequest phoneReg = q.PhoneRegister("13800000000", "123456", "", "pw", "", "");
    EXPECT_EQ(Value(phoneReg.params, "password"), "123456");
    EXPECT_EQ(Value(phoneReg.params, "reg_pwd"), "pw");
    EXPECT_EQ(Value(phoneReg.ext, "sessionid"), "sess");
    // Phone registration sends type 2, while account registration below sends type 1.
    EXPECT_EQ(Value(phoneReg.ext, "type"), "2");

    // The two names that are spelled their own way.
    const TAccountRequest reg = q.AccountRegister("u", "p", "n", "id", "q", "a");
    EXPECT_EQ(Value(reg.params, "sdkAppid"), "app1");
    EXPECT_EQ(Value(reg.params, "agreement"), "1");
    EXPECT_EQ(Value(reg.ext, "type"), "1");
    const TAccountRequest real = q.RealName("n", "id");
    // userid comes from g_sExtUid and the extension's username from g_sAccount, not from the
    // arguments.
    EXPECT_EQ(Value(real.params, "userid"), "10001");
    EXPECT_EQ(Value(real.ext, "game_name"), QStringLiteral("奥斯特拉"));
    EXPECT_EQ(Value(real.ext, "username"), "alice");
    EXPECT_EQ(Value(real.ext, "equipment_num"), "2147154419");

    // The old password travels as code.
    const TAccountRequest change = q.ChangePassword("u", "new1", "new2", "old");
    EXPECT_EQ(Value(change.ext, "code"), "old");
    EXPECT_EQ(Value(change.ext, "password"), "new1");
    EXPECT_EQ(Value(change.ext, "repassword"), "new2");

    // mid(6) skips the first six of the ten device members, leaving device_id, model, sdk_ver and
    // app_ver.
    const QStringList device = q.DeviceBlock();
    EXPECT_EQ(device.mid(6), QStringList({"device_id=0123456789abcdef0123456789abcdef", "model=pc",
                                          "sdk_ver=1.0.0", "app_ver=23.7.21.0"}));
    EXPECT_EQ(Value(device, "os"), "Microsoft Windows 7 Service Pack 1");
    EXPECT_EQ(std::size(kAccountPaths), 12u);
}
