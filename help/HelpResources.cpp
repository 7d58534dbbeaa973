/*
 * Registers the help window's compiled-in resources with Qt once per process. The function-local
 * static in InitHelpResources is initialised only on the first call, and the comma expression runs
 * the registration as part of that initialisation.
 */
#include "help/HelpResources.h"

#include <QtGlobal>

static void InitVantoraResources() {
    Q_INIT_RESOURCE(vantora);
}

void InitHelpResources() {
    static const bool done = (InitVantoraResources(), true);
    (void)done;
}
