/*
 * Wraps SQLite's default VFS so that a test can simulate a power cut. Every write, truncation,
 * sync and delete is numbered. From the number given to Start onward those operations fail, and
 * reads, size queries, access checks and opens fail as well. A Model records, for each file, the
 * content as of its last sync plus the writes since, and which folder entries are current and
 * which are durable. From that record, Images builds each disk state a cut could leave behind.
 * Install registers the VFS once as the default, and Start resets the model before the operations
 * to be counted.
 */
#include "support/PowerCutVfs.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

// A write or truncation made since the file's last sync.
struct Pending {
    // The global operation number from Number, which fixes the order in which unsynced writes are
    // replayed.
    qint64 number = 0;
    bool truncate = false;
    qint64 offset = 0; // the new size for a truncation
    // The bytes written at offset; empty for a truncation.
    QByteArray data;
};

// File contents live apart from folder entries, so that a journal deleted and made again under the same name
// can come back with the content of the one the disk still knows.
struct Inode {
    QByteArray durable; // as of the last sync
    // In the order made; a sync applies them all to durable and empties the list.
    std::vector<Pending> pending;
};

struct Model {
    sqlite3_vfs* real = nullptr;
    // Bumped by Start; files opened under an older value are no longer modelled.
    quint64 generation = 0;
    // -1 means no cut; otherwise the operation numbered cutAt and every later one fail.
    qint64 cutAt = -1;
    // The number the next operation gets; Operations reports it as the count so far.
    qint64 next = 0;
    // Once set, it stays set until the next Start.
    bool cut = false;
    QStringList log;
    // The position in this vector is the inode number stored in current and durable.
    std::vector<Inode> inodes;
    std::vector<QString> paths; // of the open files, indexed by File::path
    QMap<QString, int> current; // path -> inode: the folders as the program sees them
    QMap<QString, int> durable; // path -> inode: the folders as the disk holds them
};

Model& TheModel() {
    static Model model;
    return model;
}

// SQLite allocates szOsFile bytes per open file: this header, then the wrapped VFS's own file.
struct File {
    // Must come first, so that the sqlite3_file* SQLite passes in can be cast to File*.
    sqlite3_file base;
    // Points into the same allocation at kRealOffset, where the wrapped VFS keeps its file.
    sqlite3_file* real;
    quint64 generation; // Model::generation when opened; another one means the model has forgotten the file
    int inode;          // -1: not modelled (temporary files, or opened before the last Start)
    // Index into Model::paths, or -1 when the file is not modelled.
    int path;
    bool syncFolder; // the unix VFS syncs the folder along with the first sync of a journal it created
};

// Rounds the header up to a multiple of 8 so the wrapped file starts aligned; a 44-byte header
// gives 48.
constexpr int kRealOffset = (sizeof(File) + 7) / 8 * 8;

File* AsFile(sqlite3_file* f) {
    return reinterpret_cast<File*>(f);
}

Inode* Modelled(const File* file) {
    Model& m = TheModel();
    // With a stale generation the inodes vector was cleared by Start, so the old index would point
    // at another file or past the end.
    if (file->inode < 0 || file->generation != m.generation)
        return nullptr;
    return &m.inodes[std::size_t(file->inode)];
}

QString FolderOf(const QString& path) {
    // "/a/b.db" gives "/a". With no slash, lastIndexOf is -1 and left(-1) returns the whole
    // string.
    return path.left(path.lastIndexOf(u'/'));
}

