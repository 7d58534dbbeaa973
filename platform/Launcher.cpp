/*
 * Starts a desktop text editor or calculator by trying a fixed list of program names in order
 * through a replaceable finder and handing a Command for the first one found to a replaceable
 * starter, which starts it detached. When xdg-open is the editor found, Resolve first creates a
 * new private notes file and passes it as the only argument. Start returns false when nothing is
 * found and throws VError when starting fails.
 */
#include "platform/Launcher.h"

#include "store/VError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace Launcher {
namespace {

// xdg-open needs a file to open; an empty text file makes it start the desktop's editor for text.
const QString kOpenWith = QStringLiteral("xdg-open");

} // namespace

QString NewNotesFile() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty())
        throw VError(QStringLiteral("无法确定记事本文件的保存位置。"));
    const QString notes = folder + QStringLiteral("/notes");
    if (!QDir().mkpath(notes))
        throw VError(QStringLiteral("无法创建文件夹“%1”。").arg(QDir::toNativeSeparators(notes)));
    // Applied even when the folder already existed, so a looser folder is narrowed to the owner
    // alone.
    QFile::setPermissions(notes, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // QTemporaryFile creates the file exclusively (never through a link planted in its place) with mode 0600.
    QTemporaryFile file(notes + QStringLiteral("/note-%1-XXXXXX.txt")
                                    .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    // Otherwise the file would be deleted when `file` leaves scope, leaving xdg-open nothing to
    // open.
    file.setAutoRemove(false);
    if (!file.open())
        throw VError(QStringLiteral("无法创建记事本文件：%1。").arg(file.errorString()));
    return file.fileName();
}

Replaceable<Finder>& TheFinder() {
    static Replaceable<Finder> finder([](const QString& name) { return QStandardPaths::findExecutable(name); });
    return finder;
}

Replaceable<Starter>& TheStarter() {
    static Replaceable<Starter> starter(
        [](const Command& command) { return QProcess::startDetached(command.program, command.arguments); });
    return starter;
}

QStringList Candidates(Tool tool) {
    switch (tool) {
    case Tool::TextEditor:
        return {QStringLiteral("gnome-text-editor"),
                QStringLiteral("gedit"),
                QStringLiteral("mousepad"),
                QStringLiteral("kate"),
                QStringLiteral("pluma"),
                QStringLiteral("xed"),
                kOpenWith};
    case Tool::Calculator:
        return {QStringLiteral("gnome-calculator"), QStringLiteral("galculator"), QStringLiteral("kcalc"),
                QStringLiteral("qalculate-gtk"), QStringLiteral("mate-calc")};
    }
    // Reached only for a value outside the named Tool values; the empty list makes Resolve return
    // nullopt.
    return {};
}

std::optional<Command> Resolve(Tool tool) {
    for (const QString& name : Candidates(tool)) {
        const QString path = TheFinder().Get()(name);
        // An empty path means the name is not on the search path, so the next candidate is tried.
        if (path.isEmpty())
            continue;
        Command command{path, {}};
        // The notes file is made only once xdg-open is chosen, so a failure to make it throws
        // before anything starts.
        if (name == kOpenWith)
            command.arguments << NewNotesFile();
        return command;
    }
    return std::nullopt;
}

bool Start(Tool tool) {
    const auto command = Resolve(tool);
    if (!command)
        return false;
    // Not found and found but failing are kept apart: the first returns false, the second throws.
    if (!TheStarter().Get()(*command))
        throw VError(QStringLiteral("无法启动程序“%1”。").arg(QDir::toNativeSeparators(command->program)));
    return true;
}

} // namespace Launcher
