// Mod lists: members and their defaults, what a later list keeps of an earlier one, and the
// substituted form a service may send.
#include <gtest/gtest.h>

#include "catalogue/mod_info.h"
#include "devserver/mod_list_substitution.h"
#include "platform/ansi_text.h"

using namespace ostra::catalogue;

namespace {

const QString kFull = QStringLiteral(R"({
  "resURL": "http://res/", "resVer": "3.1", "refer": "r", "urlsuffix": 4, "currVersion": 5,
  "reviewVersion": 6, "gameType": "vn25D",
  "customData": {"npOpenStatus": 1, "isEncrypt": 1},
  "modData": [{"id": "7", "name": "天龙", "logo": "l", "srvlist": "http://list/s.json",
               "operid": "o", "winURL": "http://win/", "noticeURL": "http://n/",
               "homeURL": "http://h/", "helpURL": "http://help/"},
              {"srvlist": "ignored"}]
})");

}  // namespace

TEST(ModInfo, ReadsEveryMember) {
    TModinfo info;
    QString gameType = "vn";
    ASSERT_TRUE(info.InitModinfo(kFull, gameType));
    EXPECT_EQ(info.resURL, "http://res/");
    EXPECT_EQ(info.resVer, "3.1");
    EXPECT_EQ(info.urlsuffix, 4);
    EXPECT_EQ(info.reviewVersion, 6);
    EXPECT_EQ(gameType, "vn25D");
    EXPECT_TRUE(info.FneedNP);
    EXPECT_TRUE(info.FisEncrypt);
    EXPECT_EQ(info.ModeItemAray.name, QStringLiteral("天龙"));
    EXPECT_EQ(info.GetServerLstUrl(), "http://list/s.json");
    EXPECT_EQ(info.GetWinUrl(), "http://win/");
    EXPECT_EQ(info.GetHelpUrl(), "http://help/");
}

TEST(ModInfo, LaterListsKeepWhatTheyDoNotSay) {
    TModinfo info;
    QString gameType = "vn";
    ASSERT_TRUE(info.InitModinfo(kFull, gameType));
    // No customData, an empty modData, another game type: flags, address and type stay.
    ASSERT_TRUE(info.InitModinfo(R"({"gameType": "vn", "modData": []})", gameType));
    EXPECT_TRUE(info.FisEncrypt);
    EXPECT_EQ(info.GetServerLstUrl(), "http://list/s.json");
    EXPECT_EQ(gameType, "vn25D");
    EXPECT_EQ(info.resVer, "");  // a missing string reads as empty
    EXPECT_EQ(info.urlsuffix, 0);
}

TEST(ModInfo, RefusesWhatIsNotJson) {
    TModinfo info;
    QString gameType = "vn";
    for (const char* text : {"", "not json", "[1,2]", "{\"a\":"})
        EXPECT_FALSE(info.InitModinfo(QString::fromUtf8(text), gameType)) << text;
    EXPECT_EQ(info.GetServerLstUrl(), "");
}

TEST(ModInfo, SubstitutedListsLoadLikePlainOnes) {
    // A reply arrives as UTF-8 whose ANSI bytes are the UTF-8 of the substituted text.
    auto received = [](const QString& substituted) {
        return ostra::platform::FromAnsi(substituted.toUtf8());
    };
    // U+3067 stands for 'g' (its row is not the one for 'j'), U+30B7 for 'c' (not 'n').
    EXPECT_EQ(UnsubstituteModList(received(QStringLiteral("\u3067\u3067"))), "gg");
    EXPECT_EQ(UnsubstituteModList(received(QStringLiteral("\u30B7\u30B7jn"))), "ccjn");

    // A body as a service sends it, read the way the launcher reads replies.
    const QString plain =
        QStringLiteral(R"({"resVer":"2.0","modData":[{"srvlist":"http://127.0.0.1:8080/gsl/auth/server_list_auth/s.json","name":"Ostra"}]})");
    const QString body = QString::fromUtf8(ostra::devserver::SubstitutedModListBody(plain));
    EXPECT_NE(body, plain);
    TModinfo info;
    QString gameType = "vn";
    ASSERT_TRUE(info.InitModinfo(body, gameType));
    EXPECT_EQ(info.resVer, "2.0");
    EXPECT_EQ(info.GetServerLstUrl(), "http://127.0.0.1:8080/gsl/auth/server_list_auth/s.json");
}
