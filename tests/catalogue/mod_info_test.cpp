// Mod lists: members and their defaults, what a later list keeps of an earlier one, and the
// substituted form a service may send.
#include <gtest/gtest.h>

#include "catalogue/mod_info.h"
#include "catalogue/server_info.h"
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
    const QString plain = QStringLiteral(
        R"({"resVer":"2.0","modData":[{"srvlist":"http://127.0.0.1:8080/gsl/auth/server_list_auth/s.json","name":"Ostra"}]})");
    const QString body = QString::fromUtf8(ostra::devserver::SubstitutedModListBody(plain));
    EXPECT_NE(body, plain);
    TModinfo info;
    QString gameType = "vn";
    ASSERT_TRUE(info.InitModinfo(body, gameType));
    EXPECT_EQ(info.resVer, "2.0");
    EXPECT_EQ(info.GetServerLstUrl(), "http://127.0.0.1:8080/gsl/auth/server_list_auth/s.json");
}

TEST(ModInfo, LauncherUpdateAndUpdateItemsFillTheCatalogue) {
    TServerInfo catalogue;
    QString gameType = "vn";
    ASSERT_TRUE(catalogue.LoadModInfoFromJSONString(R"({
      "launcherUpdate": {"url": "http://h/l.rar", "file": "launcher", "md5": "AB", "zip": true},
      "updateItems": [
        {"url": "http://h/a", "path": "data", "file": "a.dat", "md5": "cd", "zip": false,
         "kind": "http", "type": "system"},
        {"url": "http://h/b", "file": "b.rar", "zip": true, "kind": "album", "type": "background"},
        {"url": "http://h/c", "file": "c", "kind": "360", "type": "ifneed"},
        {"url": "http://h/d", "file": "d", "kind": "gopher", "type": "system"},
        {"url": "http://h/e", "file": "e", "type": "sometimes"},
        {"url": "http://h/f", "file": "f"}
      ]})",
                                                    gameType));
    EXPECT_EQ(catalogue.FLoginVerURL, "http://h/l.rar");
    EXPECT_EQ(catalogue.FLoginVerFile, "launcher");
    EXPECT_EQ(catalogue.FLoginVerMD5, "AB");
    EXPECT_TRUE(catalogue.FLoginVerZip);
    EXPECT_EQ(catalogue.FLoginVerKind, dkHttp);  // no kind: a plain web address
    // Unknown kinds and types are left out; missing ones are http and system.
    ASSERT_EQ(catalogue.FUpdateItems.Count(), 4);
    const TUpdateItem& a = *catalogue.FUpdateItems.GetItem(0);
    EXPECT_EQ(a.FUrl, "http://h/a");
    EXPECT_EQ(a.FPath, "data");
    EXPECT_EQ(a.FFileName, "a.dat");
    EXPECT_EQ(a.FCode, "cd");
    EXPECT_FALSE(a.FZip);
    EXPECT_EQ(a.FDownType, dtSystem);
    EXPECT_TRUE(a.FEnable);
    EXPECT_EQ(catalogue.FUpdateItems.GetItem(1)->FUPKind, dkAlbum);
    EXPECT_TRUE(catalogue.FUpdateItems.GetItem(1)->FZip);
    EXPECT_EQ(catalogue.FUpdateItems.GetItem(1)->FDownType, dtBackground);
    EXPECT_EQ(catalogue.FUpdateItems.GetItem(2)->FUPKind, dt360NetDisk);
    EXPECT_EQ(catalogue.FUpdateItems.GetItem(2)->FDownType, dtDownIfNeed);
    EXPECT_EQ(catalogue.FUpdateItems.GetItem(3)->FFileName, "f");
    EXPECT_EQ(catalogue.GetSysFileCount(), 2);
    EXPECT_EQ(catalogue.GetBgFileCount(), 1);

    // The list service clears the catalogue before each mod list; the items come back from the
    // mod information, and the launcher update stays, as other members of a later list do.
    catalogue.Clear();
    ASSERT_TRUE(
        catalogue.LoadModInfoFromJSONString(R"({"launcherUpdate": {"kind": "x"}})", gameType));
    EXPECT_EQ(catalogue.FUpdateItems.Count(), 4);
    EXPECT_EQ(catalogue.FLoginVerURL, "http://h/l.rar");
}

TEST(ModInfo, WithoutTheExtensionsNothingIsUpdated) {
    TServerInfo catalogue;
    QString gameType = "vn";
    ASSERT_TRUE(catalogue.LoadModInfoFromJSONString(kFull, gameType));
    EXPECT_TRUE(catalogue.FLoginVerURL.isEmpty());
    EXPECT_EQ(catalogue.FUpdateItems.Count(), 0);
}
