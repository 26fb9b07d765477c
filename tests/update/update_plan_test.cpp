// The update plan's system and background files: items of every source kind, served by nginx
// (files, pages, pictures, a RAR archive) and by the reference file service (a transfer that
// breaks off), with the status lines and the bars they drive.
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "devserver/file_service_server.h"
#include "devserver/http_server.h"
#include "devserver/nginx_server.h"
#include "platform/http_client.h"
#include "platform/temp_folder.h"
#include "support/recording_view.h"
#include "support/temp_dir.h"
#include "update/archive_tools.h"
#include "update/download_support.h"
#include "update/update_plan.h"

using namespace ostra;
using namespace ostra::update;
using catalogue::TupDownKind;
using catalogue::TutDownType;
using test::ReadFile;
using test::TempDir;

namespace {

// The text file inside the RAR fixture, with its CRLF ending; the digest and the extracted copies
// are checked against it.
const QByteArray kRarText = "test text document\r\n";

// An empty code gives the item no digest to check; path names the folder under home, and zip marks
// an archive whose entries are unpacked.
void Add(catalogue::TServerInfo& info, TutDownType type, TupDownKind kind, const QString& url,
         const QString& name, const QString& code = {}, const QString& path = {}, bool zip = false,
         bool enabled = true) {
    TUpdateItem& item = info.FUpdateItems.Add();
    item.FDownType = type;
    item.FUPKind = kind;
    item.FUrl = url;
    item.FFileName = name;
    item.FCode = code;
    item.FPath = path;
    item.FZip = zip;
    item.FEnable = enabled;
}

// A 4 by 2 bitmap carrying the payload in its pixels; the album item joins the payloads of its
// pictures.
QByteArray Picture(const QByteArray& payload) {
    return test::Bitmap(4, 2, test::PayloadPixels(payload.size(), payload));
}

}  // namespace

