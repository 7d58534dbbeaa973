#include "platform/Launcher.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace Launcher {
namespace {

// xdg-open needs a file to open; an empty text file makes it start the desktop's editor for text.
const QString kOpenWith = QStringLiteral("xdg-open");

QString BlankTextFile() {
    const QString path = QDir::temp().filePath(QStringLiteral("vantora-notes.txt"));
    if (!QFile::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.close();
    }
    return path;
}

} // namespace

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
    return {};
}

std::optional<Command> Resolve(Tool tool) {
    for (const QString& name : Candidates(tool)) {
        const QString path = TheFinder().Get()(name);
        if (path.isEmpty())
            continue;
        Command command{path, {}};
        if (name == kOpenWith)
            command.arguments << BlankTextFile();
        return command;
    }
    return std::nullopt;
}

bool Start(Tool tool) {
    const auto command = Resolve(tool);
    if (!command)
        return false;
    return TheStarter().Get()(*command);
}

} // namespace Launcher
