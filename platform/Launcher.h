#pragma once
// Starting the desktop's own text editor and calculator: the first program found of a short list, started
// detached. The text editor starts with no file; where only the desktop's opener of files (xdg-open) is there, it
// opens a new, empty text file of the user's own (see NewNotesFile).

#include "store/Seam.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace Launcher {

enum class Tool { TextEditor, Calculator };

struct Command {
    QString program;
    QStringList arguments;
    bool operator==(const Command&) const = default;
};

// The programs tried for a tool, in order.
QStringList Candidates(Tool tool);

// Which program would start, looking programs up on the search path (or through the finder a test sets). For
// the opener of files this makes the file it is to open.
std::optional<Command> Resolve(Tool tool);

// Starts the tool without waiting for it. Returns false when no program of the list is found; a program that is
// found but cannot be started, or a notes file that cannot be made, raises a VError.
bool Start(Tool tool);

// A new, empty notes file with a name of its own in the user's data folder ("notes" below
// QStandardPaths::AppDataLocation), readable and writable by the user alone; raises a VError when it cannot be
// made. Never a fixed name, never a shared folder.
QString NewNotesFile();

// How a program name is found (empty when absent; the search path) and how a command is started (detached).
using Finder = std::function<QString(const QString& name)>;
using Starter = std::function<bool(const Command& command)>;
Replaceable<Finder>& TheFinder();
Replaceable<Starter>& TheStarter();

} // namespace Launcher
