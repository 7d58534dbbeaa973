/*
 * Reads and writes a skin in two forms, a packed container and a folder of files, under the same
 * limits. Pack checks each entry, then writes its header with PutU16 and PutU32 followed by its
 * zlib bytes. Unpack reads that layout back through Reader, which raises a VError naming the file
 * on any short read. It checks every header before it inflates each entry into a buffer of the
 * declared size. ReadFolder and WriteFolder move entries to and from disk, PackFolder and
 * ReadPacked join them with Pack and Unpack, and FolderWithinLimits applies the limits to a folder
 * without reading the bytes.
 */
#include "skin/SkinPack.h"

#include "store/FileRead.h"
#include "store/VError.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

// Least significant byte first, so 0x01020304 is written as 04 03 02 01; Reader::U32 reads it back
// the same way.
void PutU32(QByteArray& out, quint32 v) {
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

void PutU16(QByteArray& out, quint16 v) {
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

// A cursor over the container that holds only a reference to the bytes, so the array must outlive
// it; every read calls Need first, so a truncated container ends in Fail rather than a read past
// the end.
class Reader {
public:
    Reader(const QByteArray& bytes, QString fileName) : bytes_(bytes), fileName_(std::move(fileName)) {}

    [[noreturn]] void Fail() const {
        throw VError(QStringLiteral("%1 is not a valid packed skin").arg(QDir::toNativeSeparators(fileName_)));
    }
    void Need(qsizetype n) const {
        // Compares n with the bytes left instead of computing pos_ + n, so a huge n cannot
        // overflow.
        if (n < 0 || bytes_.size() - pos_ < n)
            Fail();
    }
    quint32 U32() {
        Need(4);
        quint32 v = 0;
        for (int i = 0; i < 4; ++i)
            v |= quint32(quint8(bytes_[pos_ + i])) << (8 * i);
        pos_ += 4;
        return v;
    }
    quint16 U16() {
        Need(2);
        const quint16 v = quint16(quint8(bytes_[pos_]) | (quint8(bytes_[pos_ + 1]) << 8));
        pos_ += 2;
        return v;
    }
    QByteArray Take(qsizetype n) {
        Need(n);
        QByteArray part = bytes_.mid(pos_, n);
        pos_ += n;
        return part;
    }
    bool AtEnd() const { return pos_ == bytes_.size(); }

private:
    const QByteArray& bytes_;
    QString fileName_;
    qsizetype pos_ = 0;
};

// A name must stay inside the skin folder when it is unpacked.
bool SafeName(const QString& name) {
    // Rejects absolute names, backslashes, colons and NUL; then no segment may be empty, "." or
    // "..", so "a//b", "a/" and "../x" all fail.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')) || name.contains(QChar(0)))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    return std::none_of(parts.begin(), parts.end(), [](const QString& part) {
        return part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..");
    });
}
} // namespace

namespace SkinPack {

bool IsSheetName(const QString& name) {
    return name.compare(QLatin1String("Options.dat"), Qt::CaseInsensitive) == 0;
}

qint64 EntryLimit(const QString& name) {
    return IsSheetName(name) ? kMaxSheetBytes : kMaxPictureBytes;
}

QByteArray Pack(const QList<SkinEntry>& entries) {
    // A skin is packed only within the limits it is read with, so that every packed skin loads.
    if (entries.size() > kMaxEntries)
        throw VError(QStringLiteral("Cannot pack more than %1 skin entries").arg(kMaxEntries));
    QByteArray out(kMagic, sizeof kMagic);
    PutU32(out, quint32(entries.size()));
    // The running sum is updated before the check, so the entry that pushes it past kMaxSkinBytes
    // is refused.
    qint64 total = 0;
    for (const SkinEntry& entry : entries) {
        total += entry.data.size();
        if (!SafeName(entry.name) || entry.name.toUtf8().size() > kMaxNameBytes ||
            entry.data.size() > EntryLimit(entry.name) || total > kMaxSkinBytes)
            throw VError(QStringLiteral("Cannot pack skin entry %1").arg(entry.name));
        const QByteArray name = entry.name.toUtf8();
        // compressBound gives the worst-case output size; the buffer is cut to the real size after
        // compress2 sets packedSize.
        uLongf packedSize = compressBound(uLong(entry.data.size()));
        QByteArray packed(qsizetype(packedSize), Qt::Uninitialized);
        if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                      reinterpret_cast<const Bytef*>(entry.data.constData()), uLong(entry.data.size()),
                      Z_BEST_COMPRESSION) != Z_OK)
            throw VError(QStringLiteral("Cannot pack skin entry %1").arg(entry.name));
        packed.truncate(qsizetype(packedSize));
        // The cast cannot lose bits because the name was already limited to kMaxNameBytes (1024).
        PutU16(out, quint16(name.size()));
        out.append(name);
        PutU32(out, quint32(entry.data.size()));
        PutU32(out, quint32(packed.size()));
        out.append(packed);
    }
    return out;
}

