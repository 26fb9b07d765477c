// ostra-pack codec for the game link: wire text both ways and a message header as JSON.
#include <QBuffer>

#include <gtest/gtest.h>

#include "pack_run.h"

#include "link/message_coder.h"
#include "pack/pack_cli.h"

using namespace ostra;

namespace {

using Outcome = test::PackRun;

// The wire commands read their data from the given standard input bytes. decode-message takes its
// header as an argument instead.
Outcome LinkCodec(const QStringList& args, const QByteArray& input = {}) {
    return test::RunPackCommand(QStringList{"codec"} + args, input);
}

}  // namespace

TEST(PackLinkCodec, WireTextBothWays) {
    EXPECT_EQ(LinkCodec({"wire-encode"}, "abc").out, "WUHh\n");
    // NUL, 0xFF and the line-ending characters must all survive the encode and decode round trip
    // exactly.
    const QByteArray bytes("\x00\xff#!\r\n", 6);
    const Outcome encoded = LinkCodec({"wire-encode"}, bytes);
    EXPECT_EQ(encoded.code, 0);
    const Outcome decoded = LinkCodec({"wire-decode"}, encoded.out);
    EXPECT_EQ(decoded.code, 0);
    EXPECT_EQ(decoded.out, bytes);
    // Each input line decodes on its own and the results are joined. "WUHh" gives "abc" and "WUG="
    // gives "ab", so the output is "abcab". Both CRLF and LF end a line.
    EXPECT_EQ(LinkCodec({"wire-decode"}, "WUHh\r\nWUG=\n").out, "abcab");
}

TEST(PackLinkCodec, DecodeMessagePrintsTheHeader) {
    link::TMessageCoder coder;
    // The coder's password is never set, and the command is given the literal password "default"
    // for it. The body "WUHh" appended after the header does not appear in the printed JSON.
    const QByteArray header = coder.EncodeMessage({-2, 505, 1, 2, 3});
    const Outcome run = LinkCodec(
        {"decode-message", "--password", "default", QString::fromLatin1(header + "WUHh")});
    EXPECT_EQ(run.code, 0) << run.err.constData();
    EXPECT_EQ(run.out, R"({"Recog": -2, "Ident": 505, "Param": 1, "Tag": 2, "Series": 3})"
                       "\n");

    // Changing the coder's password and passing the same text to --password shows that the command
    // decodes with the password it is given.
    coder.SetPassWord("server password");
    const Outcome own = LinkCodec({"decode-message", "--password", "server password",
                                   QString::fromLatin1(coder.EncodeMessage({7, 509, 0, 0, 0}))});
    EXPECT_EQ(own.out, R"({"Recog": 7, "Ident": 509, "Param": 0, "Tag": 0, "Series": 0})"
                       "\n");
}

TEST(PackLinkCodec, Mistakes) {
    // A 44-character argument. The not-wire-text case below is also 44 characters long, so it
    // fails on its content, not its length.
    const QString header = QString(44, u'<');
    const struct {
        QStringList args;
        QByteArray input;
    } cases[] = {
        {{"wire-decode"}, "WUH#"},
        {{"wire-decode"}, "WUH"},
        {{"wire-encode", "extra"}, ""},
        {{"decode-message", header}, ""},                     // no password
        {{"decode-message", "--password", "p", "WUHh"}, ""},  // too short
        {{"decode-message", "--password", "p", QString(43, u'<') + QStringLiteral("é")},
         ""},  // not wire text
        {{"decode-message", "--password"}, ""},
    };
    // Every case must exit 2, report on standard error and write nothing to standard output.
    for (const auto& c : cases) {
        const Outcome run = LinkCodec(c.args, c.input);
        EXPECT_EQ(run.code, 2) << c.args.join(' ').toStdString();
        EXPECT_FALSE(run.err.isEmpty());
        EXPECT_TRUE(run.out.isEmpty());
    }
}
