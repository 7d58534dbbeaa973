#pragma once
// The settings file config.ini beside the executable: the name of the skin that draws the windows.

#include <QByteArray>
#include <QString>

// The value of a key in a profile (ini) text, read like the system's profile service does: section and key
// names match without regard to letter case, the first match wins, blanks around the value and one pair of
// enclosing quotes are removed, nothing else is changed. `fallback` when the section or key is absent.
QString ProfileValue(const QByteArray& fileText, const QString& section, const QString& key, const QString& fallback);

// [skin] name of config.ini, "Topaz" when the file, section or key is absent; never writes the file. A config.ini
// that is no regular file (a pipe, a device, a folder) or is larger than 64 KiB counts as absent.
QString ReadSkinName();
