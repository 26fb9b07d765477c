// List-service requests against the reference service on 127.0.0.1, which checks every
// signature and time stamp; retries run on a clock the test drives.
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "catalogue/list_service.h"
#include "devserver/list_service_server.h"
#include "devserver/served_on_loopback.h"
#include "support/fake_clock.h"

using namespace ostra;
using namespace ostra::catalogue;

namespace {

const char* kData = R"({
  "index": ["{base}/gsl/auth/mod_list_auth/missing.json", "{base}/gsl/auth/mod_list_auth/m1.json"],
  "modLists": {"m1.json": {"resVer": "1", "modData": [{"srvlist": "{base}/gsl/auth/server_list_auth/s.json"}]}},
  "serverLists": {"s.json": {"serverGroup": [], "serverData": []}}
})";

// Moves the clock on by a fixed time for every request, as slow transfers would.
class SlowHttp : public platform::IHttpClient {
public:
    SlowHttp(test::FakeClock& clock, qint64 perRequest) : clock_(clock), per_(perRequest) {}
    platform::HttpResult Get(const QUrl& url, const platform::HttpOptions& o) override {
        clock_.Advance(per_);
        return real_.Get(url, o);
    }
    platform::HttpResult PostForm(const QUrl& url, const QByteArray& b,
                                  const platform::HttpOptions& o) override {
        return real_.PostForm(url, b, o);
    }

private:
    test::FakeClock& clock_;
    qint64 per_;
    platform::QtHttpClient real_;
};

class ListServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GT(list_.port(), 0);
    }
    TListService Make(platform::IHttpClient& http) {
        return TListService(http, clock_, info_, gameType_,
                            [this](state::TMessageType t, const QString& m) { printed << m; (void)t; },
                            [this](const QUrl& url) { downloads << url; });
    }
    QString Index() const { return list_.base() + QStringLiteral("/gsl/main/index"); }
    int Count(const QString& pathPart) const {
        int n = 0;
        for (const QString& line : list_.service().Log())
            n += line.startsWith(pathPart) ? 1 : 0;
        return n;
    }

    devserver::ServedOnLoopback<devserver::ListService> list_{
        QJsonDocument::fromJson(kData).object()};
    test::FakeClock clock_;
    platform::QtHttpClient http_;
    TServerInfo info_;
    QString gameType_ = "vn";
    QStringList printed;
    QList<QUrl> downloads;
};

}  // namespace

TEST(ListServiceSigning, TimeStampsAndSignaturesComputedByHand) {
    EXPECT_EQ(ServiceTime(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))), "1704135845");
    platform::QtHttpClient http;
    test::FakeClock clock;
    TServerInfo info;
    QString gameType;
    TListService s(http, clock, info, gameType, {}, {});
    const QString t = "1700000000";
    EXPECT_EQ(s.MainIndexUrl("http://h/gsl/main/index", t),
              "http://h/gsl/main/index?time=1700000000&sign=893a15af142e34962ecea292adcbb2b4&type=getaway");
    // "/gsl/main/" goes, with its slash; "/gsl/auth/mod_list_auth" goes without the next slash.
    EXPECT_EQ(s.ModListUrl("http://h/gsl/main/abc/list.json", t),
              "http://h/gsl/main/abc/list.json?time=1700000000&sign=71aea3a7e95bff7a7bb18417bc417d14");
    EXPECT_EQ(s.ModListUrl("http://h:81/gsl/auth/mod_list_auth/mods/m1.json", t),
              "http://h:81/gsl/auth/mod_list_auth/mods/m1.json?time=1700000000&sign=d5698163240d401f040f61097c80cb4e");
    EXPECT_EQ(s.ServerListUrl("http://h/gsl/main/x/servers.json", t).toString(),
              "http://h/gsl/main/x/servers.json?time=1700000000&sign=e4aa3c6ccf9e8a48d341fe7dfd6dc138");
    EXPECT_EQ(ServicePath("http://h:81/a/b.json?q=1#f"), "/a/b.json");
    EXPECT_EQ(ServicePath("http://h/a/%E6%B8%B8%20b.json"), "/a/游 b.json");
    EXPECT_EQ(ServicePath("http://h/a/游 b.json"), "/a/游 b.json");
}

