#include "skin/SkinPack.h"

#include "store/VError.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {
// Limits that keep a damaged or hostile file from asking for absurd amounts of memory.
constexpr quint32 kMaxEntries = 4096;
constexpr quint32 kMaxEntrySize = 64u * 1024 * 1024;
constexpr quint32 kMaxNameBytes = 1024;

void PutU32(QByteArray& out, quint32 v) {
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

void PutU16(QByteArray& out, quint16 v) {
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

class Reader {
public:
    Reader(const QByteArray& bytes, QString fileName) : bytes_(bytes), fileName_(std::move(fileName)) {}

    [[noreturn]] void Fail() const {
        throw VError(QStringLiteral("%1 is not a valid packed skin").arg(QDir::toNativeSeparators(fileName_)));
    }
    void Need(qsizetype n) const {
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

QByteArray Pack(const QList<SkinEntry>& entries) {
    QByteArray out(kMagic, sizeof kMagic);
    PutU32(out, quint32(entries.size()));
    for (const SkinEntry& entry : entries) {
        if (!SafeName(entry.name) || entry.data.size() > qsizetype(kMaxEntrySize))
            throw VError(QStringLiteral("Cannot pack skin entry %1").arg(entry.name));
        const QByteArray name = entry.name.toUtf8();
        uLongf packedSize = compressBound(uLong(entry.data.size()));
        QByteArray packed(qsizetype(packedSize), Qt::Uninitialized);
        if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                      reinterpret_cast<const Bytef*>(entry.data.constData()), uLong(entry.data.size()),
                      Z_BEST_COMPRESSION) != Z_OK)
            throw VError(QStringLiteral("Cannot pack skin entry %1").arg(entry.name));
        packed.truncate(qsizetype(packedSize));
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
    if (in.Take(sizeof kMagic) != QByteArray(kMagic, sizeof kMagic))
        in.Fail();
    const quint32 count = in.U32();
    if (count > kMaxEntries)
        in.Fail();
    QList<SkinEntry> entries;
    for (quint32 i = 0; i < count; ++i) {
        const quint16 nameBytes = in.U16();
        if (nameBytes == 0 || nameBytes > kMaxNameBytes)
            in.Fail();
        const QByteArray rawName = in.Take(nameBytes);
        const QString name = QString::fromUtf8(rawName);
        if (name.toUtf8() != rawName || !SafeName(name))
            in.Fail();
        const quint32 size = in.U32();
        const quint32 packedSize = in.U32();
        if (size > kMaxEntrySize)
            in.Fail();
        const QByteArray packed = in.Take(qsizetype(packedSize));
        QByteArray data(qsizetype(size), Qt::Uninitialized);
        uLongf outSize = size;
        // uncompress refuses a zero-sized buffer, so give it room for one byte at least.
        QByteArray scratch;
        Bytef* target = reinterpret_cast<Bytef*>(data.data());
        if (size == 0) {
            scratch.resize(1);
            target = reinterpret_cast<Bytef*>(scratch.data());
            outSize = 1;
        }
        const int rc =
            uncompress(target, &outSize, reinterpret_cast<const Bytef*>(packed.constData()), uLong(packed.size()));
        if (rc != Z_OK || outSize != size)
            in.Fail();
        const bool duplicate =
            std::any_of(entries.begin(), entries.end(), [&](const SkinEntry& e) { return e.name == name; });
        if (duplicate)
            in.Fail();
        entries.append({name, data});
    }
    if (!in.AtEnd())
        in.Fail();
    return entries;
}

QList<SkinEntry> ReadFolder(const QString& folder) {
    const QDir root(folder);
    if (!root.exists())
        throw VError(QStringLiteral("Skin folder %1 does not exist").arg(QDir::toNativeSeparators(folder)));
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        names.append(root.relativeFilePath(it.next()));
    names.sort();
    QList<SkinEntry> entries;
    for (const QString& name : names) {
        QFile file(root.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            throw VError(QStringLiteral("Cannot read %1").arg(QDir::toNativeSeparators(file.fileName())));
        entries.append({name, file.readAll()});
    }
    return entries;
}

void WriteFolder(const QList<SkinEntry>& entries, const QString& folder) {
    const QDir root(folder);
    for (const SkinEntry& entry : entries) {
        if (!SafeName(entry.name))
            throw VError(QStringLiteral("Cannot unpack skin entry %1").arg(entry.name));
        const QString path = root.filePath(entry.name);
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            throw VError(QStringLiteral("Cannot create %1").arg(QDir::toNativeSeparators(path)));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(entry.data) != entry.data.size())
            throw VError(QStringLiteral("Cannot write %1").arg(QDir::toNativeSeparators(path)));
    }
}

void PackFolder(const QString& folder, const QString& packedFile) {
    const QByteArray bytes = Pack(ReadFolder(folder));
    QSaveFile file(packedFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw VError(QStringLiteral("Cannot write %1").arg(QDir::toNativeSeparators(packedFile)));
}

QList<SkinEntry> ReadPacked(const QString& packedFile) {
    QFile file(packedFile);
    if (!file.open(QIODevice::ReadOnly))
        throw VError(QStringLiteral("Cannot read %1").arg(QDir::toNativeSeparators(packedFile)));
    return Unpack(file.readAll(), packedFile);
}

} // namespace SkinPack