QString NameOf(const QString& path) {
    // "/a/b.db" gives "b.db"; with no slash, the whole path.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// Numbers one operation; -1 once the power is gone.
qint64 Number(const QString& what) {
    Model& m = TheModel();
    // Numbers keep counting after the cut, so the log shows each operation that was refused.
    const qint64 number = m.next++;
    if (m.cutAt >= 0 && number >= m.cutAt)
        m.cut = true;
    // For example "#7 sync x.db -- fails, power cut" once 7 reaches cutAt.
    m.log << QStringLiteral("#%1 %2%3").arg(number).arg(what, m.cut ? QStringLiteral(" -- fails, power cut") : "");
    return m.cut ? -1 : number;
}

QString Describe(const File* file) {
    const Model& m = TheModel();
    if (!Modelled(file))
        return QStringLiteral("(not modelled)");
    return NameOf(m.paths[std::size_t(file->path)]);
}

// An fsync of the folder: every entry in it is on the disk as it is now.
void SyncFolder(const QString& folder) {
    Model& m = TheModel();
    // First pass: durable entries in this folder that the program has since deleted are dropped.
    for (auto it = m.durable.begin(); it != m.durable.end();) {
        if (FolderOf(it.key()) == folder && !m.current.contains(it.key()))
            it = m.durable.erase(it);
        else
            ++it;
    }
    // Second pass: every current entry in the folder becomes durable, replacing one whose inode
    // changed through re-creation.
    for (auto it = m.current.cbegin(); it != m.current.cend(); ++it) {
        if (FolderOf(it.key()) == folder)
            m.durable.insert(it.key(), it.value());
    }
}

enum class Part { Lost, Written, FirstHalf, SecondHalf };

void Apply(QByteArray& content, const Pending& op, Part part) {
    if (part == Part::Lost)
        return;
    if (op.truncate) {
        // Truncating to a larger size pads with zero bytes, as extending a file does.
        if (op.offset < content.size())
            content.truncate(op.offset);
        else
            content.append(QByteArray(op.offset - content.size(), '\0'));
        return;
    }
    qsizetype begin = 0;
    qsizetype end = op.data.size();
    // A 4096-byte write keeps bytes 0 to 2047 for FirstHalf and 2048 to 4095 for SecondHalf. The
    // first half of a one-byte write is empty and is skipped below.
    if (part == Part::FirstHalf)
        end /= 2;
    else if (part == Part::SecondHalf)
        begin = end / 2;
    if (begin >= end)
        return;
    // A write beyond the current end first pads the gap with zero bytes.
    const qsizetype last = qsizetype(op.offset) + end;
    if (content.size() < last)
        content.append(QByteArray(last - content.size(), '\0'));
    // The target also starts at begin, so a second half lands exactly where it sat in the full
    // write.
    std::copy(op.data.constBegin() + begin, op.data.constBegin() + end, content.begin() + op.offset + begin);
}

// ---- The file methods ----

int Close(sqlite3_file* f) {
    File* file = AsFile(f);
    // Not numbered, because closing must keep working after the cut so connections can be shut
    // down.
    return file->real->pMethods->xClose(file->real);
}

int Read(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
    // After the cut, reads fail without reaching the real file.
    if (TheModel().cut)
        return SQLITE_IOERR_READ;
    File* file = AsFile(f);
    return file->real->pMethods->xRead(file->real, data, amount, offset);
}

int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    File* file = AsFile(f);
    const qint64 number =
        Number(QStringLiteral("write %1 at %2, %3 bytes").arg(Describe(file)).arg(offset).arg(amount));
    if (number < 0)
        return SQLITE_IOERR_WRITE;
    // The real file is always written; only a successful write is recorded as pending in the
    // model.
    const int rc = file->real->pMethods->xWrite(file->real, data, amount, offset);
    if (rc == SQLITE_OK) {
        // An unmodelled file is written for real but leaves nothing in the model.
        if (Inode* inode = Modelled(file))
            inode->pending.push_back({number, false, offset, QByteArray(static_cast<const char*>(data), amount)});
    }
    return rc;
}

int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    File* file = AsFile(f);
    const qint64 number = Number(QStringLiteral("truncate %1 to %2 bytes").arg(Describe(file)).arg(size));
    if (number < 0)
        return SQLITE_IOERR_TRUNCATE;
    const int rc = file->real->pMethods->xTruncate(file->real, size);
    if (rc == SQLITE_OK) {
        if (Inode* inode = Modelled(file))
            inode->pending.push_back({number, true, size, {}});
    }
    return rc;
}

