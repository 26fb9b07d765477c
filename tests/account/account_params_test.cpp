// Parameter lists, extension, signature and form body, with signatures computed by hand.
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "account/account_params.h"
#include "account/account_requests.h"
#include "account/text_checks.h"
#include "account_fixture.h"

using namespace ostra;
using namespace ostra::account;

namespace {

// The expected ext value for the Login request built from SampleState. It is compared whole, so
// any change to the extension's members, their order or the sample state changes it.
const char* kLoginExt =
    "eyJnYW1lX2lkIjoiNzciLCJzZXJ2ZXJfaWQiOiIxMiIsImFnZW50X2lkIjoiNSIsInBsYWNlX2lkIjoiOSIsInByb21v"
    "dGVfaWQiOiIwIiwic2RrX2FwcF9pZCI6ImFwcDEiLCJzZGtfYXBwX2tleSI6ImtleSY9MSIsInNka19jaGFubmVsIjoi"
    "Y2giLCJ3aWR0aCI6IjEyODAiLCJoZWlnaHQiOiI3MjAiLCJvcyI6Ik1pY3Jvc29mdCBXaW5kb3dzIDcgU2VydmljZSBQ"
    "YWNrIDEiLCJkZXZpY2VfaWQiOiIwMTIzNDU2Nzg5YWJjZGVmMDEyMzQ1Njc4OWFiY2RlZiIsIm1vZGVsIjoicGMiLCJz"
    "ZGtfdmVyIjoiMS4wLjAiLCJhcHBfdmVyIjoiMjMuNy4yMS4wIiwiZXZlbnQiOiJwYXNzd29yZCJ9";

}  // namespace

// The input order does not matter: SignParams returns the lines sorted, with the sign line
// appended last.
TEST(AccountSigning, SignaturesComputedByHand) {
    // Sorted ignoring case, values joined unencoded, the secret right after the last line.
    EXPECT_EQ(SignParams({"b=x&y=z", "A=1", "ext=QQ=="}, "S"),
              QStringList({"A=1", "b=x&y=z", "ext=QQ==", "sign=59081ff7ef5826daf56b34b8b7927ca0"}));
    // Characters outside ASCII are signed as question marks.
    EXPECT_EQ(SignParams({QStringLiteral("x=1"), QStringLiteral("username=张三")}, "S").last(),
              "sign=e5276e67015ea5cf0f984b977c333626");
}

// The outer lines come out sorted by name, with the password kept unencoded in the signed list. In
// the body, FormBody encodes & as %26, = as %3D and the Chinese name as its UTF-8 bytes. The
// expected body keeps ext unchanged, so its value must hold none of the characters FormBody
// escapes, such as '+', '/' or '='.
TEST(AccountSigning, TheLoginRequestAsPostedAndItsBody) {
    state::TLauncherState s = test::SampleState();
    const TAccountRequest r =
        TAccountRequests(s).Login(QStringLiteral("张三a"), QStringLiteral("p&ss=word"));
    EXPECT_EQ(r.path, "/v1/login");
    EXPECT_EQ(r.failureTitle, "登录失败");
    const QString ext = QStringLiteral("ext=") + QLatin1String(kLoginExt);
    EXPECT_EQ(r.params,
              QStringList({"code_type=", "cpgameid=1001", ext, "password=p&ss=word", "platform=3",
                           "subject=ostra", QStringLiteral("username=张三a"),
                           "yx_extend=", "sign=bd2a8be46068075d9232acc92ddff0c4"}));
    EXPECT_EQ(FormBody(r.params),
              QByteArray("code_type=&cpgameid=1001&") + ext.toLatin1() +
                  "&password=p%26ss%3Dword&platform=3&subject=ostra&username=%E5%BC%A0%E4%B8%89a"
                  "&yx_extend=&sign=bd2a8be46068075d9232acc92ddff0c4");
}

