// Where the launcher keeps what Windows keeps in the registry (the game directory of each
// channel): an INI file in the user's configuration folder, with the registry's key path as the
// section and its value names as keys, so the two read alike.
#pragma once

#include <QString>

namespace ostra::launch {

inline constexpr char kGameDirectoryKey[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\KtClient\\ExePath";
// The value of the channel's game directory under that key: "Path12" for channel 12.
inline QString GameDirectoryValue(qint32 channel) {
    return QStringLiteral("Path") + QString::number(channel);
}

class RegistryStore {
  public:
    // `file` empty: "<configuration folder>/ostra/registry.ini".
    explicit RegistryStore(QString file = {});

    // The value with surrounding blanks trimmed; empty when absent or unreadable.
    QString ReadText(const QString& key, const QString& valueName) const;
    // True when the value was written.
    bool WriteText(const QString& key, const QString& valueName, const QString& text) const;

    const QString& file() const { return file_; }

  private:
    QString file_;
};

}  // namespace ostra::launch
