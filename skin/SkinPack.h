#pragma once
// The packed skin container (".asz"): a magic header, an entry count, then per entry its name, its size, its
// compressed size and its zlib-compressed bytes. All numbers are little-endian.

#include <QByteArray>
#include <QList>
#include <QString>

struct SkinEntry {
    QString name; // relative path inside the skin folder, "/"-separated
    QByteArray data;
};

namespace SkinPack {
inline constexpr char kMagic[8] = {'V', 'N', 'T', 'S', 'K', 'I', 'N', '1'};

// Packs the entries into one container.
QByteArray Pack(const QList<SkinEntry>& entries);
// Reads a container; anything that is not a well-formed packed skin raises a VError naming the file.
QList<SkinEntry> Unpack(const QByteArray& bytes, const QString& fileName);

// Every file under the folder (recursively), named relative to it, in a stable order.
QList<SkinEntry> ReadFolder(const QString& folder);
// Writes the entries below the folder, creating sub-folders as needed.
void WriteFolder(const QList<SkinEntry>& entries, const QString& folder);

void PackFolder(const QString& folder, const QString& packedFile);
QList<SkinEntry> ReadPacked(const QString& packedFile);
} // namespace SkinPack