int Sync(sqlite3_file* f, int) {
    File* file = AsFile(f);
    Inode* inode = Modelled(file);
    const bool folderToo = inode && file->syncFolder;
    // The sync is itself numbered, so it can be the operation that meets the cut.
    if (Number(QStringLiteral("sync %1%2").arg(Describe(file), folderToo ? QStringLiteral(" and its folder") : "")) < 0)
        return SQLITE_IOERR_FSYNC;
    // The real file is not synced: the model decides what survives, and waiting for the disk would only make the
    // tests slow.
    if (inode) {
        // A sync makes every pending operation durable in full and in its original order.
        for (const Pending& op : inode->pending)
            Apply(inode->durable, op, Part::Written);
        inode->pending.clear();
    }
    if (folderToo) {
        SyncFolder(FolderOf(TheModel().paths[std::size_t(file->path)]));
        // Only the first sync of a newly created journal also syncs its folder.
        file->syncFolder = false;
    }
    return SQLITE_OK;
}

int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    // After the cut, size queries fail as reads do.
    if (TheModel().cut)
        return SQLITE_IOERR_FSTAT;
    File* file = AsFile(f);
    return file->real->pMethods->xFileSize(file->real, size);
}

// Locks live in the process, not on the disk: they keep working after the cut so that connections can close.
int Lock(sqlite3_file* f, int level) {
    File* file = AsFile(f);
    return file->real->pMethods->xLock(file->real, level);
}

int Unlock(sqlite3_file* f, int level) {
    File* file = AsFile(f);
    return file->real->pMethods->xUnlock(file->real, level);
}

int CheckReservedLock(sqlite3_file* f, int* out) {
    File* file = AsFile(f);
    return file->real->pMethods->xCheckReservedLock(file->real, out);
}

int FileControl(sqlite3_file* f, int op, void* arg) {
    File* file = AsFile(f);
    return file->real->pMethods->xFileControl(file->real, op, arg);
}

int SectorSize(sqlite3_file* f) {
    File* file = AsFile(f);
    return file->real->pMethods->xSectorSize(file->real);
}

int DeviceCharacteristics(sqlite3_file* f) {
    File* file = AsFile(f);
    return file->real->pMethods->xDeviceCharacteristics(file->real);
}

int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    File* file = AsFile(f);
    return file->real->pMethods->xShmMap(file->real, region, size, extend, out);
}

int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    File* file = AsFile(f);
    return file->real->pMethods->xShmLock(file->real, offset, n, flags);
}

void ShmBarrier(sqlite3_file* f) {
    File* file = AsFile(f);
    file->real->pMethods->xShmBarrier(file->real);
}

int ShmUnmap(sqlite3_file* f, int deleteFlag) {
    File* file = AsFile(f);
    return file->real->pMethods->xShmUnmap(file->real, deleteFlag);
}

// Version 2: no memory-mapped reads, so every read comes through Read and fails after the cut.
const sqlite3_io_methods kMethods = {.iVersion = 2,
                                     .xClose = Close,
                                     .xRead = Read,
                                     .xWrite = Write,
                                     .xTruncate = Truncate,
                                     .xSync = Sync,
                                     .xFileSize = FileSize,
                                     .xLock = Lock,
                                     .xUnlock = Unlock,
                                     .xCheckReservedLock = CheckReservedLock,
                                     .xFileControl = FileControl,
                                     .xSectorSize = SectorSize,
                                     .xDeviceCharacteristics = DeviceCharacteristics,
                                     .xShmMap = ShmMap,
                                     .xShmLock = ShmLock,
                                     .xShmBarrier = ShmBarrier,
                                     .xShmUnmap = ShmUnmap,
                                     .xFetch = nullptr,
                                     .xUnfetch = nullptr};

