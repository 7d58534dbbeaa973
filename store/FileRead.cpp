/*
 * Reads a file only after stat, and then fstat on the opened descriptor, show a regular file no
 * larger than the limit. Anything else is reported through FileCheck and left unread. The read
 * grows its buffer up to one byte past the limit, so a file that grows while it is read is caught
 * without reading beyond that. DecodeMarkedText decodes bytes only when they start with a
 * byte-order mark.
 */
#include "store/FileRead.h"

#include <QFile>
#include <QStringConverter>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checked in this order, so a device or folder is NotRegular whatever its size; a file of exactly
// `limit` bytes is still read.
FileCheck Classify(const struct stat& info, qint64 limit) {
    if (!S_ISREG(info.st_mode))
        return FileCheck::NotRegular;
    return info.st_size > limit ? FileCheck::TooLarge : FileCheck::Read;
}

FileCheck StatCheck(const QByteArray& native, qint64 limit) {
    struct stat info {};
    if (::stat(native.constData(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileCheck::Missing : FileCheck::Unreadable;
    return Classify(info, limit);
}

} // namespace

FileCheck CheckRegularFile(const QString& path, qint64 limit) {
    return StatCheck(QFile::encodeName(path), limit);
}

FileContents ReadRegularFile(const QString& path, qint64 limit) {
    const QByteArray native = QFile::encodeName(path);
    // Looked at before it is opened: opening a pipe would wait for a writer, and opening some devices acts.
    if (const FileCheck check = StatCheck(native, limit); check != FileCheck::Read)
        return {check, {}};
    // O_NONBLOCK keeps the open from waiting on a pipe, O_NOCTTY keeps a terminal from becoming
    // the controlling one, and O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {errno == ENOENT ? FileCheck::Missing : FileCheck::Unreadable, {}};
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // The name may have been given to something else in between: what counts is what was opened.
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return {FileCheck::Unreadable, {}};
    if (const FileCheck check = Classify(info, limit); check != FileCheck::Read)
        return {check, {}};

    // One byte beyond the stated size gives the read that meets the end of file room to return 0.
    // Example: with 10 bytes and a limit of 100 the buffer starts at 11. If the file grew to 50
    // bytes, the buffer becomes 101 (capped at limit + 1) and reading stops at 50. A file that
    // fills all 101 bytes is TooLarge.
    QByteArray bytes(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > limit)
                return {FileCheck::TooLarge, {}};
            bytes.resize(std::min<qsizetype>(bytes.size() * 2 + 4096, qsizetype(limit) + 1));
        }
        const ssize_t got = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return {FileCheck::Unreadable, {}};
        }
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > limit)
        return {FileCheck::TooLarge, {}};
    bytes.truncate(filled);
    return {FileCheck::Read, bytes};
}

std::optional<QString> DecodeMarkedText(const QByteArray& bytes) {
    const auto marked = QStringConverter::encodingForData(bytes);
    if (!marked)
        return std::nullopt;
    // The decoder drops the mark itself.
    QStringDecoder decoder(*marked);
    return QString(decoder(bytes));
}
