#pragma once
// The application object and its set-up, shared by the program, the tests, the benchmarks and the tools.

#include <QApplication>

// The application object. Every handler is already guarded; notify only catches what would otherwise end the
// process, and reports it like any other error.
class VantoraApplication : public QApplication {
public:
    VantoraApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

// Locale, translations, the window font, the real message boxes (or a scripted run's) and the way a termination
// request ends a modal window.
void SetupApplication(QApplication& app);

// The program's start-up order: data module, the ledger's check and daily backup, login dialog, main window on a
// successful login, event loop.
// Always returns 0. It is defined with the program's entry (app/), the top of the house.
int RunVantora(QApplication& app);