// ---- The VFS methods ----

int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    Model& m = TheModel();
    File* file = AsFile(f);
    // pMethods stays null until the real open succeeds, so SQLite does not call xClose on a failed
    // open.
    file->base.pMethods = nullptr;
    file->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + kRealOffset);
    file->generation = m.generation;
    file->inode = -1;
    file->path = -1;
    file->syncFolder = false;
    // The fields above are already set, so a file refused here reads as unmodelled.
    if (m.cut)
        return SQLITE_IOERR;
    // Files without a name or deleted on close are temporary; they pass through unmodelled.
    const bool modelled = name && !(flags & SQLITE_OPEN_DELETEONCLOSE);
    const QString path = modelled ? QString::fromUtf8(name) : QString();
    // Checked before the real open, because that open may create the file.
    const bool onDisk = modelled && QFileInfo::exists(path);
    const int rc = m.real->xOpen(m.real, name, file->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        // The wrapped VFS may have set pMethods even though it failed; in that case its file is
        // closed here.
        if (file->real->pMethods)
            file->real->pMethods->xClose(file->real);
        return rc;
    }
    file->base.pMethods = &kMethods;
    if (!modelled)
        return SQLITE_OK;
    // A path already current shares its inode, so two connections to one file feed one pending
    // list.
    int inode = m.current.value(path, -1);
    if (inode < 0) {
        inode = int(m.inodes.size());
        m.inodes.push_back({});
        m.current.insert(path, inode);
        // A file the model has not seen is taken to be on the disk as it is.
        if (onDisk) {
            // The existing content becomes the durable baseline; if it cannot be read, the
            // baseline stays empty.
            QFile existing(path);
            if (existing.open(QIODevice::ReadOnly))
                m.inodes.back().durable = existing.readAll();
            m.durable.insert(path, inode);
        }
    }
    file->inode = inode;
    // Each open gets a slot of its own in paths, even for a path opened before.
    file->path = int(m.paths.size());
    m.paths.push_back(path);
    // Only a journal or WAL that this open may create needs its folder synced on the first sync.
    file->syncFolder = (flags & SQLITE_OPEN_CREATE) &&
                       (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL | SQLITE_OPEN_WAL));
    return SQLITE_OK;
}

int Delete(sqlite3_vfs*, const char* name, int syncFolder) {
    Model& m = TheModel();
    const QString path = QString::fromUtf8(name);
    const QString what =
        QStringLiteral("delete %1%2").arg(NameOf(path), syncFolder ? QStringLiteral(" and sync its folder") : "");
    // The delete is numbered like a write, and after the cut nothing is removed.
    if (Number(what) < 0)
        return SQLITE_IOERR_DELETE;
    // The folder is not synced on the real disk either: the model keeps track.
    const int rc = m.real->xDelete(m.real, name, 0);
    if (rc == SQLITE_OK) {
        // Only current loses the name. Durable keeps it until a folder sync, so an image may still
        // contain the file.
        m.current.remove(path);
        if (syncFolder)
            SyncFolder(FolderOf(path));
    }
    return rc;
}

int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    Model& m = TheModel();
    // After the cut, existence checks fail too.
    if (m.cut)
        return SQLITE_IOERR_ACCESS;
    return m.real->xAccess(m.real, name, flags, out);
}

int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return TheModel().real->xFullPathname(TheModel().real, name, size, out);
}

void* DlOpen(sqlite3_vfs*, const char* name) {
    return TheModel().real->xDlOpen(TheModel().real, name);
}

void DlError(sqlite3_vfs*, int size, char* out) {
    TheModel().real->xDlError(TheModel().real, size, out);
}

void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))() {
    return TheModel().real->xDlSym(TheModel().real, handle, symbol);
}

void DlClose(sqlite3_vfs*, void* handle) {
    TheModel().real->xDlClose(TheModel().real, handle);
}

