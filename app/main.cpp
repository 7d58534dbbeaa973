#include "app/Vantora.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    SetupApplication(app);
    return RunVantora(app);
}
