#include "skin/RunFolder.h"

#include "store/VError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kLockName = QStringLiteral(".lock");

struct ThisRun {
    std::unique_ptr<QTemporaryDir> dir;
    int lock = -1;
};

ThisRun& Run() {
    // Destroyed at a normal exit, which removes the folder.
    static ThisRun run;
    return run;
}

QRegularExpression LeftoverPattern() {
    return QRegularExpression(QStringLiteral("^%1(\\d+)-[A-Za-z0-9]{6}$").arg(QLatin1String(RunFolder::kPrefix)));
}

bool ProcessAlive(qint64 pid) {
    if (pid <= 0 || pid > 0x7FFFFFFF)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// Whether a running process still holds the folder.
bool InUse(const QString& folder, qint64 pid) {
    const QByteArray lockPath = QFile::encodeName(folder + QLatin1Char('/') + kLockName);
    const int fd = ::open(lockPath.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        // Killed before it made its lock, or made by a run in between: the process named decides.
        return ProcessAlive(pid);
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

} // namespace

namespace RunFolder {

QString Path() {
    ThisRun& run = Run();
    if (!run.dir) {
        // QTemporaryDir makes the folder with mode 0700 under a name nobody can guess.
        auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1Char('/') + QLatin1String(kPrefix) +
                                                   QString::number(QCoreApplication::applicationPid()) +
                                                   QStringLiteral("-XXXXXX"));
        if (!dir->isValid())
            throw VError(QStringLiteral("Cannot create a folder for the skin: %1").arg(dir->errorString()));
        // Held until the process ends; not handed on to the programs it starts.
        const QByteArray lockPath = QFile::encodeName(dir->filePath(kLockName));
        run.lock = ::open(lockPath.constData(), O_CREAT | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (run.lock >= 0)
            ::flock(run.lock, LOCK_EX | LOCK_NB);
        run.dir = std::move(dir);
    }
    return run.dir->path() + QLatin1Char('/');
}

bool Exists() {
    return Run().dir != nullptr;
}

int RemoveLeftovers() {
    const QDir temp(QDir::tempPath());
    const QRegularExpression pattern = LeftoverPattern();
    const QString own = Exists() ? QFileInfo(Run().dir->path()).fileName() : QString();
    int removed = 0;
    const QStringList names = temp.entryList({QLatin1String(kPrefix) + QLatin1Char('*')},
                                             QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch() || name == own)
            continue;
        const QString folder = temp.filePath(name);
        // The entry itself, not what a link might point to: a real folder of our own.
        struct stat info {};
        if (::lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != ::geteuid())
            continue;
        if (InUse(folder, match.captured(1).toLongLong()))
            continue;
        if (QDir(folder).removeRecursively())
            ++removed;
    }
    return removed;
}

} // namespace RunFolder
