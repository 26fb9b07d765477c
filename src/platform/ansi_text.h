// Text in the system's ANSI code page: the byte form of every short string in the launcher's
// binary records and of what the game client reads. The code page is a platform setting (an
// iconv name, GBK by default; OSTRA_ANSI_CODEPAGE overrides it for a process).
#pragma once

#include <QByteArray>
#include <QString>

namespace ostra::platform {

QString AnsiCodePage();

// Characters the code page cannot hold become '?', as the Windows conversion does.
QByteArray ToAnsi(const QString& text);
// Bytes that are not valid in the code page become U+FFFD.
QString FromAnsi(const QByteArray& bytes);
// True when every character of the text survives ToAnsi unchanged.
bool CanEncodeAnsi(const QString& text);

}  // namespace ostra::platform