int Randomness(sqlite3_vfs*, int size, char* out) {
    return TheModel().real->xRandomness(TheModel().real, size, out);
}

int Sleep(sqlite3_vfs*, int microseconds) {
    return TheModel().real->xSleep(TheModel().real, microseconds);
}

int CurrentTime(sqlite3_vfs*, double* out) {
    return TheModel().real->xCurrentTime(TheModel().real, out);
}

int GetLastError(sqlite3_vfs*, int size, char* out) {
    // The wrapped VFS may lack xGetLastError; 0 is returned then.
    return TheModel().real->xGetLastError ? TheModel().real->xGetLastError(TheModel().real, size, out) : 0;
}

int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return TheModel().real->xCurrentTimeInt64(TheModel().real, out);
}

// ---- Images ----

QString PartText(Part part) {
    switch (part) {
    case Part::Lost:
        return QStringLiteral("lost");
    case Part::Written:
        return QStringLiteral("written");
    case Part::FirstHalf:
        return QStringLiteral("first half only");
    case Part::SecondHalf:
        return QStringLiteral("second half only");
    }
    return {};
}

struct Unsynced {
    // Points into an Inode's pending list, so it is valid only while the model is left unchanged.
    const Pending* op;
    int inode;
};

// Which of the unsynced operations reach the disk: none, all, every subset while there are few, otherwise each
// one alone, all but each one, every prefix and every other one; and each write torn, at the end of those
// written in order or among all others written.

std::vector<std::vector<Part>> PartChoices(const std::vector<Unsynced>& ops) {
    // Each choice holds one Part per unsynced operation, indexed like ops.
    const std::size_t n = ops.size();
    std::set<std::vector<Part>> choices;
    const std::vector<Part> none(n, Part::Lost);
    const std::vector<Part> all(n, Part::Written);
    choices.insert(none);
    choices.insert(all);
    // With six or fewer operations, all 2^n subsets are listed, at most 64.
    if (n <= 6) {
        for (unsigned mask = 0; mask < (1u << n); ++mask) {
            std::vector<Part> c = none;
            for (std::size_t i = 0; i < n; ++i)
                if (mask & (1u << i))
                    c[i] = Part::Written;
            choices.insert(c);
        }
    } else {
        // For larger n: each operation alone, all but each one, each prefix, and the odd and even
        // positions. For n = 8 that is at most 2 + 8 + 8 + 8 + 2 choices before duplicates are
        // merged.
        std::vector<Part> odd = none;
        std::vector<Part> even = none;
        for (std::size_t i = 0; i < n; ++i) {
            std::vector<Part> only = none;
            only[i] = Part::Written;
            choices.insert(only);
            std::vector<Part> allBut = all;
            allBut[i] = Part::Lost;
            choices.insert(allBut);
            std::vector<Part> prefix = none;
            // The prefix for i writes operations 0 to i-1; for i = 0 it equals none.
            std::fill(prefix.begin(), prefix.begin() + std::ptrdiff_t(i), Part::Written);
            choices.insert(prefix);
            (i % 2 ? odd : even)[i] = Part::Written;
        }
        choices.insert(odd);
        choices.insert(even);
    }
    for (std::size_t i = 0; i < n; ++i) {
        // Truncations and one-byte writes have no halves to tear.
        if (ops[i].op->truncate || ops[i].op->data.size() < 2)
            continue;
        for (Part torn : {Part::FirstHalf, Part::SecondHalf}) {
            // Operations before i are written, i is torn and the rest are lost, as when the cut
            // falls inside write i.
            std::vector<Part> inOrder = none;
            std::fill(inOrder.begin(), inOrder.begin() + std::ptrdiff_t(i), Part::Written);
            inOrder[i] = torn;
            choices.insert(inOrder);
            // Every other operation is written and only i is torn.
            std::vector<Part> others = all;
            others[i] = torn;
            choices.insert(others);
        }
    }
    // The std::set has already sorted the choices and removed duplicates.
    return {choices.begin(), choices.end()};
}

} // namespace

