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

// What a skin may hold, packed or in a folder: its sheet (Options.dat) at most 1 MiB, every other file (a
// picture) at most 8 MiB, at most 4096 files and 64 MiB in all once unpacked.
inline constexpr qint64 kMaxSheetBytes = qint64(1) << 20;
inline constexpr qint64 kMaxPictureBytes = qint64(8) << 20;
inline constexpr qint64 kMaxSkinBytes = qint64(64) << 20;
inline constexpr qint64 kMaxEntries = 4096;
inline constexpr qint64 kMaxNameBytes = 1024;
// The largest packed file that can hold a skin within those limits: the unpacked bytes, zlib's worst case on
// incompressible pictures, and every entry's header.
inline constexpr qint64 kMaxPackedBytes = kMaxSkinBytes + kMaxSkinBytes / 256 + kMaxEntries * (kMaxNameBytes + 32);

// Whether the entry is the skin's sheet, "Options.dat" in any letter case.
bool IsSheetName(const QString& name);
// The most bytes the entry may hold.
qint64 EntryLimit(const QString& name);

// Packs the entries into one container.
QByteArray Pack(const QList<SkinEntry>& entries);
// Reads a container; anything that is not a well-formed packed skin within the limits raises a VError naming the
// file. Every entry's size is checked before anything is inflated, and nothing inflates past its declared size.
QList<SkinEntry> Unpack(const QByteArray& bytes, const QString& fileName);

// Whether every file below the folder is a regular file (after following links) within its limit, with the
// limits on the number of files and their total; false on the first that is not.
bool FolderWithinLimits(const QString& folder);

// Every file under the folder (recursively), named relative to it, in a stable order; a file that is not a
// regular file within its limit raises a VError.
QList<SkinEntry> ReadFolder(const QString& folder);
// Writes the entries below the folder, creating sub-folders as needed.
void WriteFolder(const QList<SkinEntry>& entries, const QString& folder);

void PackFolder(const QString& folder, const QString& packedFile);
// Reads a packed file: one that is not a regular file of at most kMaxPackedBytes raises a VError like a damaged one.
QList<SkinEntry> ReadPacked(const QString& packedFile);
} // namespace SkinPack
