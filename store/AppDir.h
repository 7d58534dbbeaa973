#pragma once
// The folder of the running executable, where the ledger, the settings file and the skins live.

#include <QString>

// Ends in "/". Tests point it at a temporary folder.
QString AppDir();
void SetAppDir(const QString& dir);