TEST(ListServiceSigning, PathsWithSpacesAndChineseAreSignedAsTheServiceReadsThem) {
    const char* data = R"({
      "index": ["{base}/gsl/auth/mod_list_auth/游戏 列表.json"],
      "modLists": {"游戏 列表.json": {"modData": [{"srvlist": "{base}/gsl/auth/server_list_auth/一区 服务器.json"}]}},
      "serverLists": {"一区 服务器.json": {"serverGroup": [], "serverData": []}}
    })";
    devserver::ServedOnLoopback<devserver::ListService> list{
        QJsonDocument::fromJson(data).object()};
    ASSERT_GT(list.port(), 0);
    platform::QtHttpClient http;
    test::FakeClock clock;
    TServerInfo info;
    QString gameType = "vn";
    QList<QUrl> downloads;
    TListService s(http, clock, info, gameType, {}, [&](const QUrl& url) { downloads << url; });
    EXPECT_TRUE(s.RequestMainModList(list.base() + "/gsl/main/index"))
        << list.service().Log().join('\n').toStdString();
    ASSERT_EQ(downloads.size(), 1);
    // The server list's signature is the service's to check too.
    const platform::HttpResult reply = http.Get(downloads[0], {});
    EXPECT_TRUE(reply.ok) << reply.status << " " << list.service().Log().join('\n').toStdString();
    // The verdict follows the arrow; a signature or time stamp may hold "403" too.
    EXPECT_EQ(list.service().Log().filter(" -> 403").size(), 0);
}

TEST_F(ListServiceTest, FirstEntryFailsSecondLoadsAndAsksForItsServerList) {
    auto s = Make(http_);
    EXPECT_TRUE(s.RequestMainModList(Index()));
    EXPECT_EQ(info_.FModinfo.resVer, "1");
    ASSERT_EQ(downloads.size(), 1);
    EXPECT_EQ(downloads[0].path(), "/gsl/auth/server_list_auth/s.json");
    EXPECT_TRUE(clock_.sleeps.isEmpty());
    // The service checked the signatures: the index and the mod list were accepted.
    EXPECT_EQ(Count("/gsl/main/index"), 1);
    EXPECT_TRUE(list_.service().Log().filter("/gsl/auth/mod_list_auth/m1.json").first().endsWith("200"));
    EXPECT_TRUE(s.CheckModListResult());
    EXPECT_EQ(printed, QStringList({"更新登陆器列表完成..."}));
}

TEST_F(ListServiceTest, AnIndexWithoutDataIsAskedFourTimesTenSecondsApart) {
    list_.service().SetFault("/gsl/main/index", {"notjson", -1});
    auto s = Make(http_);
    EXPECT_FALSE(s.RequestMainModList(Index()));
    EXPECT_EQ(Count("/gsl/main/index"), 4);
    ASSERT_EQ(clock_.sleeps.size(), 3);
    for (qint64 ms : clock_.sleeps)
        EXPECT_GT(ms, 10000);
    // One time stamp and sign for all attempts.
    QStringList queries;
    for (const QString& line : list_.service().Log())
        queries << line.section(u' ', 0, 0);
    EXPECT_EQ(queries.removeDuplicates(), 3);
}

TEST_F(ListServiceTest, TransferErrorsRetryAtOnceStillFourTimes) {
    list_.service().SetFault("/gsl/main/index", {"500", -1});
    auto s = Make(http_);
    EXPECT_FALSE(s.RequestMainModList(Index()));
    EXPECT_EQ(Count("/gsl/main/index"), 4);
    EXPECT_TRUE(clock_.sleeps.isEmpty());
}

TEST_F(ListServiceTest, NoAttemptStartsAfterSixMinutes) {
    list_.service().SetFault("/gsl/main/index", {"notjson", -1});
    SlowHttp slow(clock_, 200000);
    auto s = Make(slow);
    EXPECT_FALSE(s.RequestMainModList(Index()));
    EXPECT_EQ(Count("/gsl/main/index"), 2);
}

TEST_F(ListServiceTest, RecoversWhenTheServiceComesBack) {
    list_.service().SetFault("/gsl/main/index", {"reset", 2});
    auto s = Make(http_);
    EXPECT_TRUE(s.RequestMainModList(Index()));
    EXPECT_EQ(Count("/gsl/main/index"), 3);
}

TEST_F(ListServiceTest, BackupAddresses) {
    auto s = Make(http_);
    EXPECT_FALSE(s.RequestBackupModList(""));
    EXPECT_FALSE(s.RequestBackupModList("http://127.0.0.1:1/backup/m1.json"));
    // A completed transfer ends the chain even when it held no mod list.
    list_.service().SetFault("/backup/m1.json", {"notjson", 1});
    EXPECT_TRUE(s.RequestBackupModList(list_.base() + "/backup/m1.json"));
    EXPECT_FALSE(s.CheckModListResult());
    EXPECT_EQ(printed.last(), "获取登陆器列表失败...");
    // Unsigned, nothing appended.
    EXPECT_TRUE(s.RequestBackupModList(list_.base() + "/backup/m1.json"));
    EXPECT_EQ(list_.service().Log().last(), "/backup/m1.json -> 200");
    EXPECT_EQ(downloads.size(), 1);
}
