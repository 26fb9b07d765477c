// What compose takes beside the record: the operator block's inputs (account host, window
// icon), the skin in either of its forms, and the warnings an operator should read before
// shipping. Kept apart from the command so each piece is checked on its own.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

#include "appendix/operator_block.h"
#include "pack/pack_cli.h"

namespace ostra::pack {

// Takes the operator's members ("accountHost") out of the configuration JSON, so the record's
// own parser sees only the record's fields. A text that is not a JSON object is left as it is
// for that parser to report.
QByteArray TakeOperatorMembers(const QByteArray& json, appendix::OperatorBlock& block,
                               QStringList& problems);

// "https://host/" and "https://host" are the same service; requests append "/v1/...".
QString NormalisedAccountHost(const QString& address);

// Whether the build's own account host is a loopback address: a launcher that falls back to it
// sends players' passwords to whatever listens on their own machine.
bool BuildAccountHostIsLoopback();

// The skin file as the component stream the launcher reads: the binary stream as it is, a .dfm
// without its resource header, the text form compiled with its pictures (relative to the text's
// folder). Empty with `error` when it is none of these.
std::optional<QByteArray> SkinStreamOfFile(const QString& path, QString* error);

// The skin check's lines for a component stream, by the tool's checker when this program has
// one; empty when it has none (`checked` says which).
QStringList SkinCheckLines(const QByteArray& stream, bool* checked);

// The window icon file: a PNG no larger than the operator block allows.
std::optional<QByteArray> ReadIconPng(const QString& path, QString* error);

}  // namespace ostra::pack