QList<SkinEntry> Unpack(const QByteArray& bytes, const QString& fileName) {
    Reader in(bytes, fileName);
    // Take fails on input shorter than the magic before anything is compared.
    if (in.Take(sizeof kMagic) != QByteArray(kMagic, sizeof kMagic))
        in.Fail();
    const quint32 count = in.U32();
    if (count > kMaxEntries)
        in.Fail();

    // First every header: names and sizes are checked, and the sizes added up, before a single byte is inflated.
    struct Header {
        QString name;
        quint32 size;
        QByteArray packed;
    };
    QList<Header> headers;
    // count is at most kMaxEntries here, so the reservation stays small even for a hostile count.
    headers.reserve(count);
    QSet<QString> names;
    qint64 total = 0;
    for (quint32 i = 0; i < count; ++i) {
        const quint16 nameBytes = in.U16();
        if (nameBytes == 0 || nameBytes > kMaxNameBytes)
            in.Fail();
        const QByteArray rawName = in.Take(nameBytes);
        const QString name = QString::fromUtf8(rawName);
        // A round trip that changes the bytes means the name was not valid UTF-8. A repeated name
        // is refused, since unpacking it would overwrite an earlier entry.
        if (name.toUtf8() != rawName || !SafeName(name) || names.contains(name))
            in.Fail();
        names.insert(name);
        const quint32 size = in.U32();
        const quint32 packedSize = in.U32();
        total += size;
        if (size > EntryLimit(name) || total > kMaxSkinBytes)
            in.Fail();
        // The compressed size has no limit of its own; Take fails when it claims more bytes than
        // remain.
        headers.append({name, size, in.Take(qsizetype(packedSize))});
    }
    // Bytes after the last entry make the whole container invalid.
    if (!in.AtEnd())
        in.Fail();

    QList<SkinEntry> entries;
    entries.reserve(count);
    for (const Header& header : headers) {
        QByteArray data(qsizetype(header.size), Qt::Uninitialized);
        uLongf outSize = header.size;
        // uncompress refuses a zero-sized buffer, so give it room for one byte at least.
        QByteArray scratch;
        Bytef* target = reinterpret_cast<Bytef*>(data.data());
        if (header.size == 0) {
            scratch.resize(1);
            target = reinterpret_cast<Bytef*>(scratch.data());
            outSize = 1;
        }
        // The buffer holds the declared size, so a stream that would inflate to more stops there and fails.
        const int rc = uncompress(target, &outSize, reinterpret_cast<const Bytef*>(header.packed.constData()),
                                  uLong(header.packed.size()));
        // A stream that inflates to fewer bytes than declared also fails, so each entry comes out
        // exactly at its declared size; for an empty entry outSize must come back 0.
        if (rc != Z_OK || outSize != header.size)
            in.Fail();
        entries.append({header.name, data});
    }
    return entries;
}

bool FolderWithinLimits(const QString& folder) {
    // Everything but folders: files, links, pipes, devices and sockets, hidden ones too. Links to folders are not
    // followed.
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    qint64 count = 0;
    qint64 total = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        // Every non-folder entry counts, including the dangling and unreadable ones skipped below.
        if (++count > kMaxEntries)
            return false;
        const QFileInfo info = it.fileInfo();
        // Named as a packed skin names its entries, so both forms have the same limits.
        switch (CheckRegularFile(path, EntryLimit(root.relativeFilePath(path)))) {
        case FileCheck::Read:
            break;
        case FileCheck::Missing: // a dangling link: nothing anyone could read
        case FileCheck::Unreadable:
            continue;
        case FileCheck::NotRegular:
        case FileCheck::TooLarge:
            return false;
        }
        total += info.size();
        if (total > kMaxSkinBytes)
            return false;
    }
    return true;
}

QList<SkinEntry> ReadFolder(const QString& folder) {
    const QDir root(folder);
    if (!root.exists())
        throw VError(QStringLiteral("Skin folder %1 does not exist").arg(QDir::toNativeSeparators(folder)));
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    // Sorting gives the same order whatever order the file system lists the files in, so the same
    // folder always packs the same way.
    while (it.hasNext())
        names.append(root.relativeFilePath(it.next()));
    names.sort();
    QList<SkinEntry> entries;
    for (const QString& name : names) {
        const QString path = root.filePath(name);
        // Unlike FolderWithinLimits, a missing or unreadable file is an error here, not skipped.
        const FileContents file = ReadRegularFile(path, EntryLimit(name));
        if (file.check != FileCheck::Read)
            throw VError(QStringLiteral("Cannot read %1").arg(QDir::toNativeSeparators(path)));
        entries.append({name, file.bytes});
    }
    return entries;
}

void WriteFolder(const QList<SkinEntry>& entries, const QString& folder) {
    const QDir root(folder);
    for (const SkinEntry& entry : entries) {
        if (!SafeName(entry.name))
            throw VError(QStringLiteral("Cannot unpack skin entry %1").arg(entry.name));
        const QString path = root.filePath(entry.name);
        // SafeName guarantees the path lies below the folder before any directory is made for it.
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            throw VError(QStringLiteral("Cannot create %1").arg(QDir::toNativeSeparators(path)));
        QFile file(path);
        // Truncate makes sure a shorter entry fully replaces a longer file already there.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(entry.data) != entry.data.size())
            throw VError(QStringLiteral("Cannot write %1").arg(QDir::toNativeSeparators(path)));
    }
}

void PackFolder(const QString& folder, const QString& packedFile) {
    // Pack raises on a folder outside the limits before anything is written.
    const QByteArray bytes = Pack(ReadFolder(folder));
    // QSaveFile replaces packedFile only on commit, so a failed write leaves any earlier file
    // unchanged.
    QSaveFile file(packedFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw VError(QStringLiteral("Cannot write %1").arg(QDir::toNativeSeparators(packedFile)));
}

QList<SkinEntry> ReadPacked(const QString& packedFile) {
    // The limit is the largest size a valid container can have, so a bigger file is refused
    // without being read.
    const FileContents file = ReadRegularFile(packedFile, kMaxPackedBytes);
    if (file.check != FileCheck::Read)
        throw VError(QStringLiteral("Cannot read %1").arg(QDir::toNativeSeparators(packedFile)));
    return Unpack(file.bytes, packedFile);
}

} // namespace SkinPack
