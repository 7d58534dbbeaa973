#include "store/Backup.h"

#include "store/Statements.h"
#include "store/UDM.h"
#include "store/Un_function.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const QRegularExpression& DailyPattern() {
    static const QRegularExpression pattern(QStringLiteral(R"(^vantora-(\d{4})-(\d{2})-(\d{2})\.dll$)"));
    return pattern;
}

const QRegularExpression& InitPattern() {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^vantora-(\d{4})-(\d{2})-(\d{2})-(\d{2})(\d{2})(\d{2})-init\.dll$)"));
    return pattern;
}

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Why a file could not be written, in the family's words where the cause is a common one.
QString ErrnoText(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘已满");
    case EROFS:
        return QStringLiteral("磁盘是只读的");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入的权限");
    case EEXIST:
    case ENOTDIR:
        return QStringLiteral("已有同名的文件");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString SqliteText(sqlite3* db, int code) {
    if ((code & 0xFF) == SQLITE_FULL)
        return ErrnoText(ENOSPC);
    return QString::fromUtf8(db && sqlite3_errcode(db) != SQLITE_OK ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

QDate DateOf(const QRegularExpressionMatch& m) {
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

// A regular file of its own, not a link to one: only such files are taken for backups.
bool IsPlainFile(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool Exists(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

struct FoundBackup {
    QString path;
    QDateTime stamp;
    bool daily = false;
};

std::vector<FoundBackup> FindBackups(const QString& folder) {
    std::vector<FoundBackup> found;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QString path = folder + name;
        if (const QRegularExpressionMatch m = DailyPattern().match(name); m.hasMatch()) {
            const QDate day = DateOf(m);
            if (day.isValid() && IsPlainFile(path))
                found.push_back({path, QDateTime(day, QTime(0, 0)), true});
        } else if (const QRegularExpressionMatch i = InitPattern().match(name); i.hasMatch()) {
            const QDate day = DateOf(i);
            const QTime time(i.captured(4).toInt(), i.captured(5).toInt(), i.captured(6).toInt());
            if (day.isValid() && time.isValid() && IsPlainFile(path))
                found.push_back({path, QDateTime(day, time), false});
        }
    }
    return found;
}

// Makes a folder's entries durable: a renamed or created file survives a power cut.
void SyncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

void MakeBackupFolder(const QString& folder) {
    const QByteArray path = QFile::encodeName(QDir::cleanPath(folder));
    // Owner-only from the moment it exists.
    if (::mkdir(path.constData(), 0700) == 0) {
        SyncFolder(QFileInfo(QDir::cleanPath(folder)).absolutePath());
        return;
    }
    const int error = errno;
    struct stat info {};
    if (error == EEXIST && ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode))
        return;
    throw VError(QStringLiteral("无法建立备份文件夹“%1”：%2").arg(Native(folder), ErrnoText(error)));
}

// Puts the finished copy under its name without ever replacing a file of that name. False when one is there.
bool RenameNoReplace(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    // A file system without that kind of rename: a hard link fails on an existing name just as well.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return true;
    }
    if (errno == EEXIST)
        return false;
    struct stat info {};
    if (::lstat(to.constData(), &info) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};

// Copies the open ledger to `target`. False when a file of that name appeared meanwhile (nothing replaced).
bool CopyLedgerTo(const QString& target) {
    if (!FrmDM)
        throw VError(QStringLiteral("The ledger is not connected"));
    FrmDM->EnsureOpen();
    sqlite3* source = FrmDM->Handle();
    if (!source)
        throw VError(QStringLiteral("The ledger is not connected"));
    MakeBackupFolder(QFileInfo(target).absolutePath());

    const auto failed = [&target](const QString& reason) {
        return VError(QStringLiteral("备份账本失败，未能写入“%1”：%2").arg(Native(target), reason));
    };
    // Written under a name no backup has, and removed again unless it is complete.
    const QByteArray part = QFile::encodeName(target + QStringLiteral(".part"));
    ::unlink(part.constData()); // what an interrupted copy of this same name left behind
    const int fd = ::open(part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        throw failed(ErrnoText(error));
    }
    ::close(fd);
    struct RemovePart {
        const QByteArray& path;
        bool keep = false;
        ~RemovePart() {
            if (!keep)
                ::unlink(path.constData());
        }
    } removePart{part};

    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(part.constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<sqlite3, CloseDatabase> copy(raw);
    if (opened != SQLITE_OK)
        throw failed(SqliteText(raw, opened));
    // A half-written copy is thrown away whole, so it needs no journal; it is synced once below.
    sqlite3_exec(copy.get(), "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(copy.get(), "main", source, "main");
    if (!backup)
        throw failed(SqliteText(copy.get(), sqlite3_errcode(copy.get())));
    // All pages in one step: the source stays read-locked for the whole copy, which is therefore consistent.
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK)
        throw failed(SqliteText(copy.get(), stepped != SQLITE_DONE ? stepped : finished));
    if (const int closed = sqlite3_close(copy.release()); closed != SQLITE_OK)
        throw failed(SqliteText(nullptr, closed));

    const int sync = ::open(part.constData(), O_RDONLY | O_CLOEXEC);
    if (sync < 0 || ::fsync(sync) != 0) {
        const int error = errno;
        if (sync >= 0)
            ::close(sync);
        throw failed(ErrnoText(error));
    }
    ::close(sync);
    if (!RenameNoReplace(part, QFile::encodeName(target))) {
        const int error = errno;
        if (error == EEXIST)
            return false;
        throw failed(ErrnoText(error));
    }
    removePart.keep = true;
    SyncFolder(QFileInfo(target).absolutePath());
    return true;
}

} // namespace

QString BackupFolder() {
    const QString ledger = ConnectionString().isEmpty() ? AppDir() + QStringLiteral("vantora.dll") : ConnectionString();
    return QFileInfo(ledger).absolutePath() + QStringLiteral("/backup/");
}

Replaceable<std::function<QDateTime()>>& BackupClock() {
    static Replaceable<std::function<QDateTime()>> clock([] { return QDateTime::currentDateTime(); });
    return clock;
}

QString DailyBackupName(QDate day) {
    return QStringLiteral("vantora-%1.dll").arg(day.toString(QStringLiteral("yyyy-MM-dd")));
}

QString InitBackupName(const QDateTime& at) {
    return QStringLiteral("vantora-%1-init.dll").arg(at.toString(QStringLiteral("yyyy-MM-dd-HHmmss")));
}

QString NewestBackup() {
    const std::vector<FoundBackup> found = FindBackups(BackupFolder());
    // The later stamp wins; on the same stamp, the -init copy, which is made while the program runs.
    const auto newest = std::max_element(found.begin(), found.end(), [](const FoundBackup& a, const FoundBackup& b) {
        return a.stamp != b.stamp ? a.stamp < b.stamp : a.daily && !b.daily;
    });
    return newest == found.end() ? QString() : newest->path;
}

QString WriteDailyBackup() {
    const QString target = BackupFolder() + DailyBackupName(BackupClock().Get()().date());
    if (Exists(target))
        return {};
    const bool written = CopyLedgerTo(target);
    RotateDailyBackups();
    return written ? target : QString();
}

void RotateDailyBackups(int keep) {
    std::vector<FoundBackup> daily = FindBackups(BackupFolder());
    std::erase_if(daily, [](const FoundBackup& b) { return !b.daily; });
    std::sort(daily.begin(), daily.end(), [](const FoundBackup& a, const FoundBackup& b) { return a.stamp > b.stamp; });
    for (std::size_t i = static_cast<std::size_t>(std::max(keep, 0)); i < daily.size(); ++i) {
        if (::unlink(QFile::encodeName(daily[i].path).constData()) != 0 && errno != ENOENT) {
            const int error = errno;
            throw VError(QStringLiteral("无法删除旧的备份文件“%1”：%2").arg(Native(daily[i].path), ErrnoText(error)));
        }
    }
}

QString WriteInitBackup() {
    if (FrmDM && FrmDM->ReadOnlyForced())
        throw VError(QStringLiteral("账本文件已损坏，本次以只读方式打开，不能初始化。"));
    const QString target = BackupFolder() + InitBackupName(BackupClock().Get()());
    if (!CopyLedgerTo(target))
        throw VError(QStringLiteral("备份账本失败，未能写入“%1”：%2").arg(Native(target), ErrnoText(EEXIST)));
    return target;
}

bool LedgerPassesQuickCheck() {
    if (!FrmDM)
        throw VError(QStringLiteral("The ledger is not connected"));
    FrmDM->EnsureOpen();
    // On a read-only connection of its own: there SQLite checks a ledger of ten years in a few milliseconds, on
    // the program's read-write connection it takes five times as long.
    sqlite3* raw = nullptr;
    const QByteArray path = QFile::encodeName(ConnectionString());
    const int opened = sqlite3_open_v2(path.constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, CloseDatabase> db(raw);
    sqlite3_stmt* check = nullptr;
    int code = opened;
    bool ok = false;
    if (opened == SQLITE_OK) {
        sqlite3_busy_timeout(db.get(), 5000);
        code = sqlite3_prepare_v2(db.get(), Sql::QuickCheck.toUtf8().constData(), -1, &check, nullptr);
    }
    if (code == SQLITE_OK) {
        // One row "ok", or one row per damage found.
        code = sqlite3_step(check);
        ok = code == SQLITE_ROW && qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok") == 0;
        while (code == SQLITE_ROW)
            code = sqlite3_step(check);
        if (code == SQLITE_DONE)
            code = SQLITE_OK;
    }
    sqlite3_finalize(check);
    if (code == SQLITE_OK)
        return ok;
    // Damage that stops the check itself is damage; a busy or locked file is not.
    if ((code & 0xFF) == SQLITE_CORRUPT || (code & 0xFF) == SQLITE_NOTADB)
        return false;
    throw VError(QString::fromUtf8(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(code)));
}

void CheckLedgerAtStart() {
    if (!FrmDM || DatabaseMissing() || TerminationRequested() || !FrmDM->ADOCon().isOpen())
        return; // no ledger to check: its failure has been reported already
    if (!LedgerPassesQuickCheck()) {
        ShowBox(DamagedLedgerText(NewestBackup()), kPromptCaption, BoxIcon::Warning);
        FrmDM->ForceReadOnly();
        return;
    }
    try {
        WriteDailyBackup();
    } catch (const VError& e) {
        ShowStandardError(QStringLiteral("今天的自动备份没有做成，账本本身不受影响。\n") + e.Text());
    }
}

QString DamagedLedgerText(const QString& newest) {
    const QString ledger = Native(ConnectionString().isEmpty() ? AppDir() + QStringLiteral("vantora.dll")
                                                               : QFileInfo(ConnectionString()).absoluteFilePath());
    QString text = QStringLiteral("账本文件已损坏：\n%1\n\n"
                                  "为了不再丢失数据，本次以只读方式打开：能读出的记录可以查看、查询和导出，"
                                  "但不能保存。\n\n")
                       .arg(ledger);
    if (newest.isEmpty()) {
        text += QStringLiteral("目前还没有可以恢复的备份（备份放在“%1”）。请不要删除 vantora.dll，"
                               "先把能读出的记录导出保存。")
                    .arg(Native(BackupFolder()));
    } else {
        text += QStringLiteral("最新的备份是：\n%1\n\n"
                               "恢复方法：先关闭本程序，再把这个备份文件复制为\n%2\n覆盖已损坏的 vantora.dll。")
                    .arg(Native(newest), ledger);
    }
    return text;
}