TEST(UpdatePlan, SystemAndBackgroundFilesOfEveryKind) {
    OSTRA_NEED_FIXTURES("rar");
    OSTRA_REQUIRE_NGINX();
    TempDir dir;
    const QByteArray rar = ReadFile(test::FixturePath("rar/rar4_folders_symlink.rar"));
    ASSERT_FALSE(rar.isEmpty());
    dir.write("www/a.dat", "alpha");
    dir.write("www/bad.dat", "bravo");
    dir.write("www/pack.rar", rar);
    // The same archive with one entry renamed to climb out with ../; nothing may land in home/evil
    // or in the user temp folder.
    dir.write("www/evil.rar", test::PatchRar4Entry(rar, "testdir/test.txt", "../evil/test.txt"));
    dir.write("www/b.dat", "from the net disk");
    dir.write("www/nolink.html", "<html>no link here</html>");
    dir.write("www/c.dat", "from the cloud drive");
    // The space in surl must be percent-encoded in the later query, as the access-log check shows
    // with shorturl=S%201.
    dir.write("www/c360.html", "var x = { surl : 'S 1', nid : 'N1', };");
    // The plan takes picSign from this page and fetches picture/detail/SIG for the list of
    // pictures.
    dir.write("www/album.html", "config = { picSign: 'SIG' };");
    dir.write("www/pics/1.bmp", Picture("AAA"));
    dir.write("www/pics/2.bmp", Picture("BBB"));
    dir.write("www/pics/3.bmp", Picture("CCC"));
    dir.write("files/d.dat", "delta");
    dir.write("files/e.dat", QByteArray(50000, 'e'));
    devserver::NginxServer nginx(dir.file("www"));
    ASSERT_TRUE(nginx.Start()) << nginx.error().toStdString();
    const QString web = nginx.base();
    // Each / becomes \\/ so the link sits escaped inside a JSON string embedded in the page text.
    const QString escaped = QString(web).replace("/", "\\\\/");
    dir.write("www/baidu.html",
              ("share = {\\\"dlink\\\":\\\"" + escaped + "\\\\/b.dat\"}").toUtf8());
    dir.write("www/share/downloadfile",
              ("{\"downloadurl\":\"" + QString(web).replace("/", "\\/") + "\\/c.dat\"}").toUtf8());
    // Listed as b, C, a, with one address escaped; the expected AAABBBCCC means pieces are joined
    // in name order regardless of letter case, not in listed order.
    dir.write("www/picture/detail/SIG", ("[{\"picture_name\":\"b\",\"img_src_ac\":\"" + web +
                                         "/pics/2.bmp\"},"
                                         "{\"picture_name\":\"C\",\"img_src_ac\":\"" +
                                         web +
                                         "/pics/3.bmp\"},"
                                         "{\"picture_name\":\"a\",\"img_src_ac\":\"" +
                                         QString(web).replace("/", "\\/") + "\\/pics\\/1.bmp\"}]")
                                            .toUtf8());
    devserver::FileService files(dir.file("files"));
    // e.dat is 50000 bytes and the service breaks off after 1000, so that background item must
    // fail.
    files.AddBreak("/e.dat", 1000);
    devserver::HttpServer fileServer;
    files.Register(fileServer.server());
    ASSERT_GT(fileServer.Start(), 0);

    catalogue::TServerInfo info;
    // A backslash-ended folder; the $pack path of pack.rar resolves under it, giving
    // home/OstraResource/pack.
    info.FResFolder = "OstraResource\\";
    using catalogue::dtBackground, catalogue::dtSystem, catalogue::dtDownIfNeed;
    // With the MD5 of "alpha" and the folder data, so it lands at home/data/a.dat.
    Add(info, dtSystem, catalogue::dkHttp, web + "/a.dat", "a.dat",
        QString::fromLatin1(test::Md5Hex("alpha")), "data");
    // This code is not the MD5 of "bravo", so the download is refused and no bad.dat is left.
    Add(info, dtSystem, catalogue::dkHttp, web + "/bad.dat", "bad.dat", "0123456789abcdef");
    // The digest is upper-cased and still accepted, so codes are compared without regard to case.
    Add(info, dtSystem, catalogue::dkHttp, web + "/pack.rar", "test.txt",
        QString::fromLatin1(test::Md5Hex(kRarText)).toUpper(), "$pack", true);
    Add(info, dtSystem, catalogue::dkHttp, web + "/evil.rar", "test.txt", {}, "evil", true);
    Add(info, dtSystem, catalogue::dkBAIDUNetDisk, web + "/baidu.html", "b.dat");
    // A page with no link: two lines, the download failure and the item failure.
    Add(info, dtSystem, catalogue::dkBAIDUNetDisk, web + "/nolink.html", "bz.dat");
    Add(info, dtSystem, catalogue::dt360NetDisk, web + "/c360.html", "c.dat");
    // Nothing listens for FTP on the local host, so f.dat fails; it is the last enabled system
    // item.
    Add(info, dtSystem, catalogue::dkFtp, "ftp://127.0.0.1/f.dat", "f.dat");
    // Disabled: never even checked, as the missing check line shows.
    Add(info, dtSystem, catalogue::dkHttp, web + "/a.dat", "off.dat", {}, {}, false, false);
    Add(info, dtBackground, catalogue::dkAlbum, web + "/album.html", "album.dat");
    Add(info, dtBackground, catalogue::dkHttp, fileServer.base() + "/d.dat", "d.dat");
    Add(info, dtBackground, catalogue::dkHttp, fileServer.base() + "/e.dat", "e.dat");
    // x.pak and X.PAK differ only in case; the on-demand list keeps one entry, with the first
    // item's address, and drops the disabled y.pak.
    Add(info, dtDownIfNeed, catalogue::dkHttp, web + "/x.pak", "x.pak");
    Add(info, dtDownIfNeed, catalogue::dkAlbum, web + "/other", "X.PAK");
    Add(info, dtDownIfNeed, catalogue::dkHttp, web + "/y.pak", "y.pak", {}, {}, false, false);

    platform::QtHttpClient http;
    test::RecordingView view;
    QStringList lines;
    const QString home = dir.file("home/");
    TUpdatePlanServices services;
    services.serverInfo = &info;
    services.view = [&]() -> view::ILauncherView& { return view; };
    services.print = [&](state::TMessageType, const QString& text) { lines << text; };
    // Both extra addresses point at nginx, where the cloud drive's download answer and the album's
    // detail list are served.
    services.tools = {&http, web, web};
    services.homePath = home;
    TUpdatePlan plan(services);
    TFileDownManager onDemand;
    plan.RunFileUpdates(onDemand);

    EXPECT_EQ(ReadFile(home + "data/a.dat"), "alpha");
    EXPECT_FALSE(QFile::exists(home + "bad.dat"));
    EXPECT_EQ(ReadFile(home + "OstraResource/pack/test.txt"), kRarText);
    EXPECT_EQ(ReadFile(home + "OstraResource/pack/testdir/test.txt"), kRarText);
    EXPECT_FALSE(QDir(home + "evil").exists());
    EXPECT_FALSE(QDir(platform::UserTempFolder() + "evil").exists());
    EXPECT_EQ(ReadFile(home + "b.dat"), "from the net disk");
    // Item 4 is the net-disk item: its page address is replaced by the resolved direct link.
    EXPECT_EQ(info.FUpdateItems.GetItem(4)->FUrl, web + "/b.dat");  // the direct link is kept
    EXPECT_FALSE(QFile::exists(home + "bz.dat"));
    EXPECT_EQ(ReadFile(home + "c.dat"), "from the cloud drive");
    EXPECT_FALSE(QFile::exists(home + "off.dat"));
    EXPECT_EQ(ReadFile(home + "album.dat"), "AAABBBCCC");
    EXPECT_EQ(ReadFile(home + "d.dat"), "delta");
    EXPECT_FALSE(QFile::exists(home + "e.dat"));
    // The trailing space matches the end of the request path in the log line, so extra query
    // parameters would not match.
    EXPECT_TRUE(nginx.AccessLog().filter("/share/downloadfile?nid=N1&shorturl=S%201 ").size() == 1)
        << nginx.AccessLog().join("\n").toStdString();

    for (const char* text :
         {"正在检查：a.dat", "正在更新：a.dat", "更新完成：a.dat", "更新失败：bad.dat",
          "更新完成：test.txt", "更新失败：test.txt", "更新完成：b.dat", "bz.dat下载失败",
          "更新失败：bz.dat", "更新完成：c.dat", "正在更新：f.dat", "更新失败：f.dat",
          "关键更新已完成,可以进入游戏了", "更新完成：album.dat", "更新完成：d.dat",
          "更新失败：e.dat", "所有后台文件更新完成..."})
        EXPECT_EQ(lines.count(text), 1) << text;
    EXPECT_FALSE(lines.contains("正在检查：off.dat"));
    // The critical-done line follows f.dat's failure directly, before any background item starts.
    EXPECT_EQ(lines.indexOf("更新失败：f.dat") + 1, lines.indexOf("关键更新已完成,可以进入游戏了"));
    EXPECT_EQ(lines.last(), "所有后台文件更新完成...");
    // Three background items and the album's own end: the bar passes its maximum.
    EXPECT_EQ(view.progress[view::ProgressBar::All], std::make_tuple(0, 3, 4));

    EXPECT_EQ(onDemand.Count(), 1);
    ASSERT_NE(onDemand.FindFile("X.pak"), nullptr);
    EXPECT_EQ(onDemand.FindFile("x.pak")->Url, web + "/x.pak");
    EXPECT_EQ(onDemand.FindFile("x.pak")->State, ftNormal);

    // Up to date now: nothing is fetched again.
    const int requests = nginx.AccessLog().size();
    lines.clear();
    // A second system pass over the same plan: a.dat is checked against its digest but not fetched
    // again.
    plan.UpdateSysFiles();
    EXPECT_EQ(lines.count("正在检查：a.dat"), 1);
    EXPECT_EQ(lines.count("正在更新：a.dat"), 0);
    EXPECT_EQ(lines.count("正在更新：b.dat"), 0);
    // One /a.dat request in all: the disabled off.dat shares this address and never fetched it.
    EXPECT_EQ(nginx.AccessLog().filter("/a.dat").size(), 1);
    EXPECT_GT(nginx.AccessLog().size(), requests);  // the failed items try again
}

TEST(UpdatePlan, OnlyDisabledSystemItemStillRuns) {
    catalogue::TServerInfo info;
    // Port 1 on the local host, so contacting it would fail; the item is also disabled.
    Add(info, catalogue::dtSystem, catalogue::dkHttp, "http://127.0.0.1:1/x", "x.dat", {}, {},
        false, false);
    test::RecordingView view;
    QStringList lines;
    TUpdatePlanServices services;
    services.serverInfo = &info;
    services.view = [&]() -> view::ILauncherView& { return view; };
    services.print = [&](state::TMessageType, const QString& text) { lines << text; };
    TUpdatePlan plan(services);
    TFileDownManager onDemand;
    plan.RunFileUpdates(onDemand);
    // With no enabled system item the critical-done line is still printed, and it is the only
    // line.
    EXPECT_EQ(lines, QStringList{"关键更新已完成,可以进入游戏了"});
    EXPECT_EQ(view.progress[view::ProgressBar::All], std::make_tuple(0, 1, 0));
}
