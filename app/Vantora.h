#pragma once
// The program block: start-up in its fixed order, the login gate and the way out.

#include <QApplication>

// The application object. Every handler is already guarded; notify only catches what would otherwise end the
// process, and reports it like any other error.
class VantoraApplication : public QApplication {
public:
    VantoraApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

// Locale, translations and the window font.
void SetupApplication(QApplication& app);

// Data module, login dialog, main window on a successful login, event loop. Always returns 0.
int RunVantora(QApplication& app);
