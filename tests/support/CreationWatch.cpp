// Preloaded (LD_PRELOAD) into a program under test: logs every file and folder the program creates, with the
// mode it has at that moment (read back before the creating call returns), and every later change of a mode.
// The log, named by VANTORA_CREATION_LOG, has one line per event: "create|mkdir|chmod <octal mode> <path>".
// A mode set by a chmod after the creation shows as such a line, never as the creation's own mode.
// Our own definitions of open() and friends replace the fortified inline ones.
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

template <class F> F Real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

using OpenAt = int (*)(int, const char*, int, ...);

void Log(const char* what, const char* path, mode_t mode) {
    const char* log = std::getenv("VANTORA_CREATION_LOG");
    if (!log || !path)
        return;
    const int saved = errno;
    static const OpenAt openat = Real<OpenAt>("openat");
    const int fd = openat(AT_FDCWD, log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        char line[4200];
        const int n = std::snprintf(line, sizeof line, "%s %04o %s\n", what, unsigned(mode & 07777), path);
        if (n > 0)
            (void)!write(fd, line, static_cast<size_t>(n < int(sizeof line) ? n : int(sizeof line) - 1));
        close(fd);
    }
    errno = saved;
}

// Runs the real open call; a file it created is logged with the mode it has now.
template <class Call> int Opened(int dirfd, const char* path, int flags, Call call) {
    struct stat before {};
    const bool creating = (flags & O_CREAT) != 0 && fstatat(dirfd, path, &before, AT_SYMLINK_NOFOLLOW) != 0;
    const int fd = call();
    if (fd >= 0 && creating) {
        struct stat now {};
        if (fstat(fd, &now) == 0)
            Log("create", path, now.st_mode);
    }
    return fd;
}

mode_t ModeArgument(int flags, va_list args) {
    return (flags & O_CREAT) ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

void LogMkdir(int dirfd, const char* path, int result) {
    struct stat now {};
    if (result == 0 && fstatat(dirfd, path, &now, AT_SYMLINK_NOFOLLOW) == 0)
        Log("mkdir", path, now.st_mode);
}

void LogFdChmod(int fd, mode_t mode) {
    char link[64];
    char path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    path[n > 0 ? n : 0] = '\0';
    Log("chmod", path, mode);
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArgument(flags, args);
    va_end(args);
    static const auto real = Real<int (*)(const char*, int, ...)>("open");
    return Opened(AT_FDCWD, path, flags, [&] { return real(path, flags, mode); });
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArgument(flags, args);
    va_end(args);
    static const auto real = Real<int (*)(const char*, int, ...)>("open64");
    return Opened(AT_FDCWD, path, flags, [&] { return real(path, flags, mode); });
}

int openat(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArgument(flags, args);
    va_end(args);
    static const auto real = Real<OpenAt>("openat");
    return Opened(dirfd, path, flags, [&] { return real(dirfd, path, flags, mode); });
}

int openat64(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArgument(flags, args);
    va_end(args);
    static const auto real = Real<OpenAt>("openat64");
    return Opened(dirfd, path, flags, [&] { return real(dirfd, path, flags, mode); });
}

int creat(const char* path, mode_t mode) {
    static const auto real = Real<int (*)(const char*, mode_t)>("creat");
    return Opened(AT_FDCWD, path, O_CREAT, [&] { return real(path, mode); });
}

int creat64(const char* path, mode_t mode) {
    static const auto real = Real<int (*)(const char*, mode_t)>("creat64");
    return Opened(AT_FDCWD, path, O_CREAT, [&] { return real(path, mode); });
}

int mkdir(const char* path, mode_t mode) {
    static const auto real = Real<int (*)(const char*, mode_t)>("mkdir");
    const int result = real(path, mode);
    LogMkdir(AT_FDCWD, path, result);
    return result;
}

int mkdirat(int dirfd, const char* path, mode_t mode) {
    static const auto real = Real<int (*)(int, const char*, mode_t)>("mkdirat");
    const int result = real(dirfd, path, mode);
    LogMkdir(dirfd, path, result);
    return result;
}

int chmod(const char* path, mode_t mode) {
    static const auto real = Real<int (*)(const char*, mode_t)>("chmod");
    Log("chmod", path, mode);
    return real(path, mode);
}

int fchmod(int fd, mode_t mode) {
    static const auto real = Real<int (*)(int, mode_t)>("fchmod");
    LogFdChmod(fd, mode);
    return real(fd, mode);
}

int fchmodat(int dirfd, const char* path, mode_t mode, int flags) {
    static const auto real = Real<int (*)(int, const char*, mode_t, int)>("fchmodat");
    Log("chmod", path, mode);
    return real(dirfd, path, mode, flags);
}

} // extern "C"
