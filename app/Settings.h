#pragma once
// The settings file config.ini beside the executable and the skin selection of the login and main windows.

#include <QString>

class TsSkinManager;

// [skin] name of config.ini, "Topaz" when the file, section or key is absent.
QString ReadSkinName();

// Reads the skin name, gives it to the manager and activates it.
void SelectSkin(TsSkinManager& manager);