bool DiskImage::WriteTo(const QString& folder) const {
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        // Keys are plain file names, placed inside folder.
        QFile file(QDir(folder).filePath(it.key()));
        // A file that fails to open or is short-written ends the whole image with false; files
        // written before it stay.
        if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size())
            return false;
    }
    return true;
}

PowerCutVfs& PowerCutVfs::Install() {
    static PowerCutVfs instance;
    static sqlite3_vfs vfs{};
    // zName is set only here, so later calls just return the instance.
    if (!vfs.zName) {
        Model& m = TheModel();
        // The current default VFS, found before this one is registered and takes its place.
        m.real = sqlite3_vfs_find(nullptr);
        // Version 3 adds the system-call overrides, which belong to the wrapped VFS alone.
        vfs.iVersion = std::min(m.real->iVersion, 2);
        // SQLite allocates this much per open file: the padded File header, then the wrapped file.
        vfs.szOsFile = kRealOffset + m.real->szOsFile;
        vfs.mxPathname = m.real->mxPathname;
        vfs.zName = "powercut";
        vfs.xOpen = Open;
        vfs.xDelete = Delete;
        vfs.xAccess = Access;
        vfs.xFullPathname = FullPathname;
        vfs.xDlOpen = DlOpen;
        vfs.xDlError = DlError;
        vfs.xDlSym = DlSym;
        vfs.xDlClose = DlClose;
        vfs.xRandomness = Randomness;
        vfs.xSleep = Sleep;
        vfs.xCurrentTime = CurrentTime;
        vfs.xGetLastError = GetLastError;
        // xCurrentTimeInt64 exists only from version 2 of the VFS struct.
        if (vfs.iVersion >= 2)
            vfs.xCurrentTimeInt64 = CurrentTimeInt64;
        // The 1 makes this VFS the default for connections opened afterwards.
        sqlite3_vfs_register(&vfs, 1);
    }
    return instance;
}

const char* PowerCutVfs::OrdinaryVfsName() const {
    return TheModel().real->zName;
}

void PowerCutVfs::Start(qint64 cutAt) {
    Model& m = TheModel();
    // Files still open from before carry the old generation and become unmodelled, since their
    // inode indices referred to the vectors cleared below.
    ++m.generation;
    // A negative value only counts and logs, with no cut.
    m.cutAt = cutAt;
    m.next = 0;
    m.cut = false;
    m.log.clear();
    m.inodes.clear();
    m.paths.clear();
    m.current.clear();
    m.durable.clear();
}

qint64 PowerCutVfs::Operations() const {
    return TheModel().next;
}

bool PowerCutVfs::PowerCut() const {
    return TheModel().cut;
}

QStringList PowerCutVfs::Log() const {
    return TheModel().log;
}