// Because the signed line already holds %E5, the body encodes that percent sign again: %E5 becomes
// %25E5.
TEST(AccountSigning, TheRealNameIsEncodedOnceForTheSignatureAndAgainInTheBody) {
    state::TLauncherState s = test::SampleState();
    s.login.g_sExtUid = "10001";
    s.login.g_sSmallId = "s1";
    s.login.g_sToken = "tok";
    s.login.g_sAccount = "alice";
    const TAccountRequest r =
        TAccountRequests(s).RealName(QStringLiteral("张三"), QStringLiteral("110101199003070000"));
    EXPECT_TRUE(r.params.contains("truename=%E5%BC%A0%E4%B8%89"));
    EXPECT_EQ(r.params.last(), "sign=eb4ad1d818ab463e696001a70a09b806");
    EXPECT_TRUE(FormBody(r.params).contains("truename=%25E5%25BC%25A0%25E4%25B8%2589"));
}

// A line without '=' becomes a member with an empty value, and only the first '=' splits, so
// "kv=a=b" gives "a=b". Base64Utf8 keeps its padding ("YWI="). FormBody escapes '+', '/' and '='
// and writes a space as %20, while UrlEncode leaves '-', '.', '_' and '~' as they are.
TEST(AccountParams, ExtensionJsonBase64AndEncodings) {
    // Blanks, commas, quotes and "=" stay in their member; order follows the lines.
    const QString json =
        ParamsToJson({"os=Microsoft Windows 10 ", "list=a,b", "q=say \"hi\"", "kv=a=b", "bare"});
    EXPECT_EQ(
        json,
        R"({"os":"Microsoft Windows 10 ","list":"a,b","q":"say \"hi\"","kv":"a=b","bare":""})");
    EXPECT_TRUE(QJsonDocument::fromJson(json.toUtf8()).isObject());
    EXPECT_EQ(Base64Utf8(QStringLiteral("张三")), "5byg5LiJ");
    EXPECT_EQ(Base64Utf8("ab"), "YWI=");
    EXPECT_EQ(FormBody({"ext=a+b/c=", "n=x y", "e="}), "ext=a%2Bb%2Fc%3D&n=x%20y&e=");
    EXPECT_EQ(UrlEncode(QStringLiteral("张 三&-._~")), "%E5%BC%A0%20%E4%B8%89%26-._~");
}

// The rows pin the range edges on both sides, for example 0x2E7F refused and 0x2E80 accepted, and
// include characters outside the BMP, so the check works on code points rather than UTF-16 units.
TEST(TextChecks, ChineseCharactersAsCodePointsAndDigits) {
    const std::pair<QString, bool> chinese[] = {
        {"", false},
        {"abcd", false},
        {QStringLiteral("ab中"), true},
        {QString(QChar(0x3007)), true},
        {QString(QChar(0x2E7F)), false},
        {QString(QChar(0x2E80)), true},
        {QString(QChar(0x9FF0)), false},
        {QString(QChar(0xE400)), true},
        {QString(QChar(0xFF11)), false},  // a full-width digit
        {QString::fromUcs4(U"x\U00020000"), true},
        {QString::fromUcs4(U"\U0002A6D7"), false},
        {QString::fromUcs4(U"\U0003134A"), true},
    };
    for (const auto& [text, expected] : chinese)
        EXPECT_EQ(HasChineseChars(text), expected) << text.toStdString();
    // Only ASCII 0 to 9 count as digits: a space and full-width digits make HasNonDigit true, and
    // an empty string has no non-digit.
    EXPECT_FALSE(HasNonDigit(""));
    EXPECT_FALSE(HasNonDigit("13800000000"));
    EXPECT_TRUE(HasNonDigit("1380000000a"));
    EXPECT_TRUE(HasNonDigit(" 1"));
    EXPECT_TRUE(HasNonDigit(QStringLiteral("１２")));
    EXPECT_EQ(Trimmed(" \t ab c\r\n"), "ab c");
    // U+20000 takes two UTF-16 units but counts once, so the trimmed text "\U00020000b" has length
    // 2.
    EXPECT_EQ(TrimmedLength(QString::fromUcs4(U" \U00020000b ")), 2);
}
