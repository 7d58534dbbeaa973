#pragma once
// Starting the desktop's own text editor and calculator: the first program found of a short list, started
// detached; a program that cannot be started is not reported.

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

// Which program would start, looking programs up on the search path (or through the finder a test sets).
std::optional<Command> Resolve(Tool tool);

// Starts the tool without waiting for it. Returns whether a program was started; failures stay silent.
bool Start(Tool tool);

// How a program name is found (empty when absent; the search path) and how a command is started (detached).
using Finder = std::function<QString(const QString& name)>;
using Starter = std::function<bool(const Command& command)>;
Replaceable<Finder>& TheFinder();
Replaceable<Starter>& TheStarter();

} // namespace Launcher
