// Server lists: groups, long and short entries, generated addresses, proxy ports, and the flat
// list of selectable servers built from them.
#include <gtest/gtest.h>

#include "catalogue/server_info.h"

using namespace ostra::catalogue;

namespace {

const QString kList = QStringLiteral(R"({
  "srvRoot": "game.example", "resVer": "9",
  "serverGroup": [{"tag": 1, "name": "一区"}, {"tag": 3, "name": "三区", "hide": 1},
                  {"tag": 1, "name": "一区镜像"}],
  "custom": {"hideCopyright": 1},
  "serverData": [
    {"tag": 1, "srvid": 11, "port": 7000, "state": 2, "mainsrvid": 7, "srvname": "A"},
    {"tag": 1, "srvid": 12, "port": 7000, "state": 1, "mainsrvid": 8, "srvname": "B", "srvip": "10.0.0.2"},
    {"tag": 3, "srvid": 31, "port": 7000, "state": 5, "srvname": "hidden"},
    {"tag": 3, "srvid": 32, "port": 7000, "state": 4, "srvname": "维护中", "x": "7100"},
    {"t": 3, "d": 33, "p": 7200, "s": 3, "m": 9, "n": "short", "u": "sfx", "i": ""},
    {"tag": 3, "srvid": 34, "port": 7000, "state": 2, "srvname": "bad proxy", "x": "71a"}
  ]
})");

}  // namespace

TEST(ServerList, GroupsAndEntries) {
    TSrvlist list;
    ASSERT_TRUE(list.InitServerLst(kList));
    EXPECT_EQ(list.FsrvRoot, "game.example");
    EXPECT_EQ(list.Fcustom.hideCopyright, 1);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetItem(1)->FHide, 1);
    EXPECT_EQ(list.GetItem(3), nullptr);
    // Two groups with the same tag both receive its entries.
    EXPECT_EQ(list.GetItem(0)->GetCount(), 2);
    EXPECT_EQ(list.GetItem(2)->GetCount(), 2);
    const TServerItem_JSON* a = list.GetItem(0)->GetItem(0);
    EXPECT_EQ(a->Fsrvip, "s7-game.example");  // generated from the main server id
    EXPECT_EQ(list.GetItem(0)->GetItem(1)->Fsrvip, "10.0.0.2");
    // State 5 hides; the short form reads like the long one.
    const TServerGroupItem* third = list.GetItem(1);
    ASSERT_EQ(third->GetCount(), 3);
    EXPECT_EQ(third->GetItem(0)->Fsrvid, "32");
    const TServerItem_JSON* s = third->GetItem(1);
    EXPECT_EQ(s->Fsrvid, "33");
    EXPECT_EQ(s->Fport, "7200");
    EXPECT_EQ(s->Fstate, "3");
    EXPECT_EQ(s->Fsrvname, "short");
    EXPECT_EQ(s->Furlsuffix, "sfx");
    EXPECT_EQ(s->Fsrvip, "s9-game.example");
    EXPECT_EQ(third->GetItem(7), nullptr);
}

TEST(ServerList, SelectableServersInReverseOrderPerGroup) {
    TServerInfo info;
    ASSERT_TRUE(info.LoadServerListFromJSONString(kList));
    QStringList names;
    for (const TServerItem& item : info.FServerList)
        names << item.FGroupName + u':' + item.FDisplayName + item.GetStateText();
    // Within a group the JSON order is reversed; the bad proxy port is skipped alone.
    EXPECT_EQ(names, QStringList({"一区:B-新服", "一区:A-畅通", "三区:short-爆满",
                                  "三区:维护中-维护", "一区镜像:B-新服", "一区镜像:A-畅通"}));
    const TServerItem* maintained = info.FServerList.GetItem(3);
    EXPECT_EQ(maintained->FPort, 7100);  // the proxy port wins
    EXPECT_EQ(maintained->Fsrvid, "32");
    EXPECT_EQ(maintained->FImageIndex, 1);
    EXPECT_TRUE(maintained->FActive);
    // A second load appends.
    ASSERT_TRUE(info.LoadServerListFromJSONString(kList));
    EXPECT_EQ(info.FServerList.Count(), 12);
}

TEST(ServerList, BadTextsLoadNothing) {
    // Members of the wrong type make a broken list, not an empty one.
    for (const char* text : {"", "oops", "[]", R"({"serverGroup": 5, "serverData": []})",
                             R"({"serverGroup": [], "serverData": "x"})"}) {
        TServerInfo info;
        EXPECT_FALSE(info.LoadServerListFromJSONString(QString::fromUtf8(text))) << text;
        EXPECT_EQ(info.FServerList.Count(), 0) << text;
    }
    // A list without servers is a list.
    TServerInfo info;
    EXPECT_TRUE(info.LoadServerListFromJSONString("{}"));
}

TEST(ServerList, NumbersBeyondThirtyTwoBitsReadAsZero) {
    TSrvlist list;
    ASSERT_TRUE(list.InitServerLst(QStringLiteral(
        R"({"serverGroup": [{"tag": 1, "name": "g"}], "serverData": [
             {"tag": 1, "srvid": 1e300, "port": -4294967296, "state": 2.9, "srvname": "A"}]})")));
    ASSERT_EQ(list.GetItem(0)->GetCount(), 1);
    const TServerItem_JSON* a = list.GetItem(0)->GetItem(0);
    EXPECT_EQ(a->Fsrvid, "0");
    EXPECT_EQ(a->Fport, "0");
    EXPECT_EQ(a->Fstate, "2");  // the fraction is dropped, as before
}

TEST(ServerInfo, ClearResetsTheDefaultsAndKeepsTheModInformation) {
    TServerInfo info;
    QString gameType = "vn";
    info.LoadModInfoFromJSONString(
        R"({"modData":[{"srvlist":"s","noticeURL":"n","homeURL":"h","helpURL":"x"}]})", gameType);
    EXPECT_EQ(info.FLoginURL, "n");
    EXPECT_EQ(info.FPayURL, "h");
    EXPECT_EQ(info.FContactURL, "x");
    info.FFullScreen = true;
    info.FDisplaySize = ds800;
    info.FEnabledMini = true;
    info.FUpdateItems.Add().FDownType = dtBackground;
    info.FUpdateItems.Add().FDownType = dtSystem;
    EXPECT_EQ(info.GetFileCount(), 2);
    EXPECT_EQ(info.GetBgFileCount(), 1);
    EXPECT_EQ(info.GetDownIfNeedFileCount(), 0);
    info.Clear();
    EXPECT_FALSE(info.FFullScreen);
    EXPECT_EQ(info.FDisplaySize, ds1024);
    EXPECT_FALSE(info.FEnabledMini);
    EXPECT_EQ(info.GetFileCount(), 0);
    EXPECT_EQ(info.FLoginURL, "");
    EXPECT_EQ(info.FModinfo.GetServerLstUrl(), "s");
    EXPECT_EQ(info.FMaxClient, 3);
    info.SetResFolder({});
    EXPECT_EQ(info.FResFolder, "OstraResource\\");
}
