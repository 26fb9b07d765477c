// Writes the seed corpus of every fuzz target: valid inputs made with the project's own code
// (composed launchers, enciphered texts, frames, small PE files, settings files, replies).
// Files made by outside tools (ZIP archives, the shared fixtures) are added by scripts/fuzz.sh.
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

#include "appendix/appendix_writer.h"
#include "appendix/passphrase_codec.h"
#include "appendix/skin_data.h"
#include "appendix/xxtea_codec.h"
#include "devserver/game_server.h"
#include "devserver/mod_list_substitution.h"
#include "launch/environment_file.h"
#include "launch/launch_record.h"
#include "launch/settings_file.h"
#include "link/frame_buffer.h"
#include "link/handshake.h"
#include "platform/ansi_text.h"
#include "seed_replies.h"
#include "support/bitmap_builder.h"
#include "support/pe_builder.h"

using namespace ostra;

namespace {

// The folder given on the command line; every seed lands in a subfolder named after its target.
QString g_root;

// Creates the target's folder on every call, so no target needs setting up first; a file that
// cannot be opened is skipped without a message, leaving that seed out.
void Seed(const QString& target, const QString& name, const QByteArray& bytes) {
    QDir().mkpath(g_root + u'/' + target);
    QFile file(g_root + u'/' + target + u'/' + name);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Reads a file of the source tree by a path relative to the OSTRA_SOURCE_DIR string macro; a
// missing file yields an empty seed rather than an error.
QByteArray ReadSource(const QString& relative) {
    QFile file(QStringLiteral(OSTRA_SOURCE_DIR "/") + relative);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Exit code 2 when the folder is missing; arguments after the first are ignored.
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_seeds FOLDER\n");
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);

    // A launcher: a small PE image with the appendix, unsigned and signed.
    test::VersionResourceSpec spec;
    // The version strings are built into a resource that goes both into a PE image and, bare, into
    // its own seed, so the file_version target sees the whole file and the resource alone.
    spec.strings = {{"FileDescription", QStringLiteral("游戏登陆器")}, {"FileVersion", "1.0.0.1"}};
    const QByteArray image = test::BuildPeFile(test::BuildVersionResource(spec)).bytes;
    appendix::TLauncherConfig record;
    record.sTitle = QStringLiteral("种子");
    record.ServerListURL = "http://127.0.0.1/gsl/main/index";
    // Composed with skin data and both kit payloads; the no-kits seed below leaves those three
    // empty, so the appendix reader also sees the smallest shape.
    const QByteArray launcher =
        appendix::ComposeLauncher({image, record, appendix::EncodeSkinData("TPF0"), "kit32", "kit64"});
    Seed("appendix", "unsigned", launcher);
    Seed("appendix", "no-kits", appendix::ComposeLauncher({image, record, {}, {}, {}}));
    Seed("file_version", "launcher.exe", image);
    Seed("file_version", "version-resource", test::BuildVersionResource(spec));
    // spec is reused with other strings for a second image, built with BuildPeFile's extra flag
    // set.
    spec.strings = {{"FileDescription", "game Module"}, {"FileVersion", "3.2.1.0"}};
    Seed("file_version", "game.exe", test::BuildPeFile(test::BuildVersionResource(spec), true).bytes);

    // The codecs.
    Seed("codecs", "bytes", appendix::EncryptBytesWithPass("a configuration block", appendix::LongPassphrase()));
    // The string codec's output is seeded as Latin-1 bytes because the codecs target turns its
    // input back into a string with QString::fromLatin1.
    Seed("codecs", "string", appendix::EncryptStringLong(QStringLiteral("服务器列表")).toLatin1());
    // A three-byte plaintext gives the codec a very short input.
    Seed("codecs", "short", appendix::EncryptBytesWithPass("abc", appendix::LongPassphrase()));
    // Enciphered with the same launcher key that the codecs target decrypts with.
    Seed("codecs", "xxtea", appendix::XxteaEncrypt("{\"serverGroup\":[]}", appendix::LauncherXxteaKey()));

    // Lists: the demo's, substituted, enciphered.
    const QByteArray lists = ReadSource("demo/list-service.json");
    // Empty when the demo file is absent.
    Seed("catalogue", "service-data.json", lists);
    const QString modList = QStringLiteral(
        R"({"resVer":"1","customData":{"isEncrypt":1},"modData":[{"srvlist":"http://127.0.0.1/s.json"}]})");
    Seed("catalogue", "mod-list.json", modList.toUtf8());
    Seed("catalogue", "mod-list-substituted", devserver::SubstitutedModListBody(modList));
    const QString serverList = QStringLiteral(
        R"({"srvRoot":"r","serverGroup":[{"tag":1,"name":"一区"}],"serverData":[{"tag":1,"srvid":1,"port":7000,"state":2,"srvname":"A"},{"t":1,"d":2,"p":7001,"s":4,"m":3,"n":"B","x":"7100"}]})");
    // The second server entry uses short keys (t, d, p, s, m, n, x), so the seed holds both the
    // long and the short key forms.
    Seed("catalogue", "server-list.json", serverList.toUtf8());
    // The enciphered list is the marker followed by the XXTEA cipher of the list converted to
    // ANSI, with Base64 over the whole.
    const QByteArray enciphered =
        appendix::XxteaMarker() +
        appendix::XxteaEncrypt(platform::ToAnsi(serverList), appendix::LauncherXxteaKey());
    Seed("catalogue", "server-list-enciphered", enciphered.toBase64());

    // The game link: a challenge, then reply frames in one read.
    Seed("link", "challenge", link::ServerFrame(link::HandshakeChallenge(link::NewHandshakeToken())));
    // Two reply frames and trailing bytes in one read, so the frame buffer gets several frames and
    // leftovers from a single chunk.
    Seed("link", "replies",
         devserver::GameServer::ReplyFrame(504, 0) + devserver::GameServer::ReplyFrame(509, -3, "body") +
             "junk#+GOOD!#short!");

    // Settings and cache.
    state::TLauncherState s;
    // An account name with a comma, a backslash and non-ASCII text, characters a settings file may
    // have to escape.
    s.login.g_sLoginAccount = QStringLiteral("玩家,\\一");
    // Written through the real writer to a temporary file, read back as the seed, then removed.
    const QString ini = g_root + "/settings.ini.tmp";
    launch::WriteSettingsFile(ini, s);
    QFile written(ini);
    if (written.open(QIODevice::ReadOnly))
        Seed("settings", "settings.ini", written.readAll());
    written.remove();
    // A section and a key given as raw non-UTF-8 bytes with CRLF line ends.
    Seed("settings", "old-section.ini",
         QByteArray::fromHex("5bbfcdbba7b6cb5d0d0a") + "\xb7\xd6\xb1\xe6\xc2\xca=3\r\n");
    // The cache seed is a single enciphered server list line ended with CRLF.
    Seed("settings", "cache.txt", appendix::EncryptStringLong(serverList).toLatin1() + "\r\n");

    // Account replies.
    Seed("account", "login.json",
         R"({"msg":"登录成功","data":{"user_id":"42","token":"t","is_real":1,"ext":{"uid":"u","small_list":[{"small_id":"s","username":"n"}]}}})");
    Seed("account", "failure.json", R"({"msg":"密码错误"})");
    Seed("account", "exists.json", R"({"msg":"账号已存在"})");

    // Replies of the reference account service to real requests.
    for (const auto& [name, body] : fuzz::AccountServiceReplies()) {
        Seed("account", name, body);
        Seed("login", name, body);
    }

    // Version files: the stored copy, a zero byte, the published one.
    Seed("version", "text-and-number",
         QByteArray("{\"version\": \"1.2\"}\r\n") + '\0' + "{\"version\": 1.5}\n");
    // The two versions have different numbers of parts.
    Seed("version", "parts",
         QByteArray("{\"version\": \"2.0.3.1\"}") + '\0' + "{\"version\": \"2.0.10\"}");
    Seed("version", "kit", "{\"version\": 0}");

    // Share and album pages, each page followed by the answer it leads to.
    Seed("pages", "net-disk", R"(share = {\"dlink\":\"http:\\/\\/127.0.0.1\\/b.dat"})");
    Seed("pages", "cloud-drive",
         QByteArray("var x = { surl : 'S 1', nid : 'N1', };") + '\0' +
             R"({"downloadurl":"http:\/\/127.0.0.1\/c.dat"})");
    Seed("pages", "album",
         QByteArray("config = { picSign: 'SIG' };") + '\0' +
             R"([{"picture_name":"b","img_src_ac":"http://127.0.0.1/2.bmp"},)"
             R"({"picture_name":"a","img_src_ac":"http:\/\/127.0.0.1\/1.bmp"}])");

    // Album pictures.
    const QByteArray payload = "a file carried in pixels";
    // Three pictures are seeded: bottom-up, top-down (the builder's last argument), and one whose
    // stated length of 1000 exceeds the payload it carries.
    Seed("bitmap", "bottom-up", test::Bitmap(5, 3, test::PayloadPixels(payload.size(), payload)));
    Seed("bitmap", "top-down",
         test::Bitmap(4, 4, test::PayloadPixels(payload.size(), payload), true));
    Seed("bitmap", "short-length", test::Bitmap(3, 3, test::PayloadPixels(1000, payload)));

    // What the game client reads: a launch record (text and bytes) and an environment file.
    state::TSelectionState selection;
    selection.g_sServerName = QStringLiteral("一区");
    selection.g_sServerIP = "127.0.0.1";
    selection.g_sServerKey = "key";
    selection.g_nServerPort = 7000;
    // Built from a made-up selection, the settings of the state above and an empty server info.
    const launch::TLaunchRecord launchRecord =
        launch::MakeLaunchRecord(selection, s.settings, catalogue::TServerInfo());
    // The same record is seeded in text and byte forms, which the launch target decodes side by
    // side.
    Seed("launch", "record-text", launch::EncryptedLaunchRecordText(launchRecord).toLatin1());
    Seed("launch", "record-bytes", launch::EncodeLaunchRecord(launchRecord));
    launch::TEnvironmentInputs inputs;
    inputs.config = record;
    inputs.g_nServerId = 12;
    inputs.login.g_sUserId = "42";
    // The full environment text, and a reduced one made from the launcher record alone, each
    // enciphered.
    Seed("launch", "env.json", launch::EncryptEnvironmentText(launch::EnvironmentJsonText(inputs)));
    Seed("launch", "env-reduced.json",
         launch::EncryptEnvironmentText(launch::ReducedEnvironmentJsonText(record)));

    // Skins: the default skin's text form when it is there.
    Seed("form_stream", "minimal.txt", "object MainForm: TuForm\n  Caption = 'x'\nend\n");
    return 0;
}