QList<DiskImage> PowerCutVfs::Images(const QString& folderPath) const {
    const Model& m = TheModel();
    const QFileInfo folderInfo(folderPath);
    // Model paths come from SQLite's full pathnames, so the canonical folder is used. A folder
    // that does not exist has no canonical path and is only cleaned.
    const QString folder =
        folderInfo.canonicalFilePath().isEmpty() ? QDir::cleanPath(folderPath) : folderInfo.canonicalFilePath();
    QStringList names;   // paths in the folder, known to the program or to the disk
    QStringList changed; // those whose folder entry is not on the disk as the program sees it
    // Names are taken from both maps, so entries deleted but still durable and entries created but
    // not yet durable are both included.
    for (const QMap<QString, int>* entries : {&m.current, &m.durable}) {
        for (auto it = entries->cbegin(); it != entries->cend(); ++it) {
            if (FolderOf(it.key()) != folder || names.contains(it.key()))
                continue;
            names << it.key();
            // An entry differs when its inode differs, with -1 on one side for a creation or
            // deletion.
            if (m.current.value(it.key(), -1) != m.durable.value(it.key(), -1))
                changed << it.key();
        }
    }
    // Folder changes not yet synced may each have reached the disk or not; with many, only all or none.
    const unsigned folderChoices = changed.size() <= 3 ? 1u << changed.size() : 2u;
    QList<DiskImage> images;
    QSet<QByteArray> seen;
    for (unsigned folderMask = 0; folderMask < folderChoices; ++folderMask) {
        // Bit i of reached decides whether changed[i] reached the disk. With two changes
        // folderMask runs 0 to 3; with five there are only 0 and ~0u.
        const unsigned reached = changed.size() <= 3 ? folderMask : (folderMask ? ~0u : 0u);
        QMap<QString, int> entries; // file name -> inode
        QStringList folderText;
        for (const QString& path : names) {
            const int at = int(changed.indexOf(path));
            const bool changeReached = at >= 0 && (reached & (1u << at));
            // An unchanged entry has the same inode in both maps, so current serves.
            const int inode = changeReached || at < 0 ? m.current.value(path, -1) : m.durable.value(path, -1);
            if (at >= 0) {
                const bool onDiskBefore = m.durable.value(path, -1) >= 0;
                const bool seenNow = m.current.value(path, -1) >= 0;
                const QString change = !seenNow       ? QStringLiteral("deletion")
                                       : onDiskBefore ? QStringLiteral("re-creation")
                                                      : QStringLiteral("creation");
                folderText << QStringLiteral("%1 of %2 %3")
                                  .arg(change, NameOf(path),
                                       changeReached ? QStringLiteral("reached the disk") : QStringLiteral("lost"));
            }
            // An inode of -1 means the file is absent in this variant.
            if (inode >= 0)
                entries.insert(NameOf(path), inode);
        }
        // Their unsynced writes in the order they were made.
        std::vector<Unsynced> unsynced;
        // Only files present in this variant contribute unsynced operations.
        for (int inode : entries) {
            for (const Pending& op : m.inodes[std::size_t(inode)].pending)
                unsynced.push_back({&op, inode});
        }
        // Sorting by number puts writes to different files in one global order, which the prefix
        // and torn-in-order choices rely on.
        std::sort(unsynced.begin(), unsynced.end(),
                  [](const Unsynced& a, const Unsynced& b) { return a.op->number < b.op->number; });
        for (const std::vector<Part>& parts : PartChoices(unsynced)) {
            DiskImage image;
            for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
                // Each file starts from its durable content and gets its own pending operations in
                // the Part chosen for each.
                QByteArray content = m.inodes[std::size_t(it.value())].durable;
                for (std::size_t i = 0; i < unsynced.size(); ++i) {
                    if (unsynced[i].inode == it.value())
                        Apply(content, *unsynced[i].op, parts[i]);
                }
                image.files.insert(it.key(), content);
            }
            // The hash covers name, size and content, so choices that end in identical files yield
            // only one image.
            QCryptographicHash hash(QCryptographicHash::Sha1);
            for (auto it = image.files.cbegin(); it != image.files.cend(); ++it) {
                hash.addData(it.key().toUtf8());
                hash.addData(QByteArray::number(it.value().size()));
                hash.addData(it.value());
            }
            if (seen.contains(hash.result()))
                continue;
            seen.insert(hash.result());
            QStringList writeText;
            for (std::size_t i = 0; i < unsynced.size(); ++i)
                writeText << QStringLiteral("#%1 %2").arg(unsynced[i].op->number).arg(PartText(parts[i]));
            // The variant text names which folder changes and unsynced writes this image assumes
            // reached the disk.
            image.variant = QStringLiteral("folder: %1; unsynced writes: %2")
                                .arg(folderText.isEmpty() ? QStringLiteral("as synced") : folderText.join(", "),
                                     writeText.isEmpty() ? QStringLiteral("none") : writeText.join(", "));
            images << image;
        }
    }
    return images;
}
