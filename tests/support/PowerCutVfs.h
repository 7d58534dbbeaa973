#pragma once
// A sqlite3 VFS for power-cut tests. Installed as the process's default VFS, it wraps the VFS that was the default
// and passes every read, write, truncation and deletion through to the real files, so connections opened by the
// code under test go through it unchanged. Beside that it keeps a model of what is durable: per file the content
// as of its last sync plus the writes since, per folder entry whether its creation or deletion has reached the
// disk. Writes, truncations, syncs and deletions are numbered; from a chosen operation on everything fails as if
// the machine had lost power, and Images() tells which states of the folder that cut may leave behind.
//
// Depends only on the sqlite3 C API and Qt Core. Meant for a single thread, which is how the program uses it.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// One state a power cut may leave a folder in.
struct DiskImage {
    QString variant;                 // how this state comes about, for failure messages
    QMap<QString, QByteArray> files; // file name (no folder) -> content

    // Writes the files into `folder`, which should be empty; false when a file cannot be written.
    bool WriteTo(const QString& folder) const;
};

class PowerCutVfs {
public:
    // Registers the VFS as the default one (the first call only) and returns it.
    static PowerCutVfs& Install();

    // The wrapped VFS, for opening images the ordinary way (sqlite3_open_v2's last argument).
    const char* OrdinaryVfsName() const;

    // Forgets every file and numbers operations from 0 again. The operation numbered `cutAt` and everything after
    // it fail with an I/O error; a negative `cutAt` never cuts. Files still open from before are no longer modelled.
    void Start(qint64 cutAt = -1);

    qint64 Operations() const; // operations numbered since Start, the failed ones included
    bool PowerCut() const;     // the cut has happened
    QStringList Log() const;   // one line per numbered operation since Start

    // The states `folder` may be found in after a power cut now. What the model holds as durable is always there;
    // beyond that each image picks which unsynced writes reached the disk (none, all, subsets, and writes torn in
    // half) and which folder changes not yet synced reached it (a deleted file back, a new file gone, or not).
    // Identical images are listed once.
    QList<DiskImage> Images(const QString& folder) const;

private:
    PowerCutVfs() = default;
};
