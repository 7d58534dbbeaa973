#pragma once
// The program block: start-up in its fixed order, the login gate and the way out.

class QApplication;

// Locale, translations and the window font.
void SetupApplication(QApplication& app);

// Data module, login dialog, main window on a successful login, event loop. Always returns 0.
int RunVantora(QApplication& app);
