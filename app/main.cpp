/*
 * Creates the application, sets it up and hands control to RunVantora.
 */
#include "kit/Application.h"

int main(int argc, char** argv) {
    VantoraApplication app(argc, argv);
    SetupApplication(app);
    return RunVantora(app);
}
