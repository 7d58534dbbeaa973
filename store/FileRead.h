#pragma once
// Reading a settings or skin file that may turn out to be anything: a pipe, a device, a link to one, or a file far
// larger than any such file should be. Only a regular file (after following links) of bounded size is read, and
// nothing on the way blocks or reads without end.

#include <QByteArray>
#include <QString>

#include <optional>

enum class FileCheck {
    Read,       // a regular file within the limit: its bytes are read
    Missing,    // nothing of that name
    NotRegular, // a folder, pipe, device, socket, or a link to one
    TooLarge,   // a regular file above the limit
    Unreadable, // a regular file that cannot be opened or read
};

struct FileContents {
    FileCheck check = FileCheck::Missing;
    QByteArray bytes; // only for FileCheck::Read
};

// Reads `path` when it is a regular file of at most `limit` bytes. A file that grows past the limit while it is
// read counts as too large.
FileContents ReadRegularFile(const QString& path, qint64 limit);

// What a file at `path` is, by the same rules, without reading it.
FileCheck CheckRegularFile(const QString& path, qint64 limit);

// The text of a file that starts with a UTF-8, UTF-16 or UTF-32 byte-order mark, decoded accordingly and without
// the mark; nothing when there is no mark.
std::optional<QString> DecodeMarkedText(const QByteArray& bytes);
