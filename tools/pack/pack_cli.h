// ostra-pack, the operator's tool: composes launchers, inspects them and exposes the codecs.
// Every command is a function of its arguments and three streams, so tests run it in-process.
#pragma once

#include <QStringList>

#include <optional>

class QIODevice;

namespace ostra::pack {

// Exit codes: 0 done, 1 the command ran and found a fault, 2 bad arguments or unreadable input.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFault = 1;
inline constexpr int kExitUsage = 2;

struct Streams {
    QIODevice& in;
    QIODevice& out;
    QIODevice& err;
};

// `args` excludes the program name.
int RunPack(const QStringList& args, Streams io);

int RunCompose(const QStringList& args, Streams io);
int RunInspect(const QStringList& args, Streams io);
// Walks what a player's launcher will do against the deployment it points at.
int RunDoctor(const QStringList& args, Streams io);
int RunCodec(const QStringList& args, Streams io);
// The game link's codec operations; nothing when `op` is not one of them.
std::optional<int> RunLinkCodec(const QString& op, const QStringList& args, Streams io);
// The game launch's decoders (launch record, environment file); nothing for another `op`.
std::optional<int> RunLaunchCodec(const QString& op, const QStringList& args, Streams io);
int RunArchive(const QStringList& args, Streams io);
int RunSkin(const QStringList& args, Streams io);
int RunKeygen(const QStringList& args, Streams io);
int RunSign(const QStringList& args, Streams io);
int RunPublish(const QStringList& args, Streams io);
// A composed launcher as a Debian package for players (package_command.cpp).
int RunPackage(const QStringList& args, Streams io);

// "skin render" needs the windows, which this library does not link; a program built with them
// hands the command in here.
using SkinRenderer = int (*)(const QStringList& args, Streams io);
void SetSkinRenderer(SkinRenderer renderer);
// "skin check" builds the skin as the launcher does, so it needs the windows too.
void SetSkinChecker(SkinRenderer checker);
// The checker handed in, or null; compose runs it on the skin it stores.
SkinRenderer SkinChecker();

}  // namespace ostra::pack
